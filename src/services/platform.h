// Puts the services in their start-of-program state on the given host.
// Called by the libretro core, the session, the build's tools, the benchmarks
// and the tests.
#pragma once

class Host;

void startPlatform(Host& host);
