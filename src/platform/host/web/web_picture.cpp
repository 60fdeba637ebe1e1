// Where the page's picture goes on its canvas (web/picture.js asks): the
// window's layout, so that the page enlarges by the same whole numbers and
// resamples to the same rectangle as the window's scaler.
#include <emscripten.h>

#include <algorithm>
#include <stdexcept>

#include "platform/host/scaler.h"

// The canvas's size in device pixels and the page's two choices: returns x,
// y, width and height of the picture and the enlargement across and down;
// all zero for a canvas with no room.
extern "C" EMSCRIPTEN_KEEPALIVE const int* kelvora_lay_out(int width, int height, int squarePixels, int integer) {
    static int layout[6];
    try {
        const PictureLayout l = layOutPicture(width, height, squarePixels ? kSquarePixels : kMonitorProportion,
                                              integer ? ScaleMode::integer : ScaleMode::smooth);
        const int numbers[6] = {l.picture.x, l.picture.y, l.picture.w, l.picture.h, l.scaleX, l.scaleY};
        std::copy(numbers, numbers + 6, layout);
    } catch (const std::invalid_argument&) {
        std::fill(layout, layout + 6, 0);
    }
    return layout;
}
