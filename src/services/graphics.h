// The graphics kit the game draws through: one 640 x 350 page of 16 colours,
// a current colour and position, the 80 x 25 text grid and a world window for
// the stroke font. Every call paints straight into the visible screen.
// Called by the rest of the services, the game loop, the guard, the screens,
// the elevators, the scene, the window host, the page's host, the video host,
// the session, the build's tools, the benchmarks and the tests.
#pragma once

#include <cstdint>

#include "services/screen.h"

// Video modes.
constexpr int16_t kGraphicsMode = 16;  // 640 x 350, 16 colours
int16_t getMode();
int16_t testMode(int16_t mode, int16_t pages);
void setMode(int16_t mode);

// Pixels.
void setColour(int16_t colour);
void moveTo(int16_t x, int16_t y);
void lineTo(int16_t x, int16_t y);
// A line from one point to another, the pen left at its end.
inline void drawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    moveTo(x0, y0);
    lineTo(x1, y1);
}
void plotPoint(int16_t x, int16_t y);
void fillRect(int16_t xmin, int16_t xmax, int16_t ymin, int16_t ymax);
void drawEllipse(int16_t rx, int16_t ry);

// Text on the character grid (cells of 8 x 14 pixels).
void setTextCursor(int16_t row, int16_t column);
void writeText(const char* text, int16_t n);

// World coordinates and the stroke font.
void initWorld();
void setWorldWindow(double xmin, double xmax, double ymin, double ymax);
void worldMoveTo(double x, double y);
void worldMoveBy(double dx, double dy);
void setCharHeight(double h);
void setCharRatio(double q);
void drawStrokeText(const char* text, int16_t n, int16_t justify);
