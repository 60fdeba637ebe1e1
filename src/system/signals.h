// The signals that end a run as a closed window does: SIGINT, SIGTERM,
// SIGHUP (the terminal went away), SIGQUIT, and SIGPIPE and SIGXFSZ, which
// a write raises when an output's reader has gone or the file size limit is
// reached. The handler only notes the first; the host ends the run at its
// next wait or read (hosts/common/signals.h), with status 128 + the signal's
// number. A signal that was ignored when the program started (nohup, a
// background job) stays ignored. On Windows the console's Ctrl+C and its
// closing are these signals. Called by main, the hosts and the outputs.
#pragma once

void installSignalHandlers();
// 128 + the signal that asked the run to end; 0 while none has. The
// outputs then wait for nobody.
int signalledStatus();

// A write failed with the error that comes with this signal (EPIPE with
// SIGPIPE, EFBIG with SIGXFSZ): the run ends for the write error, which is
// reported with its file, not for the signal.
void forgetSignalOfWrite(int signal);
