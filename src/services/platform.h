// Puts the services in their start-of-program state on the given host.
#pragma once

class Host;

void startPlatform(Host& host);
