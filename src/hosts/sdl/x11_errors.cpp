/*
 * Puts in an Xlib error handler that drops BadWindow and passes other errors on.
 */
#include "hosts/sdl/x11_errors.h"

#include <X11/Xlib.h>

namespace {

XErrorHandler previous = nullptr;

int passGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    return previous ? previous(display, error) : 0;
}

}  // namespace

void letGoneWindowsPass() {
    const XErrorHandler before = XSetErrorHandler(passGoneWindows);
    // On a second call, keeping passGoneWindows as previous would make it call itself endlessly.
    if (before != passGoneWindows) previous = before;
}
