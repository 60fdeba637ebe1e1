#pragma once

#include <cstdint>

void resetRandom();  // state 1, as at program start
long randomNumbersDrawn();
