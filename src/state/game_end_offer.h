// What the end-of-game screens offer to play: the player's way out and the
// guard's capture end a game by calling these. The screens that show them
// stand above the player and the guard, which know them only by this header.
#pragma once

void winSequence();  // the walk out through the exit, the cheer and the question to play again
void losePrompt();   // the question to play again after a capture or an Esc
