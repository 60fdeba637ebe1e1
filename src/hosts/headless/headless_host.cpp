/*
 * Neither reads nor waits sleep here: both only check for a signal, and awaiting a key throws
 * ProcessEnd with status 0.
 */
#include "hosts/headless/headless_host.h"

#include "hosts/common/signals.h"
#include "services/process_end.h"

void HeadlessHost::beforeRead(long) { endRunIfSignalled(); }

void HeadlessHost::awaitKeystroke(long) { throw ProcessEnd{0}; }

void HeadlessHost::waitUntil(int64_t) { endRunIfSignalled(); }
