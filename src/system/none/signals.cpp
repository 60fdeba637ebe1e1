// The signals of a build that has none: the page's. A browser tab has no
// signals to end a run with; closing it ends the run by itself, and no write
// of the page raises SIGPIPE or SIGXFSZ.
#include "system/signals.h"

void installSignalHandlers() {}
int signalledStatus() { return 0; }
void forgetSignalOfWrite(int) {}
