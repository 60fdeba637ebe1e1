// Real time kept in step with the game's time, on a fake clock: the window
// host sleeps to each deadline the way `paceTo` does here.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/common/pacer.h"

namespace {

// A clock whose sleeps end on the next multiple of `grain` microseconds and
// then `late` more: a coarse OS timer, a busy machine.
struct FakeClock {
    int64_t now = 1'000'000;
    int64_t grain = 1;
    int64_t late = 0;
    int sleeps = 0;
    void sleepUntil(int64_t t) {
        if (t > now) now = (t + grain - 1) / grain * grain;
        now += late;
        ++sleeps;
    }
};

// What the host does before the game goes on at virtual time v.
void paceTo(Pacer& pacer, FakeClock& clock, int64_t v) {
    const int64_t due = pacer.dueAt(v, clock.now);
    if (Pacer::worthSleeping(due, clock.now)) clock.sleepUntil(due);
}

// A tick of play: four pauses of 10 ms, a little drawing between them.
constexpr int64_t kTickMicros = 42'700;

struct CoarseTimer {
    const char* name;
    int64_t grain, late;
};

void PrintTo(const CoarseTimer& t, std::ostream* out) { *out << t.name; }

class PacerTimerTest : public ::testing::TestWithParam<CoarseTimer> {};

TEST_P(PacerTimerTest, TicksKeepTheirLengthOnAverageWhateverTheTimer) {
    Pacer pacer;
    FakeClock clock{.grain = GetParam().grain, .late = GetParam().late};
    constexpr int kTicks = 2000;
    pacer.startAt(0, clock.now);
    const int64_t start = clock.now;
    for (int t = 1; t <= kTicks; ++t)
        for (int pause = 1; pause <= 4; ++pause)
            paceTo(pacer, clock, int64_t(t - 1) * kTickMicros + pause * kTickMicros / 4);
    const double mean = double(clock.now - start) / kTicks;
    EXPECT_NEAR(mean, kTickMicros, kTickMicros * 0.005);
    // Late wakes do not add up: the run ends within one late wake of its time.
    EXPECT_LE(clock.now - start - kTicks * kTickMicros, GetParam().grain + GetParam().late);
}

INSTANTIATE_TEST_SUITE_P(Timers, PacerTimerTest,
                         ::testing::Values(CoarseTimer{"exact", 1, 0}, CoarseTimer{"millisecond", 1000, 0},
                                           CoarseTimer{"tenMilliseconds", 10'000, 0},
                                           CoarseTimer{"alwaysThreeMillisecondsLate", 1, 3'000},
                                           CoarseTimer{"coarseAndLate", 4'000, 1'500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pacer, OneLateWakeIsMadeUpByTheDeadlinesAfterIt) {
    Pacer pacer;
    FakeClock clock;
    pacer.startAt(0, clock.now);
    const int64_t start = clock.now;
    paceTo(pacer, clock, 20'000);
    clock.now += 50'000;  // the machine was busy for 50 ms
    std::vector<int64_t> wakes;
    for (int64_t v = 40'000; v <= 160'000; v += 20'000) {
        paceTo(pacer, clock, v);
        wakes.push_back(clock.now - start);
    }
    // Deadlines 40 and 60 ms had passed by 70 ms, and 80 ms is within the
    // slack: no sleep; from 100 ms on, on time.
    EXPECT_EQ(wakes, (std::vector<int64_t>{70'000, 70'000, 70'000, 100'000, 120'000, 140'000, 160'000}));
}

TEST(Pacer, AGameFarBehindPicksUpFromNowInsteadOfRacing) {
    Pacer pacer;
    FakeClock clock;
    pacer.startAt(0, clock.now);
    paceTo(pacer, clock, 40'000);
    clock.now += 2'000'000;  // suspended for two seconds
    const int64_t resumed = clock.now;
    paceTo(pacer, clock, 80'000);
    EXPECT_EQ(clock.now, resumed) << "the tick that was due goes at once";
    paceTo(pacer, clock, 120'000);
    EXPECT_EQ(clock.now, resumed + 40'000) << "and the next one a tick later, not at once";
}

TEST(Pacer, TimeStandingStillIsNotMadeUp) {
    Pacer pacer;
    FakeClock clock;
    pacer.startAt(0, clock.now);
    paceTo(pacer, clock, 40'000);
    const int64_t wait = 5'000'000;  // five seconds at a prompt
    clock.now += wait;
    pacer.standStill(wait);
    const int64_t before = clock.now;
    paceTo(pacer, clock, 80'000);
    EXPECT_EQ(clock.now, before + 40'000);
}

TEST(Pacer, StepsShorterThanTheSlackShareOneSleep) {
    // The title's glow: a cell of 0.67 ms and a deadline for each.
    Pacer pacer;
    FakeClock clock;
    pacer.startAt(0, clock.now);
    const int64_t start = clock.now;
    constexpr int kCells = 3000;
    for (int c = 1; c <= kCells; ++c) paceTo(pacer, clock, c * 670);
    EXPECT_LE(clock.sleeps, kCells * 670 / Pacer::kSlackMicros + 1);
    EXPECT_GE(clock.sleeps, kCells * 670 / (Pacer::kSlackMicros + 670) - 1);
    EXPECT_NEAR(double(clock.now - start), kCells * 670.0, Pacer::kSlackMicros);
}

TEST(Pacer, ItsFirstDeadlineAnchorsTheGamesTime) {
    Pacer pacer;
    EXPECT_FALSE(pacer.started());
    EXPECT_EQ(pacer.dueAt(500'000, 7'000'000), 7'000'000);
    EXPECT_EQ(pacer.dueAt(540'000, 7'000'000), 7'040'000);
    EXPECT_EQ(pacer.virtualAt(7'100'000), 600'000);
}

}  // namespace
