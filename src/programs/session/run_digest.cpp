/*
 * Sums up a run by hashing the screen and the game state separately, so a comparison can tell
 * which of them differs.
 */
#include "programs/session/run_digest.h"

#include <cinttypes>
#include <cstdio>

#include "programs/session/trace.h"
#include "services/clock_state.h"
#include "services/keyboard_state.h"
#include "services/random_state.h"
#include "services/screen.h"
#include "state/game_state.h"

namespace {

std::string hex(uint64_t v) {
    // Sixteen digits and the NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

}  // namespace

RunDigest RunDigester::digest() const {
    RunDigest d;
    d.reads = readsStarted();
    d.ticks = ticks_;
    Fnv1a screen;
    screen.add(softwareScreen().pixel, sizeof softwareScreen().pixel);
    d.screen = screen.value;
    Fnv1a state;
    // The order and width of these additions are part of the hash: changing either makes the
    // checks of existing recordings fail.
    state.add(stateLine());
    state.add(int64_t{randomNumbersDrawn()});
    state.add(virtualMicros());
    d.state = state.value;
    return d;
}

std::string RunDigester::stateLine() const { return traceLine(lastGame_, lastTick_, readsStarted(), game); }

std::string digestJson(const RunDigest& d) {
    // The hashes are strings because JavaScript numbers hold integers exactly only up to 2^53.
    return "{\"reads\":" + std::to_string(d.reads) + ",\"ticks\":" + std::to_string(d.ticks) + ",\"screen\":\"" +
           hex(d.screen) + "\",\"state\":\"" + hex(d.state) + "\"}";
}
