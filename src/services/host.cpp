/*
 * Keeps a non-owning pointer to the host that services call through.
 */
#include "services/host.h"

#include <cstdio>

namespace {
Host* installed = nullptr;
}

void installHost(Host& h) { installed = &h; }
// installHost must have run, and its host must still be alive.
Host& host() { return *installed; }

void Host::writeStdout(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}
