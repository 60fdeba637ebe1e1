/*
 * Holds the single game record and copies every key read into its two key fields.
 */
#include "shell/game_state.h"

#include "platform/keyboard.h"

GameState game;

namespace {
void remember(Keystroke k) {
    game.keyChar = k.charCode;
    game.keyScan = k.scanCode;
}
}  // namespace

void readKeyPoll() { remember(pollKey()); }
void readKeyWait() { remember(waitKey()); }
