// Text on the 80 x 25 character grid. Only the letters are painted: the game
// writes over boxes and panels it has filled itself and expects them to
// show through.
#include "services/fonts.h"
#include "services/graphics.h"
#include "services/graphics_state.h"

void setTextCursor(int16_t row, int16_t column) {
    GraphicsState& s = graphicsState();
    s.textRow = row;
    s.textColumn = column;
}

void writeText(const char* text, int16_t n) {
    GraphicsState& s = graphicsState();
    bool painted = false;
    int cells = 0;
    // The game passes the length of its own strings; stopping at the end of
    // the string keeps a miscounted call from reading past it.
    for (int i = 0; i < n && text[i] != '\0'; ++i) {
        const unsigned code = static_cast<unsigned char>(text[i]);
        if (code >= kFirstFontCode && code <= kLastFontCode) {
            const uint8_t* rows = kTextFont[code - kFirstFontCode];
            const int left = kTextGlyphWidth * s.textColumn, top = kTextGlyphHeight * s.textRow;
            for (int y = 0; y < kTextGlyphHeight; ++y)
                for (int x = 0; x < kTextGlyphWidth; ++x)
                    if (rows[y] & (0x80 >> x)) {
                        putPixel(left + x, top + y, s.colour);
                        painted = true;
                    }
        }
        ++s.textColumn;
        ++cells;
    }
    if (painted) advanceClockForDrawing(textDrawingNanos(cells));
}
