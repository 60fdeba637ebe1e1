// Which graphics driver stands behind SDL's accelerated renderer: a real
// graphics card, or one that rasterises on the processor.
// Used within the window host.
#pragma once

#include <SDL.h>

#include <string>

// What the driver behind a renderer calls itself ("" for none): for OpenGL
// the GL renderer's own name, such as "llvmpipe (LLVM 15.0.6, 256 bits)".
std::string rendererName(SDL_Renderer* renderer);

// Drivers that rasterise on the processor: through them a present costs far
// more than our own scaler does.
bool drawsInSoftware(const std::string& name);

// The accelerated renderer's name as a child process finds it, "" when it
// has none. Loading a software GL driver brings a dozen threads and tens of
// megabytes that stay until exit; asked in a child, the game's own process
// loads only what it will use.
std::string probeAcceleratedRenderer();
