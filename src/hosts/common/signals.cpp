/*
 * Turns a nonzero signal status into a ProcessEnd exception; zero simply returns.
 */
#include "hosts/common/signals.h"

#include "services/process_end.h"

void endRunIfSignalled() {
    if (const int status = signalledStatus()) throw ProcessEnd{status};
}
