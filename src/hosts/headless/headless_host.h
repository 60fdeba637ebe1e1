// No window and no sleeping: virtual time runs as fast as the machine
// computes it. There is always a display. Keystrokes come only from a script.
// Called by the rest of the headless host, the desktop program, the build's
// tools, the benchmarks and the tests.
#pragma once

#include "services/host.h"

class HeadlessHost : public Host {
public:
    bool displayAvailable() override { return true; }
    void modeChanged(int16_t) override {}
    void beforeRead(long read) override;
    void awaitKeystroke(long read) override;  // nobody can type: the run ends
    void waitUntil(int64_t virtualMicros) override;
};
