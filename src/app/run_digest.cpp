/*
 * Condenses a run into its read and tick counts and two hashes, one of the screen's pixels and one
 * of the game state, so that two runs can be compared by a few values. The digest can be taken at
 * any moment and reads the live globals.
 */
#include "app/run_digest.h"

#include <cinttypes>
#include <cstdio>

#include "app/trace.h"
#include "platform/keyboard_buffer.h"
#include "platform/random_state.h"
#include "platform/screen.h"
#include "platform/virtual_clock.h"
#include "state/game_state.h"

namespace {

// FNV-1a, 64 bits.
struct Fnv {
    uint64_t value = 14695981039346656037ull;
    void add(const void* data, size_t n) {
        // Each add continues from the last value, so the order of the adds is part of the result.
        for (const auto* p = static_cast<const unsigned char*>(data); n--; ++p) value = (value ^ *p) * 1099511628211ull;
    }
    template <typename T>
    void addNumber(T n) {
        const int64_t wide = n;  // long is 32 bits in the browser, 64 on the desktop
        add(&wide, sizeof wide);
    }
};

std::string hex(uint64_t v) {
    // Sixteen digits and the NUL; 255 becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

}  // namespace

RunDigest RunDigester::digest() const {
    RunDigest d;
    d.reads = readsStarted();
    d.ticks = ticks_;
    Fnv screen;
    screen.add(softwareScreen().pixel, sizeof softwareScreen().pixel);
    d.screen = screen.value;
    Fnv state;
    const std::string line = stateLine();
    state.add(line.data(), line.size());
    state.addNumber(randomNumbersDrawn());
    state.addNumber(virtualMicros());
    d.state = state.value;
    return d;
}

std::string RunDigester::stateLine() const { return traceLine(lastGame_, lastTick_, readsStarted(), game); }

std::string digestJson(const RunDigest& d) {
    // The hashes go out as strings, since a JavaScript number cannot hold every 64-bit value
    // exactly.
    return "{\"reads\":" + std::to_string(d.reads) + ",\"ticks\":" + std::to_string(d.ticks) + ",\"screen\":\"" +
           hex(d.screen) + "\",\"state\":\"" + hex(d.state) + "\"}";
}
