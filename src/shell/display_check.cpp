/*
 * Saves the current video mode before switching to graphics, or ends the process with status 1 if
 * the mode test gives 0.
 */
#include "shell/display_check.h"

#include "services/console.h"
#include "services/graphics.h"
#include "state/game_state.h"

void checkVideo() {
    game.savedVideoMode = getMode();
    if (testMode(kGraphicsMode, 2) == 0) {
        printText("Sorry, this program requires a 640 x 350 ");
        printText("EGA graphics mode.\n");
        endProcess(1);
    }
    setMode(kGraphicsMode);
}
