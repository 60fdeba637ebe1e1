#include <algorithm>
#include <string>

#include "scene/building.h"
#include "screens/title_and_instructions.h"
#include "services/controls_state.h"
#include "services/graphics.h"
#include "services/random.h"
#include "services/version.h"
#include "state/game_state.h"

namespace {

// The block letters "RA", on a grid of 10-pixel columns from x 220 and
// 15-pixel rows from y 150: (first column, column past the end, first row,
// last row). Every stroke is a whole number of cells, so the cells tile it.
struct GridStroke {
    int u0, u1, r0, r1;
};
constexpr GridStroke kGridStrokes[] = {
    // R
    {0, 4, 0, 9},   // stem
    {4, 16, 0, 0},  // top, rounded at the right
    {4, 18, 1, 1},
    {14, 18, 2, 3},  // bowl
    {4, 18, 4, 4},   // middle bar, rounded back into the leg
    {4, 16, 5, 5},
    {6, 14, 6, 7},  // leg, stepping out to the right
    {10, 18, 8, 9},
    // A
    {23, 37, 0, 0},  // top, rounded at both corners
    {21, 39, 1, 1},
    {21, 25, 2, 9},  // left leg
    {35, 39, 2, 9},  // right leg
    {25, 35, 5, 6},  // crossbar
};
static_assert(std::size(kGridStrokes) == 13);

constexpr int kCellWidth = 20, kCellHeight = 15;

constexpr TitleStroke toPixels(const GridStroke& s) {
    return {static_cast<int16_t>(220 + 10 * s.u0), static_cast<int16_t>(220 + 10 * s.u1 - 1),
            static_cast<int16_t>(150 + kCellHeight * s.r0),
            static_cast<int16_t>(150 + kCellHeight * s.r1 + kCellHeight - 1)};
}

constexpr std::array<TitleStroke, 13> makeStrokes() {
    std::array<TitleStroke, 13> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = toPixels(kGridStrokes[i]);
    return out;
}

// Tiles every stroke with cells and lists them row by row, left to right.
constexpr TitleCells makeCells() {
    struct Cell {
        int x, y;
    };
    std::array<Cell, kTitleCellCount> cells{};
    size_t n = 0;
    for (int row = 0; row < 10; ++row)
        for (int x = 220; x + kCellWidth <= 610; x += 10)
            for (const GridStroke& gs : kGridStrokes) {
                const TitleStroke s = toPixels(gs);
                const int y = 150 + kCellHeight * row;
                const bool rowInside = y >= s.ymin && y + kCellHeight - 1 <= s.ymax;
                const bool startsTile = (x - s.xmin) % kCellWidth == 0 && x >= s.xmin && x + kCellWidth - 1 <= s.xmax;
                if (rowInside && startsTile) {
                    if (n < cells.size()) cells[n] = {x, y};
                    ++n;
                }
            }
    if (n != kTitleCellCount) throw "the block letters must tile into exactly 124 cells";
    TitleCells t{};
    for (size_t i = 0; i < n; ++i) {
        t.xmin[i] = static_cast<int16_t>(cells[i].x);
        t.xmax[i] = static_cast<int16_t>(cells[i].x + kCellWidth - 1);
        t.ymin[i] = static_cast<int16_t>(cells[i].y);
        t.ymax[i] = static_cast<int16_t>(cells[i].y + kCellHeight - 1);
    }
    return t;
}

// One pass over the cells: each takes colour p with a chance of one in s.
// During the pulse every cell first looks at the keyboard; false when a key
// ended the screen.
bool pass(int s, int16_t p, int16_t q, bool pollFirst) {
    for (int i = 0; i < kTitleCellCount; ++i) {
        if (pollFirst) {
            readKeyPoll();
            if (game.keyChar != 0) return false;
        }
        setColour(randomNumber() % s == 0 ? p : q);
        fillRect(titleCells.xmin[i], titleCells.xmax[i], titleCells.ymin[i], titleCells.ymax[i]);
    }
    return true;
}

struct Run {
    int from, to;  // divisors, counted either way
    int16_t p, q;
};

bool passes(const Run& run, bool pollFirst) {
    const int step = run.from < run.to ? 1 : -1;
    for (int s = run.from;; s += step) {
        if (!pass(s, run.p, run.q, pollFirst)) return false;
        if (s == run.to) return true;
    }
}

// Red cells appear on black, more with each pass, then the black ones fade.
constexpr Run kMaterialise[] = {{8, 2, Colour::red, Colour::black}, {3, 7, Colour::black, Colour::red}};
// The glow: light red climbs from one cell in eight to seven in eight and back.
constexpr Run kPulse[] = {{8, 2, Colour::lightRed, Colour::red},
                          {3, 8, Colour::red, Colour::lightRed},
                          {8, 2, Colour::red, Colour::lightRed},
                          {3, 8, Colour::lightRed, Colour::red}};

void drawEachCharacter(const char* text) {
    for (const char* c = text; *c; ++c) drawStrokeText(c, 1, -1);
}

void drawStrokeLine(const char* text) {
    drawStrokeText(text, static_cast<int16_t>(std::char_traits<char>::length(text)), -1);
}

}  // namespace

// Built while compiling, so a design that breaks the grid does not build.
constexpr TitleCells kCells = makeCells();
const TitleCells titleCells = kCells;
const std::array<TitleStroke, 13> kTitleStrokes = makeStrokes();

void titleScreen() {
    tellControls({Asked::anyKey, 0, Screen::title});
    setScreenWorld();

    setColour(Colour::lightCyan);
    setCharHeight(2.8);
    setCharRatio(0.28);
    worldMoveTo(0.0, 0.6);
    drawEachCharacter("K");
    setCharHeight(0.7);
    setCharRatio(1.12);
    worldMoveBy(0.0, 2.1);  // the medium letters go on along the top
    drawEachCharacter("EL");

    setColour(Colour::lightGreen);
    setCharHeight(0.2);
    setCharRatio(1.0);
    worldMoveTo(3.65, 2.25);
    drawStrokeLine("VO");

    for (const Run& run : kMaterialise) passes(run, false);
    setColour(Colour::red);
    for (const TitleStroke& s : kTitleStrokes) fillRect(s.xmin, s.xmax, s.ymin, s.ymax);

    setColour(Colour::yellow);
    setCharHeight(0.2);
    setCharRatio(1.0);
    worldMoveTo(0.2, 0.1);
    drawStrokeLine("Version " KELVORA_VERSION);

    readKeyPoll();
    if (game.keyChar != 0) return;
    for (;;)
        for (const Run& run : kPulse)
            if (!passes(run, true)) return;
}
