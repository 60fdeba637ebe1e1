#include "hosts/sdl/pointer.h"

#include <SDL.h>

void PointerHiding::moved(int64_t now) { movedAt_ = now; }

void PointerHiding::update(bool fullscreen, int64_t now) {
    const int show = !fullscreen && now - movedAt_ < kIdleMicros ? 1 : 0;
    if (show == shown_) return;
    // SDL shows or hides it only over the window itself.
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    shown_ = show;
}
