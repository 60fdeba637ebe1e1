#include "screens/program_exit.h"

#include "services/console.h"
#include "services/graphics.h"
#include "state/game_state.h"

void resetScreen() {
    if (!isTextMode(getMode())) return;
    consoleWrite("\x1b[2J");
    // Without an ANSI driver the sequence was printed as text and moved the
    // cursor: clear the page directly.
    const TextCursorPosition at = textCursor();
    if (at.row != 0 || at.column != 0) clearTextPage();
}

void exitProgram() {
    setMode(game.savedVideoMode);
    resetScreen();
    // A normal end is a success; only the refusal of the display exits with 1.
    endProcess(0);
}
