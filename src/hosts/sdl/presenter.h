// How the window host puts the screen on the window: a presenter is told
// which rows changed since its last picture and sends only what they cover.
// Used within the window host.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/common/scaler.h"
#include "hosts/common/screen_changes.h"
#include "hosts/common/window_options.h"
#include "services/screen.h"

// The picture's shape and how it is enlarged, as the command line chose.
struct PictureStyle {
    Proportion proportion;
    ScaleMode mode;
};
inline PictureStyle pictureStyle(const WindowOptions& o) {
    return {o.shape == PixelShape::monitor ? kMonitorProportion : kSquarePixels,
            o.integerScaling ? ScaleMode::integer : ScaleMode::smooth};
}

class Presenter {
public:
    virtual ~Presenter() = default;
    // The window's size or display changed: the next picture is a whole one.
    virtual bool resized() = 0;
    // The graphics driver lost what it held (render targets, textures).
    virtual bool deviceReset() { return resized(); }
    // Shows the screen: `changed` lists the rows that differ from the last
    // picture; `whole` asks for everything (the window lost its picture).
    virtual bool show(const SoftwareScreen& screen, const std::vector<RowSpan>& changed, bool whole) = 0;
    // "software", or "gpu (" the renderer's name ")".
    virtual std::string name() const = 0;
};

// In the processor: our own scaler into SDL's window surface, only the rows
// that changed sent to the display (shared memory on X11, no OpenGL).
std::unique_ptr<Presenter> makeSurfacePresenter(SDL_Window* window, PictureStyle style);
// SDL's accelerated renderer, for a real graphics card. `gpuName` is what the
// graphics driver calls itself.
std::unique_ptr<Presenter> makeRendererPresenter(SDL_Window* window, SDL_Renderer* renderer, PictureStyle style,
                                                 std::string gpuName);
