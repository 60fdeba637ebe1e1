// The display check at the program's start.
// Used within the game loop, and by the tests.
#pragma once

void checkVideo();
