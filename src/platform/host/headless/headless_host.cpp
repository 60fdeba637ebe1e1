#include "platform/host/headless/headless_host.h"

#include "system/signals.h"
#include "platform/process_end.h"

void HeadlessHost::beforeRead(long) { endRunIfSignalled(); }

void HeadlessHost::awaitKeystroke(long) { throw ProcessEnd{0}; }

void HeadlessHost::waitUntil(int64_t) { endRunIfSignalled(); }
