// A stand-in for someone at the keyboard: keys typed as given reads begin,
// keys typed when a read waits, and the window closed at a given read.
#pragma once

#include <deque>
#include <map>
#include <utility>

#include "platform/host/headless_host.h"
#include "platform/keyboard_buffer.h"
#include "platform/process_end.h"

struct TypingHost : HeadlessHost {
    TypingHost() = default;
    TypingHost(std::multimap<long, Keystroke> keys, std::deque<Keystroke> waited, long close)
        : typed(std::move(keys)), answers(std::move(waited)), closeAt(close) {}

    std::multimap<long, Keystroke> typed;  // pushed as read N begins
    std::deque<Keystroke> answers;         // one per waiting read; none left closes the window
    long closeAt = 0;
    void beforeRead(long read) override {
        if (read == closeAt) throw ProcessEnd{0};
        const auto [from, to] = typed.equal_range(read);
        for (auto it = from; it != to; ++it) pushKeystroke(it->second);
    }
    void awaitKeystroke(long) override {
        if (answers.empty()) throw ProcessEnd{0};
        pushKeystroke(answers.front());
        answers.pop_front();
    }
};
