// SIGINT and SIGTERM end the run cleanly: the handler only notes the signal,
// and the host ends the run at its next wait or read.
#pragma once

void installSignalHandlers();
void endRunIfSignalled();  // throws ProcessEnd{128 + signal}
