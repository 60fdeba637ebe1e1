/*
 * Waiting for a key throws ProcessEnd{0} instead of blocking, while reads and timed waits check
 * only for signals.
 */
#include "platform/host/headless/headless_host.h"

#include "platform/process_end.h"
#include "system/signals.h"

void HeadlessHost::beforeRead(long) { endRunIfSignalled(); }

void HeadlessHost::awaitKeystroke(long) { throw ProcessEnd{0}; }

void HeadlessHost::waitUntil(int64_t) { endRunIfSignalled(); }
