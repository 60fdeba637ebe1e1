// The end of the program: the video mode found at start comes back, and a
// text screen is left clean.
// Used within the screens, and by the tests.
#pragma once

[[noreturn]] void exitProgram();
void resetScreen();
