// The page's picture (web/picture.js asks for it): the window's scaler
// drawing the screen into a canvas's device pixels, so that the page shows
// what the window shows at the same size, pixel for pixel: enlarged by whole
// numbers, then resampled, or the whole multiples alone.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "hosts/common/scaler.h"
#include "hosts/web/canvas_palette.h"
#include "services/screen.h"

namespace {

std::optional<Scaler> scaler;
std::vector<uint32_t> canvas;  // the canvas's RGBA pixels, row after row
int canvasWidth = 0;

}  // namespace

extern "C" {

// The canvas is now width x height device pixels, with the page's two
// choices. Returns the picture's x, y, width and height and the enlargement
// across and down, then where its pixels are; all zero for a canvas with no
// room (or none to be had).
EMSCRIPTEN_KEEPALIVE const int32_t* kelvora_picture_size(int width, int height, int squarePixels, int integer) {
    static int32_t layout[7];
    std::fill(layout, layout + 7, 0);
    scaler.reset();
    try {
        scaler.emplace(width, height, squarePixels ? kSquarePixels : kMonitorProportion,
                       integer ? ScaleMode::integer : ScaleMode::smooth);
        canvas.assign(size_t(width) * height, 0);
    } catch (const std::exception&) {  // no room, or no memory for so large a canvas
        scaler.reset();
        canvas = {};
        return layout;
    }
    canvasWidth = width;
    const PictureLayout& l = scaler->layout();
    const int32_t numbers[7] = {l.picture.x,
                                l.picture.y,
                                l.picture.w,
                                l.picture.h,
                                l.scaleX,
                                l.scaleY,
                                static_cast<int32_t>(reinterpret_cast<uintptr_t>(canvas.data()))};
    std::copy(numbers, numbers + 7, layout);
    return layout;
}

// The screen's rectangle left, top, width x height changed (width 0: draw it
// all): returns the canvas's rectangle that now shows it, x, y, width and
// height.
EMSCRIPTEN_KEEPALIVE const int32_t* kelvora_picture_draw(int left, int top, int width, int height) {
    static int32_t drawn[4];
    std::fill(drawn, drawn + 4, 0);
    if (!scaler) return drawn;
    const int pitch = canvasWidth * 4;
    const PixelRect r = width == 0 ? scaler->redraw(softwareScreen(), kCanvasPalette.colour, canvas.data(), pitch)
                                   : scaler->update(softwareScreen(), kCanvasPalette.colour, {left, top, width, height},
                                                    canvas.data(), pitch);
    const int32_t numbers[4] = {r.x, r.y, r.w, r.h};
    std::copy(numbers, numbers + 4, drawn);
    return drawn;
}
}
