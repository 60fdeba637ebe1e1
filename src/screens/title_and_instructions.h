// The title and instructions screens.
// Called by the rest of the screens, the game loop and the tests.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

void titleScreen();
void instructionsScreen();

// The instructions, written from column 2 on rows 2, 5, 8, ... 20.
constexpr int kInstructionLineCount = 7;
extern const std::string_view kInstructionLines[kInstructionLineCount];

// The cells of the title's block letters, row by row, left to right; each is
// 20 x 15 pixels on a 10-pixel raster from x 220, y 150.
constexpr int kTitleCellCount = 124;
struct TitleCells {
    std::array<int16_t, kTitleCellCount> xmin, xmax, ymin, ymax;
};
extern const TitleCells titleCells;

// The block letters' strokes, filled solid once the cells have materialised.
struct TitleStroke {
    int16_t xmin, xmax, ymin, ymax;
};
extern const std::array<TitleStroke, 13> kTitleStrokes;
