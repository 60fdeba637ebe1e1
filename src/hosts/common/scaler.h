// The window's picture drawn by the processor alone: the 640 x 350 screen
// scaled into a window's 32-bit pixels, so that a machine without a graphics
// card shows the game for a few per cent of one core.
//
// The smooth picture, by definition. The screen is first enlarged by whole
// numbers, sx across and sy down (each pixel a block of sx x sy), to
// N = 640 sx by M = 350 sy; that enlargement is then resampled to the
// picture's W x H. Output column X (0 <= X < W) samples it at
//     u = (X + 1/2) N / W - 1/2, clamped to 0 .. N - 1,
// and mixes column floor(u) with the one after it, weighing the second by
// q = the fraction of u times 256, rounded to the nearest whole number
// (halves up; q = 256 is the next column with q = 0). Rows likewise, with M
// and H. Every byte of a pixel is mixed by itself, so any order of four 8-bit
// channels works: across first, a' = (a (256 - q) + b q + 128) / 256 rounded
// down, then down between two such mixed rows in the same way. Where W = N
// and H = M, every q is 0 and the picture is the enlargement itself.
//
// The integer picture is the enlargement alone, sharp blocks of sx x sy.
// Called by the window host, the page's host, the video host, the benchmarks
// and the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "services/screen.h"

enum class ScaleMode {
    smooth,   // as large as the window allows, in the exact proportion
    integer,  // whole multiples only, black borders
};

// The shape the picture is shown in.
struct Proportion {
    int width, height;
};
// The monitors of the time stretched the screen over a 4:3 tube: each pixel
// 480 / 350 = 1.37 times as tall as wide.
constexpr Proportion kMonitorProportion{640, 480};
constexpr Proportion kSquarePixels{kScreenWidth, kScreenHeight};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PictureLayout {
    PixelRect picture;           // where the picture goes in the window, centred
    int scaleX = 1, scaleY = 1;  // the whole-number enlargement, sx and sy
};

// Smooth: the largest rectangle of the proportion that fits, the enlargement
// the least whole numbers that reach the picture's size. Integer: the tallest
// whole multiple down that fits the picture's height, and the multiple across
// that makes a pixel's shape the nearest to the proportion's (the nearest
// that fits, and then the multiple down nearest for it); a window too small
// for the screen at 1 x 1 gets the smooth layout instead, so nothing is cut
// off. Throws std::invalid_argument for a window or proportion under 1 x 1.
PictureLayout layOutPicture(int windowWidth, int windowHeight, Proportion proportion, ScaleMode mode);

// Draws into a window of one size; a window of another size wants a new
// Scaler. The window is windowHeight rows of windowWidth 32-bit pixels,
// pitchBytes apart; the palette is the 16 colours in the window's format.
// Colour 0 is black: the borders around the picture take it.
class Scaler {
public:
    Scaler(int windowWidth, int windowHeight, Proportion proportion, ScaleMode mode);

    const PictureLayout& layout() const { return layout_; }

    // Every pixel of the window: the picture and the borders. Returns the
    // whole window.
    PixelRect redraw(const SoftwareScreen& screen, const uint32_t (&palette)[16], void* window, int pitchBytes);

    // Screen rows firstRow .. lastRow changed since the last picture: writes
    // the window rows that show them, across the picture's width, and nothing
    // else; returns that rectangle (empty when the rows show nowhere, as some
    // do in a window smaller than the screen). Before the first redraw, or
    // with a palette other than the last one, it redraws and returns the whole
    // window. Throws std::invalid_argument for rows outside the screen.
    PixelRect update(const SoftwareScreen& screen, const uint32_t (&palette)[16], int firstRow, int lastRow,
                     void* window, int pitchBytes) {
        return update(screen, palette, {0, firstRow, kScreenWidth, lastRow - firstRow + 1}, window, pitchBytes);
    }
    // The same for a rectangle of the screen that changed: only the window
    // pixels that show a part of it are written.
    PixelRect update(const SoftwareScreen& screen, const uint32_t (&palette)[16], const PixelRect& changed,
                     void* window, int pitchBytes);

    // The same picture in the screen's own sixteen colours, for a picture
    // that keeps them (an animated GIF): each pixel the colour index of the
    // screen pixel that weighs more in its mix, the first of two that weigh
    // the same. Writes the window rows, one byte a pixel, pitchBytes apart,
    // that show screen rows firstRow .. lastRow, the borders beside them in
    // colour 0, or every row (the borders above and below too) when asked
    // for the whole screen. Returns the rectangle written.
    PixelRect pickColours(const SoftwareScreen& screen, int firstRow, int lastRow, uint8_t* window,
                          int pitchBytes) const;

private:
    // What one picture column or row mixes: screen column or row `first` with
    // `second`, weighing the second by weight / 256.
    struct Mix {
        uint16_t first, second, weight;
    };
    static std::vector<Mix> mixes(int shownSize, int screenSize, int scale);

    // Picture columns from .. to of screen row `row`, into across_.
    void scaleAcross(const SoftwareScreen& screen, int row, int from, int to);
    // Picture row `outputRow`, columns from .. to, into the window.
    void scaleDown(int outputRow, int from, int to, unsigned char* window, int pitchBytes) const;
    void checkPitch(int pitchBytes) const;

    int windowWidth_, windowHeight_;
    PictureLayout layout_;
    std::vector<Mix> columns_;        // one per picture column, source columns
    std::vector<Mix> rows_;           // one per picture row, source rows
    std::vector<int> firstShownIn_;   // per screen row: the first picture row that shows it
    std::vector<int> lastShownIn_;    // and the last; below the first where none does
    std::vector<int> firstColumnIn_;  // per screen column: the first picture column that shows it
    std::vector<int> lastColumnIn_;   // and the last
    std::vector<uint32_t> across_;    // every screen row already scaled across: 350 rows of W
    uint32_t palette_[16] = {};       // the colours across_ is in
    bool drawn_ = false;
};
