#include "services/graphics.h"

#include <cstdlib>
#include <cstring>

#include "services/clock_state.h"
#include "services/graphics_state.h"
#include "services/host.h"
#include "services/screen.h"

namespace {
SoftwareScreen theScreen{};
GraphicsState theState{};

// What drawing cost on a PC of the game's time (an 8 MHz AT with an EGA
// card), and so how fast the loops that only draw run. Solid fills go a
// byte (eight pixels) at a time, the four planes written at once through the
// card's set/reset: 100 us to set the call up (clipping, the card's
// registers), 20 us a row (its address, the masks of its two edge bytes),
// 1 us a whole byte and 2 us an edge byte (read into the latches first).
// Lines, ellipses, single points and the stroke font go a pixel at a time:
// 30 us to set up each line or curve, 2 us a pixel (the bit mask set, the
// latches read and written). Text cells come from the character generator
// through the BIOS, 200 us a character. With these figures a full-screen
// clear takes 35 ms; a block-letter cell of 20 x 15 pixels 0.46 to 0.49 ms,
// so the title, its name and the twelve passes that materialise its block
// letters, takes 0.73 s to its first read and a 26-pass glow cycle 1.5 s;
// the win cheer draws each of its colours in 0.5 ms, a round of two poses in
// seven colours in 7.0 ms, so that the pictures of a 60 Hz screen catch the
// one pose and the other about equally often; a tick of play is its 40 ms of
// pauses plus a millisecond or two of drawing, 41.2 ms on average.
constexpr int64_t kFillCallNanos = 100'000, kFillRowNanos = 20'000, kWholeByteNanos = 1'000, kEdgeByteNanos = 2'000;
constexpr int64_t kStrokeNanos = 30'000, kPixelNanos = 2'000;
constexpr int64_t kTextCellNanos = 200'000;
long pixelsSinceLastCall = 0;

// Columns x0 .. x1 of `rows` rows, as the card's bytes hold them.
int64_t fillNanos(int x0, int x1, int rows) {
    const int first = x0 / 8, last = x1 / 8;
    const bool leftCut = x0 % 8 != 0, rightCut = x1 % 8 != 7;
    const int edges = first == last ? (leftCut || rightCut) : leftCut + rightCut;
    const int whole = last - first + 1 - edges;
    return kFillCallNanos + rows * (kFillRowNanos + whole * kWholeByteNanos + edges * kEdgeByteNanos);
}
}  // namespace

SoftwareScreen& softwareScreen() { return theScreen; }
GraphicsState& graphicsState() { return theState; }

void putPixel(int x, int y, uint8_t colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
        theScreen.pixel[y][x] = colour;
        theScreen.rowWritten[y] = true;
        ++pixelsSinceLastCall;
    }
}

void advanceClockForDrawing(int64_t nanos) {
    ++theScreen.changes;
    pixelsSinceLastCall = 0;
    advanceVirtualNanos(nanos);
}

int64_t pixelDrawingNanos(int strokes) { return strokes * kStrokeNanos + pixelsSinceLastCall * kPixelNanos; }
int64_t textDrawingNanos(int cells) { return cells * kTextCellNanos; }

int16_t getMode() { return theState.mode; }

int16_t testMode(int16_t mode, int16_t pages) {
    // Only the one graphics mode is offered, with its two pages.
    if (mode != kGraphicsMode || pages < 1 || pages > 2) return 0;
    return host().displayAvailable() ? 1 : 0;
}

void setMode(int16_t mode) {
    theState.mode = mode;
    std::memset(theScreen.pixel, 0, sizeof theScreen.pixel);
    std::memset(theScreen.rowWritten, true, sizeof theScreen.rowWritten);
    // The BIOS clears the card's memory as it switches, before the screen
    // shows: the game's time, and a video's, count from when it does.
    advanceClockForDrawing(kFillCallNanos);
    host().modeChanged(mode);
}

void setColour(int16_t colour) { theState.colour = static_cast<uint8_t>(colour & 15); }

void moveTo(int16_t x, int16_t y) {
    theState.x = x;
    theState.y = y;
}

void plotPoint(int16_t x, int16_t y) {
    putPixel(x, y, theState.colour);
    advanceClockForDrawing(pixelDrawingNanos(1));
}

void rasterLine(int x0, int y0, int x1, int y1, uint8_t colour) {
    // Bresenham, both end points included.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        putPixel(x0, y0, colour);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void lineTo(int16_t x, int16_t y) {
    rasterLine(theState.x, theState.y, x, y, theState.colour);
    theState.x = x;
    theState.y = y;
    advanceClockForDrawing(pixelDrawingNanos(1));
}

void fillRect(int16_t xmin, int16_t xmax, int16_t ymin, int16_t ymax) {
    const int x0 = xmin < 0 ? 0 : xmin, x1 = xmax >= kScreenWidth ? kScreenWidth - 1 : xmax;
    const int y0 = ymin < 0 ? 0 : ymin, y1 = ymax >= kScreenHeight ? kScreenHeight - 1 : ymax;
    if (x0 > x1 || y0 > y1) return;
    for (int y = y0; y <= y1; ++y) {
        std::memset(&theScreen.pixel[y][x0], theState.colour, x1 - x0 + 1);
        theScreen.rowWritten[y] = true;
    }
    advanceClockForDrawing(fillNanos(x0, x1, y1 - y0 + 1));
}

void drawEllipse(int16_t rx, int16_t ry) {
    if (rx < 1 || ry < 1) return;
    // Midpoint ellipse: four-way symmetric points of the first quadrant's arc.
    const int cx = theState.x, cy = theState.y;
    const uint8_t c = theState.colour;
    auto plot4 = [&](int px, int py) {
        putPixel(cx + px, cy + py, c);
        putPixel(cx - px, cy + py, c);
        putPixel(cx + px, cy - py, c);
        putPixel(cx - px, cy - py, c);
    };
    const long a2 = long(rx) * rx, b2 = long(ry) * ry;
    long px = 0, py = ry;
    long d1 = b2 - a2 * ry + a2 / 4;
    while (b2 * px < a2 * py) {
        plot4(px, py);
        if (d1 < 0) {
            d1 += b2 * (2 * px + 3);
        } else {
            d1 += b2 * (2 * px + 3) + a2 * (-2 * py + 2);
            --py;
        }
        ++px;
    }
    long d2 = b2 * (2 * px + 1) * (2 * px + 1) / 4 + a2 * (py - 1) * (py - 1) - a2 * b2;
    while (py >= 0) {
        plot4(px, py);
        if (d2 > 0) {
            d2 += a2 * (-2 * py + 3);
        } else {
            d2 += b2 * (2 * px + 2) + a2 * (-2 * py + 3);
            ++px;
        }
        --py;
    }
    advanceClockForDrawing(pixelDrawingNanos(1));
}
