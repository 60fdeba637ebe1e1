// SDL's own Windows driver, whatever DISPLAY says (Wine's, a shell's of
// another system).
#include <SDL.h>

#include "hosts/sdl/video_driver.h"
#include "hosts/sdl/x11_errors.h"

// The picture sharp at any scaling of the desktop: the window is made in
// the screen's own pixels, and the scaler fills them.
std::string chooseVideoDriver() {
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    return "";
}

std::string videoDidNotStart() { return SDL_GetError(); }

// No X on Windows, so no late errors of it to let pass.
void letGoneWindowsPass() {}
