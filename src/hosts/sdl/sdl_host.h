// The SDL window with the question of its graphics card asked by a probe of
// the caller's: the program's asks a child process, a test's answers when
// the test says. Called by makeWindowHost and by the window tests' programs.
#pragma once

#include <functional>
#include <memory>

#include "hosts/common/window_options.h"
#include "hosts/sdl/gpu_probe.h"
#include "services/host.h"

using GpuProbeStarter = std::function<std::unique_ptr<GpuProbe>()>;

std::unique_ptr<Host> makeSdlHost(const WindowOptions& options, GpuProbeStarter startProbe);
