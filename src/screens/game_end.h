// The end of a game: the win walk-out and cheer, the lose prompt, the
// credits panel and the farewell screen. The player's way out and the
// guard's capture end a game through them; the instructions show the credits.
// Called by the rest of the screens, the player, the guard and the tests.
#pragma once

#include <cstdint>

void winSequence();  // the walk out through the exit, the cheer and the question to play again
void losePrompt();   // the question to play again after a capture or an Esc

void creditsPanel(int16_t baseRow);
[[noreturn]] void farewellScreen();
