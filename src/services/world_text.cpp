// World coordinates and the stroke font: the title screen's lettering and the
// floor numbers are drawn in a window of 6.39 by 3.49 world units, y upward,
// one unit to 100 pixels.
#include <cmath>

#include "services/fonts.h"
#include "services/graphics.h"
#include "services/graphics_state.h"

namespace {

// Keeps a point far off the window inside the kit's 16-bit coordinates
// (clipping does the rest); NaN from a bad window goes off-screen too.
int clampToScreenRange(double v) {
    const double r = std::trunc(v + 0.5);
    if (!(r > -32768.0)) return -32768;
    if (r > 32767.0) return 32767;
    return static_cast<int>(r);
}

bool windowHasArea(const WorldSettings& w) { return w.xmax != w.xmin && w.ymax != w.ymin; }

}  // namespace

int worldToScreenX(double x) {
    const WorldSettings& w = graphicsState().world;
    if (w.xmax == w.xmin) return 0;
    return clampToScreenRange(639.0 * (x - w.xmin) / (w.xmax - w.xmin));
}

int worldToScreenY(double y) {
    const WorldSettings& w = graphicsState().world;
    if (w.ymax == w.ymin) return 0;
    return clampToScreenRange(349.0 * (w.ymax - y) / (w.ymax - w.ymin));
}

void initWorld() { graphicsState().world = WorldSettings{}; }

void setWorldWindow(double xmin, double xmax, double ymin, double ymax) {
    WorldSettings& w = graphicsState().world;
    w.xmin = xmin;
    w.xmax = xmax;
    w.ymin = ymin;
    w.ymax = ymax;
}

void worldMoveTo(double x, double y) {
    graphicsState().world.x = x;
    graphicsState().world.y = y;
}

void worldMoveBy(double dx, double dy) {
    graphicsState().world.x += dx;
    graphicsState().world.y += dy;
}

void setCharHeight(double h) {
    if (h > 0) graphicsState().world.charHeight = h;
}

void setCharRatio(double q) {
    if (q > 0) graphicsState().world.charRatio = q;
}

// The game only ever left-justifies (justify -1), so every call starts at the
// world position.
void drawStrokeText(const char* text, int16_t n, int16_t /*justify*/) {
    WorldSettings& w = graphicsState().world;
    const uint8_t colour = graphicsState().colour;
    // Without a window nothing can be placed on the screen; the position
    // still advances as the text would.
    const bool visible = windowHasArea(w);
    const double scaleY = w.charHeight / kStrokeCapHeight;
    const double scaleX = w.charRatio * w.charHeight / kStrokeCapHeight;
    bool painted = false;
    int strokes = 0;
    for (int i = 0; i < n && text[i] != '\0'; ++i) {
        unsigned code = static_cast<unsigned char>(text[i]);
        if (code == '\\') code = ' ';
        if (code < kFirstFontCode || code > kLastFontCode) continue;  // no glyph, no width
        const StrokeGlyph& g = kStrokeFont[code - kFirstFontCode];
        if (visible) {
            int lastX = 0, lastY = 0, inStroke = 0;  // points so far in the current polyline
            for (int k = 0; k <= g.count; ++k) {
                if (k == g.count || isPenUp(g.points[k])) {
                    // A lone point is still a mark on the page.
                    if (inStroke == 1) {
                        rasterLine(lastX, lastY, lastX, lastY, colour);
                        ++strokes;
                    }
                    inStroke = 0;
                    continue;
                }
                const StrokePoint p = g.points[k];
                const int x = worldToScreenX(w.x + (p.x - g.left) * scaleX);
                const int y = worldToScreenY(w.y - (p.y - kStrokeBaseline) * scaleY);
                if (inStroke > 0) {
                    rasterLine(lastX, lastY, x, y, colour);
                    ++strokes;
                }
                lastX = x;
                lastY = y;
                ++inStroke;
                painted = true;
            }
        }
        w.x += (g.right - g.left) * scaleX;
    }
    if (painted) advanceClockForDrawing(pixelDrawingNanos(strokes));
}
