#include "system/signals.h"

#include <windows.h>

#include <csignal>

// Windows has no signals to end a program with; its console sends control
// events instead, each on a thread of its own. Ctrl+C and Ctrl+Break are
// SIGINT's, the console's closing SIGHUP's (the terminal went away), the
// user's logging off and the system's shutting down SIGTERM's: the run ends
// as on Linux, with the same status.

namespace {

constexpr int kHangUp = 1;  // SIGHUP's number, which Windows does not define
volatile LONG caught = 0;

int signalOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return SIGINT;
        case CTRL_CLOSE_EVENT:
            return kHangUp;
        default:
            return SIGTERM;
    }
}

BOOL WINAPI noteEvent(DWORD event) {
    const bool first = InterlockedCompareExchange(&caught, signalOf(event), 0) == 0;
    // Asked twice: the run could not end. The second Ctrl+C does what it
    // does by default.
    if (!first && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) return FALSE;
    // After a close, logoff or shutdown event returns, Windows ends the
    // process at once: this thread waits instead, and the process ends when
    // the run has finished its files and main returns.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

// A program started with Ctrl+C ignored (a new process group, as a
// background job's) keeps it ignored: Windows then sends it to no handler.
void installSignalHandlers() { SetConsoleCtrlHandler(noteEvent, TRUE); }

int signalledStatus() { return caught ? 128 + int(caught) : 0; }

// No write raises a signal on Windows: a broken pipe or a full disk is the
// write's error alone.
void forgetSignalOfWrite(int) {}
