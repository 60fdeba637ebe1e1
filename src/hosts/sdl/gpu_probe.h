// Which graphics driver stands behind SDL's accelerated renderer: a real
// graphics card, or one that rasterises on the processor. Asked in the
// background, so that nothing waits for the answer. Used within the window
// host.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

// What the driver behind a renderer calls itself ("" for none): for OpenGL
// the GL renderer's own name, such as "llvmpipe (LLVM 15.0.6, 256 bits)".
std::string rendererName(SDL_Renderer* renderer);

// Drivers that rasterise on the processor: through them a present costs far
// more than our own scaler does.
bool drawsInSoftware(const std::string& name);

// The question, asked once and answered later.
class GpuProbe {
public:
    virtual ~GpuProbe() = default;
    // The accelerated renderer's name once the answer is in ("" for none);
    // nothing while it is still being asked. Never waits. The window asks
    // first once its first picture is up: the asking may begin only then.
    virtual std::optional<std::string> answer() = 0;
};

// Asks in a child process; started before SDL opens the display. Loading a
// software GL driver brings a dozen threads and tens of megabytes that stay
// until exit; asked in a child, the game's own process loads only what it
// will use, and goes on meanwhile.
std::unique_ptr<GpuProbe> startGpuProbe();
