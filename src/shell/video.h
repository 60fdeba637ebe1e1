// The display check at start and the program's end.
#pragma once

void checkVideo();
[[noreturn]] void exitProgram();
void resetScreen();
