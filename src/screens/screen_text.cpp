/*
 * Writes by explicit length, since a string view need not end in a zero.
 */
#include "screens/screen_text.h"

#include "services/graphics.h"

void writeAt(int16_t row, int16_t column, std::string_view text) {
    setTextCursor(row, column);
    writeText(text.data(), static_cast<int16_t>(text.size()));
}
