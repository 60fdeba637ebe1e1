// The keyboard buffer, the clock and the random numbers.
#include <vector>

#include "services/clock.h"
#include "services/clock_state.h"
#include "services/keyboard.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"
#include "services/random.h"
#include "services/random_state.h"
#include "support/game_fixture.h"
#include "support/keys.h"

namespace {

class ServicesTest : public GameTest {};

// The third poll finds the buffer empty: it returns zeros at once instead of waiting, yet still
// counts as a read, hence 3.
TEST_F(ServicesTest, PollTakesTheFirstOfTwoWaitingKeys) {
    pushKeystroke(charKey('y'));
    pushKeystroke(kLeftKey);
    const Keystroke first = pollKey();
    EXPECT_EQ(first.charCode, 'y');
    EXPECT_EQ(first.scanCode, 0);
    EXPECT_EQ(waitingKeystrokes(), 1);
    const Keystroke second = pollKey();
    EXPECT_EQ(second.charCode, 0);
    EXPECT_EQ(second.scanCode, kScanLeft);
    const Keystroke none = pollKey();
    EXPECT_EQ(none.charCode, 0);
    EXPECT_EQ(none.scanCode, 0);
    EXPECT_EQ(readsStarted(), 3);
}

// A full buffer refuses the sixteenth key and keeps the fifteen it holds, which come out in the
// order they went in.
TEST_F(ServicesTest, TheBufferHoldsFifteenKeystrokes) {
    for (int i = 0; i < kKeyboardBufferSize; ++i) EXPECT_TRUE(pushKeystroke(charKey(char('a' + i))));
    EXPECT_FALSE(pushKeystroke(charKey('z')));
    for (int i = 0; i < kKeyboardBufferSize; ++i) EXPECT_EQ(waitKey().charCode, 'a' + i);
    EXPECT_EQ(waitingKeystrokes(), 0);
}

// The host answers the wait by pushing n, since the flush has left the buffer empty. Flush and
// wait together count as one read.
TEST_F(ServicesTest, FlushDropsWaitingKeysAndTakesOneMore) {
    struct FeedingHost : HeadlessHost {
        void awaitKeystroke(long) override { pushKeystroke(charKey('n')); }
    } feeding;
    startPlatform(feeding);
    pushKeystroke(charKey('a'));
    pushKeystroke(charKey('b'));
    flushAndWaitKey();  // drops a and b, waits, drops n
    EXPECT_EQ(waitingKeystrokes(), 0);
    EXPECT_EQ(readsStarted(), 1);
}

// The fixture's host has no key to give, so the wait ends by throwing ProcessEnd with status 0
// rather than hanging.
TEST_F(ServicesTest, AWaitNobodyCanAnswerEndsTheHeadlessRun) {
    try {
        waitKey();
        FAIL() << "waitKey returned without a key";
    } catch (const ProcessEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
}

// A key pushed between reads gets the number of the next read: a gets 1. The second poll is read 2
// and gets nothing. The key that ends a plain wait gets that read's own number, 3. The one ending
// read 4's wait gets 5, because fed before read 4 it would be dropped by the flush on replay.
TEST_F(ServicesTest, KeystrokesAreLabelledWithTheReadTheyMustPrecede) {
    std::vector<long> labels;
    setKeystrokeObserver([&](long read, Keystroke) { labels.push_back(read); });
    struct FeedingHost : HeadlessHost {
        void awaitKeystroke(long) override { pushKeystroke(charKey('x')); }
    } feeding;
    startPlatform(feeding);
    pushKeystroke(charKey('a'));  // between reads: before read 1
    pollKey();
    pollKey();
    waitKey();          // read 3 waits: the key it gets belongs before read 3
    flushAndWaitKey();  // read 4: the key ending its wait must come after the flush
    // The observer holds a reference to the local labels, so it must be removed before they go out
    // of scope.
    setKeystrokeObserver(nullptr);
    EXPECT_EQ(labels, (std::vector<long>{1, 3, 5}));
}

TEST_F(ServicesTest, PausesAdvanceVirtualTime) {
    delayMs(10);
    delayMs(1000);
    EXPECT_EQ(virtualMicros(), 1'010'000);
}

TEST_F(ServicesTest, TheGeneratorStartsAt346And130And10982) {
    EXPECT_EQ(randomNumber(), 346);
    EXPECT_EQ(randomNumber(), 130);
    EXPECT_EQ(randomNumber(), 10982);
    EXPECT_EQ(randomNumbersDrawn(), 3);
    for (int i = 0; i < 10000; ++i) {
        const int r = randomNumber();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    // After 10,003 draws a reset brings the sequence back to its first number.
    resetRandom();
    EXPECT_EQ(randomNumber(), 346);
}

}  // namespace
