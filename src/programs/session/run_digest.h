// A run summed up in a few numbers, so that two hosts that played the same
// keys can be compared: the page against the headless host, for one.
// Called by the rest of the session, the page's program, the libretro core and
// the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// FNV-1a, 64 bits: the hash of the digests and of the tests' pinned runs.
struct Fnv1a {
    uint64_t value = 14695981039346656037ull;
    void add(const void* data, size_t n) {
        for (const auto* p = static_cast<const unsigned char*>(data); n--; ++p) value = (value ^ *p) * 1099511628211ull;
    }
    void add(const std::string& s) { add(s.data(), s.size()); }
    // Numbers as 64 bits: long is 32 bits in the browser, 64 on the desktop.
    void add(int64_t n) { add(&n, sizeof n); }
};

struct RunDigest {
    long reads = 0;       // the keyboard reads started
    long ticks = 0;       // ticks played in all
    uint64_t screen = 0;  // the screen's colour indices
    uint64_t state = 0;   // the last tick's trace line, the random numbers drawn and the virtual time
};

// Counts the ticks as they end; digest() sums up the run as it stands.
class RunDigester {
public:
    void tickEnded(int gameNumber, int tickNumber) {
        ++ticks_;
        lastGame_ = gameNumber;
        lastTick_ = tickNumber;
    }
    RunDigest digest() const;
    // The trace line of the last tick, with the state as it stands now.
    std::string stateLine() const;

private:
    int64_t ticks_ = 0;  // 64 bits everywhere: a save state holds these bytes
    int lastGame_ = 0, lastTick_ = 0;
};

// {"reads":4054,"ticks":4049,"screen":"6a8de8b5fd9c7796","state":"..."}
std::string digestJson(const RunDigest& digest);
