#include "services/keyboard.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "services/host.h"
#include "services/keyboard_state.h"

namespace {

// A ring of 15 keystrokes, as the BIOS keeps them.
struct Buffer {
    Keystroke slot[kKeyboardBufferSize];
    int head = 0, count = 0;
};

// Where the game stands relative to its reads decides which read a new
// keystroke is labelled with for a replay: keys that arrive between reads
// belong before the next one; keys that end a flushing wait must come after
// the flush, so they are labelled one read later.
enum class Phase { betweenReads, inRead, inFlushingWait };

Buffer buffer;
long reads = 0;
Phase phase = Phase::betweenReads;
std::function<void(long, Keystroke)> observer;
bool waiting = false;  // the read in progress waits for its key

Keystroke take() {
    const Keystroke k = buffer.slot[buffer.head];
    buffer.head = (buffer.head + 1) % kKeyboardBufferSize;
    --buffer.count;
    return k;
}

long beginRead() {
    ++reads;
    phase = Phase::inRead;
    host().beforeRead(reads);
    return reads;
}

void awaitOne(long read) {
    while (buffer.count == 0) host().awaitKeystroke(read);
}

}  // namespace

bool pushKeystroke(Keystroke k) {
    if (buffer.count == kKeyboardBufferSize) return false;
    buffer.slot[(buffer.head + buffer.count) % kKeyboardBufferSize] = k;
    ++buffer.count;
    if (observer) {
        // Only a read under way takes the key itself; otherwise the next one does.
        const long label = phase == Phase::inRead ? reads : reads + 1;
        observer(label, k);
    }
    return true;
}

int waitingKeystrokes() { return buffer.count; }
long readsStarted() { return reads; }
bool readWaits() { return waiting; }

void resetKeyboard() {
    buffer = Buffer{};
    reads = 0;
    waiting = false;
    phase = Phase::betweenReads;
}

KeyboardSnapshot keyboardSnapshot() {
    KeyboardSnapshot s{};
    std::copy(std::begin(buffer.slot), std::end(buffer.slot), s.slot);
    s.head = buffer.head;
    s.count = buffer.count;
    s.reads = reads;
    s.phase = static_cast<int>(phase);
    s.waiting = waiting;
    return s;
}

void restoreKeyboard(const KeyboardSnapshot& s) {
    std::copy(std::begin(s.slot), std::end(s.slot), buffer.slot);
    buffer.head = s.head;
    buffer.count = s.count;
    reads = s.reads;
    phase = static_cast<Phase>(s.phase);
    waiting = s.waiting;
}

void setKeystrokeObserver(std::function<void(long, Keystroke)> o) { observer = std::move(o); }

Keystroke pollKey() {
    waiting = false;
    beginRead();
    const Keystroke k = buffer.count ? take() : Keystroke{};
    phase = Phase::betweenReads;
    return k;
}

Keystroke waitKey() {
    waiting = true;
    const long read = beginRead();
    awaitOne(read);
    const Keystroke k = take();
    phase = Phase::betweenReads;
    return k;
}

void flushAndWaitKey() {
    waiting = true;
    const long read = beginRead();
    buffer.count = 0;
    phase = Phase::inFlushingWait;
    awaitOne(read);
    take();
    phase = Phase::betweenReads;
}
