#include "system/signals.h"

#include <csignal>

namespace {

struct Handled {
    int signal;
    bool sentBySomeone;  // not raised by the program's own write
};
constexpr Handled kHandled[] = {
    {SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGQUIT, true}, {SIGPIPE, false}, {SIGXFSZ, false},
};

volatile std::sig_atomic_t caught = 0;

bool sentBySomeone(int sig) {
    for (const Handled& h : kHandled)
        if (h.signal == sig) return h.sentBySomeone;
    return false;
}

extern "C" void noteSignal(int sig) {
    if (caught == 0) {
        caught = sig;
        return;
    }
    // Asked twice: the run could not end (an output stuck on a reader that
    // never reads). The second time the signal does what it does by default.
    if (!sentBySomeone(sig)) return;
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(sig, &byDefault, nullptr);
    raise(sig);
}

}  // namespace

void installSignalHandlers() {
    for (const Handled& h : kHandled) {
        struct sigaction before {};
        if (sigaction(h.signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        // No SA_RESTART: a blocking open or wait returns, and the run ends.
        struct sigaction noting {};
        noting.sa_handler = noteSignal;
        sigemptyset(&noting.sa_mask);
        sigaction(h.signal, &noting, nullptr);
    }
}

int signalledStatus() { return caught ? 128 + caught : 0; }

void forgetSignalOfWrite(int sig) {
    if (caught == sig) caught = 0;
}
