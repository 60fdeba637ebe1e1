// The probe on Windows: SDL's renderer there is Direct3D, which every
// Windows machine has, with a graphics card or without one (WARP, which
// draws on the processor as fast as our own scaler); nothing to ask.
#include "platform/host/sdl/gpu_probe.h"

std::string probeAcceleratedRenderer() { return "direct3d"; }
