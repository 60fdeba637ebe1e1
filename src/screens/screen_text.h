// A line of text at a text cell (80 columns of 8 x 14 pixels), in the colour
// set last: the game-end box, the credits, the farewell and the instructions.
// Used within the screens.
#pragma once

#include <cstdint>
#include <string_view>

void writeAt(int16_t row, int16_t column, std::string_view text);
