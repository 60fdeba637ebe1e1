// The real-time loop that the window and the page share, on a fake clock:
// what it sleeps to, what it shows before the game goes on, what time it
// does not make up, and when it rings the frame alarm.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/common/real_time_host.h"
#include "services/clock_state.h"
#include "services/graphics.h"
#include "services/keyboard_state.h"
#include "support/keys.h"

namespace {

constexpr int64_t kFrame = 16'667;

// A host whose real time moves only when it sleeps (to the time it asks
// for), with a picture that waits for its frame, a freeze it can be given,
// and a key that arrives at a given real time.
class FakeHost : public RealTimeHost {
public:
    explicit FakeHost(Pacing pacing = {}) : RealTimeHost(pacing, kFrame) {}

    int64_t clock = 1'000'000;
    std::vector<int64_t> sleeps;   // the real times slept to
    std::vector<int64_t> shownAt;  // the real times pictures went up
    bool drawn = false;            // a picture waits to be shown
    int64_t nextPicture = 0;       // real time the next may go up
    int64_t freezeFor = 0;         // the next look at the game finds it frozen this long
    int64_t keyAt = kNever;        // real time a keystroke arrives

    bool displayAvailable() override { return true; }
    void modeChanged(int16_t) override {
        startShowing();
        armFrameAlarm();
    }
    using RealTimeHost::armFrameAlarm;

private:
    int64_t now() override { return clock; }
    void catchUp(int64_t at) override {
        if (at >= keyAt) {
            pushKeystroke(charKey('y'));
            keyAt = kNever;
        }
        if (drawn && at >= nextPicture) {
            drawn = false;
            shownAt.push_back(at);
            nextPicture = at + kFrame;
        }
    }
    int64_t nextDueAt() override { return keyAt; }
    bool pictureWaiting() const override { return drawn; }
    int64_t nextPictureAt() override { return nextPicture; }
    int64_t sleepUntil(int64_t wakeAt) override {
        sleeps.push_back(wakeAt);
        if (wakeAt != kNever && wakeAt > clock) clock = wakeAt;
        return 0;
    }
    int64_t holdWhileFrozen() override {
        const int64_t stood = freezeFor;
        clock += stood;
        freezeFor = 0;
        return stood;
    }
};

class RealTimeLoop : public ::testing::Test {
protected:
    void SetUp() override {
        resetClock();
        resetKeyboard();
        installHost(host);
        host.modeChanged(kGraphicsMode);
    }
    // The game pauses: virtual time moves on and the host keeps real time in step.
    void pause(int64_t micros) {
        advanceVirtualTime(micros);
        host.waitUntil(virtualMicros());
    }
    FakeHost host;
    const int64_t start = host.clock;
};

TEST_F(RealTimeLoop, APauseSleepsToItsDeadlineAndAShortOneDoesNotSleep) {
    pause(40'000);
    EXPECT_EQ(host.clock, start + 40'000);
    EXPECT_EQ(host.sleeps.size(), 1u);
    pause(Pacer::kSlackMicros / 2);  // within the slack: on at once
    EXPECT_EQ(host.sleeps.size(), 1u);
    pause(40'000);  // the short pause is made up by the next deadline
    EXPECT_EQ(host.clock, start + 80'000 + Pacer::kSlackMicros / 2);
}

TEST_F(RealTimeLoop, TimeFrozenIsNotMadeUp) {
    host.freezeFor = 500'000;
    pause(40'000);
    EXPECT_EQ(host.clock, start + 500'000 + 40'000);
    pause(40'000);
    EXPECT_EQ(host.clock, start + 500'000 + 80'000);
}

TEST_F(RealTimeLoop, AReadThatMustWaitShowsItsPictureBeforeItTakesTheKey) {
    host.drawn = true;
    host.nextPicture = start + 10'000;
    pushKeystroke(charKey('n'));  // already there: only the picture is waited for
    host.awaitKeystroke(1);
    ASSERT_EQ(host.shownAt, std::vector<int64_t>{start + 10'000});
    EXPECT_EQ(host.clock, start + 10'000);
}

TEST_F(RealTimeLoop, TheTimeStoodWaitingForAKeyIsNotMadeUp) {
    host.keyAt = start + 2'000'000;
    host.awaitKeystroke(1);
    EXPECT_EQ(waitingKeystrokes(), 1);
    EXPECT_EQ(host.clock, start + 2'000'000);
    pause(40'000);  // 40 ms after the key, not two seconds before it
    EXPECT_EQ(host.clock, start + 2'040'000);
}

TEST_F(RealTimeLoop, AReplayStandsAtAWaitAsLongAsRecordedAndAFreezeDoesNotCount) {
    host.freezeFor = 300'000;
    host.holdWait(1, 1'000'000);
    EXPECT_EQ(host.clock, start + 1'300'000);
    pause(40'000);
    EXPECT_EQ(host.clock, start + 1'340'000);
}

TEST_F(RealTimeLoop, TheFrameAlarmRingsAtTheNextPictureButNotInsideAShortBurst) {
    // The next picture may go up at once, but drawing since the game last
    // stood still is shown only once it has lasted a frame.
    host.nextPicture = start;
    host.armFrameAlarm();
    EXPECT_EQ(clockSnapshot().alarmNanos, kFrame * 1000);
    // Later on, the picture's own time is the later one.
    host.nextPicture = start + 3 * kFrame;
    host.armFrameAlarm();
    EXPECT_EQ(clockSnapshot().alarmNanos, 3 * kFrame * 1000);
}

TEST(RealTimeLoopOfAPage, TheAlarmAlsoRingsASleepsWorthAheadAndAFrameOn) {
    resetClock();
    resetKeyboard();
    FakeHost page({.slackMicros = 25'000, .alarmAtEverySleep = true});
    installHost(page);
    page.nextPicture = RealTimeHost::kNever;
    page.modeChanged(kGraphicsMode);
    // A frame on is nearer than a sleep's worth ahead of real time.
    EXPECT_EQ(clockSnapshot().alarmNanos, kFrame * 1000);
    FakeHost flatOut({.alarmAtEverySleep = true, .flatOut = true});
    installHost(flatOut);
    advanceVirtualTime(1'000'000);
    flatOut.waitUntil(virtualMicros());
    EXPECT_TRUE(flatOut.sleeps.empty()) << "flat out, nothing sleeps";
    EXPECT_EQ(clockSnapshot().alarmNanos, (1'000'000 + kFrame) * 1000);
}

}  // namespace
