// The desktop window, known to the program only as a Host. Which window it is
// the build chooses: SDL2's, or a host without a display in a build without one.
// Called by the window host, the headless host, the desktop program and the
// tests.
#pragma once

#include <memory>

#include "hosts/common/window_options.h"
#include "services/host.h"

std::unique_ptr<Host> makeWindowHost(const WindowOptions& options);
