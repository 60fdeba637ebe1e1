// What the graphics kit remembers between calls. Shared by the kit's own
// source files, and by the libretro core's quick save states.
// Called by the rest of the services, the libretro core and the tests.
#pragma once

#include <cstdint>

struct WorldSettings {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // window
    double x = 0, y = 0;                            // world position
    double charHeight = 1.0, charRatio = 1.0;
};

struct GraphicsState {
    int16_t mode = 0;
    uint8_t colour = 15;
    int16_t x = 0, y = 0;  // current position
    int16_t textRow = 0, textColumn = 0;
    WorldSettings world;
};

GraphicsState& graphicsState();

// Pixel write with clipping; the primitives all come through here.
void putPixel(int x, int y, uint8_t colour);
// A line in screen pixels, both ends included, clipped; moves nothing.
void rasterLine(int x0, int y0, int x1, int y1, uint8_t colour);
// One pixel-painting call has happened: the screen counts a change and virtual
// time moves on by the call's modelled cost (`nanos`, what the PC spent on
// it), which may fire the host's frame alarm (a picture shown inside a loop
// that only draws) or end a replay there.
void advanceClockForDrawing(int64_t nanos);
// The cost of a call that painted its pixels one by one (through putPixel
// since the last call), in `strokes` lines or curves.
int64_t pixelDrawingNanos(int strokes);
// The cost of `cells` characters drawn from the character generator.
int64_t textDrawingNanos(int cells);
// World point to screen pixel, with the kit's rounding.
int worldToScreenX(double x);
int worldToScreenY(double y);
