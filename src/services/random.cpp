/*
 * A linear congruential generator; its state and draw count change together and are saved
 * together.
 */
#include "services/random.h"

#include "services/random_state.h"

namespace {
uint32_t state = 1;
long drawn = 0;
}  // namespace

int16_t randomNumber() {
    // Unsigned overflow wraps modulo 2^32, as the generator needs.
    state = state * 22695477u + 1u;
    ++drawn;
    // Keeps bits 16 to 30: the first draw after a reset is 22695478 >> 16 = 346.
    return static_cast<int16_t>((state >> 16) & 0x7FFF);
}

void resetRandom() {
    state = 1;
    drawn = 0;
}

long randomNumbersDrawn() { return drawn; }

RandomSnapshot randomSnapshot() { return {state, drawn}; }
void restoreRandom(const RandomSnapshot& s) {
    state = s.state;
    drawn = s.drawn;
}
