// The end of the program: the video mode found at start comes back, and a
// text screen is left clean.
#pragma once

[[noreturn]] void exitProgram();
void resetScreen();
