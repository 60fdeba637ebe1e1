// The host of a build without a window: there is no display to be had, so
// the game gives its refusal and the process exits with status 1.
#pragma once

#include "platform/host.h"
#include "platform/host/signals.h"
#include "platform/process_end.h"

class NoDisplayHost : public Host {
public:
    bool displayAvailable() override { return false; }
    void modeChanged(int16_t) override {}
    void beforeRead(long) override { endRunIfSignalled(); }
    void awaitKeystroke(long) override { throw ProcessEnd{0}; }
    void waitUntil(int64_t) override { endRunIfSignalled(); }
};
