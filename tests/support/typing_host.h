// A stand-in for someone at the keyboard: keys typed as given reads begin,
// keys typed when a read waits, and the window closed at a given read or
// between two reads, in the middle of what the game does there.
#pragma once

#include <deque>
#include <map>
#include <utility>

#include "hosts/headless/headless_host.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"

struct TypingHost : HeadlessHost {
    TypingHost() = default;
    TypingHost(std::multimap<long, Keystroke> keys, std::deque<Keystroke> waited, long close)
        : typed(std::move(keys)), answers(std::move(waited)), closeAt(close) {}

    std::multimap<long, Keystroke> typed;  // pushed as read N begins
    std::deque<Keystroke> answers;         // one per waiting read; none left closes the window
    long closeAt = 0;
    // Closed at the closeAtPause-th pause after read closeAfterRead began.
    long closeAfterRead = 0;
    int closeAtPause = 0;
    // Closed in the first pause of a second or more during play (the guard's capture).
    bool closeInLongPause = false;

    int pausesSinceRead = 0;
    long ticks = 0;
    int64_t lastPauseEnd = 0;
    void tickEnded(int, int) override { ++ticks; }
    void beforeRead(long read) override {
        pausesSinceRead = 0;
        if (read == closeAt) throw ProcessEnd{0};
        const auto [from, to] = typed.equal_range(read);
        for (auto it = from; it != to; ++it) pushKeystroke(it->second);
    }
    void waitUntil(int64_t virtualMicros) override {
        const bool longPause = virtualMicros - lastPauseEnd >= 1'000'000;
        lastPauseEnd = virtualMicros;
        if (closeInLongPause && longPause && ticks > 0) throw ProcessEnd{0};
        if (closeAfterRead && readsStarted() == closeAfterRead && ++pausesSinceRead == closeAtPause)
            throw ProcessEnd{0};
    }
    void awaitKeystroke(long) override {
        if (answers.empty()) throw ProcessEnd{0};
        pushKeystroke(answers.front());
        answers.pop_front();
    }
};
