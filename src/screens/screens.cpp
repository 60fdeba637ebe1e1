#include "screens/screens.h"

// Both screens come later; the run goes straight to the game.
void titleScreen() {}
void instructionsScreen() {}
