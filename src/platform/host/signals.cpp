/*
 * Stores a signal's number in the handler and throws from ordinary code later.
 */
#include "platform/host/signals.h"

#include <csignal>

#include "platform/process_end.h"

namespace {
volatile std::sig_atomic_t caught = 0;
extern "C" void noteSignal(int sig) { caught = sig; }
}  // namespace

void installSignalHandlers() {
    std::signal(SIGINT, noteSignal);
    std::signal(SIGTERM, noteSignal);
}

void endRunIfSignalled() {
    // SIGINT is 2, so its status becomes 130.
    if (caught) throw ProcessEnd{128 + caught};
}
