// X11 unless Wayland's display or a driver is asked for: left to itself, SDL
// tries Wayland after X11, and Wayland's library prints its complaints on
// stderr.
#include <SDL.h>

#include "hosts/sdl/video_driver.h"

namespace {

bool set(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && *value;
}

bool x11Chosen() { return !SDL_getenv("SDL_VIDEODRIVER") && !set("WAYLAND_DISPLAY"); }

}  // namespace

std::string chooseVideoDriver() {
    if (!x11Chosen()) return "";
    if (!set("DISPLAY")) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return "";
}

std::string videoDidNotStart() {
    return x11Chosen() ? "cannot open '" + std::string(SDL_getenv("DISPLAY")) + "'" : SDL_GetError();
}
