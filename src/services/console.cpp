/*
 * Forwards console calls to the installed host, which must be there first; ending the process
 * throws instead.
 */
#include "services/console.h"

#include "services/host.h"
#include "services/process_end.h"

void printText(const char* text) { host().writeStdout(text); }
void consoleWrite(const char* text) { host().consoleWrite(text); }
TextCursorPosition textCursor() { return host().textCursor(); }
void clearTextPage() { host().clearTextPage(); }

// Both kGraphicsMode (16) and kDesktopMode (18) give false.
bool isTextMode(int16_t mode) { return (mode >= 0 && mode <= 3) || mode == 7; }

void endProcess(int status) { throw ProcessEnd{status}; }
