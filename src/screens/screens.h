// The title, instructions, game-end and farewell screens.
#pragma once

void titleScreen();
void instructionsScreen();
