// The table of controls: what a pad's buttons, its stick and the page's
// touch buttons put into the keyboard buffer, by what the game asks for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/common/controls.h"
#include "hosts/headless/headless_host.h"
#include "programs/session/input_script.h"
#include "programs/session/key_names.h"
#include "programs/session/script_feed.h"
#include "services/controls_state.h"
#include "services/process_end.h"
#include "state/game_state.h"
#include "support/run_end.h"

namespace {

// Keystrokes written as the input scripts name them.
std::string nameOf(Keystroke k) { return scriptNameOf(k).value_or("?"); }

// Presses pad buttons, leans the stick and looks up touch commands, then compares the keystrokes
// that come out, written by their script names. What a press means depends on the context last
// given to tellControls, which is shared state, so a test sets it before pressing. Button events
// pass from the PadFeed to the ControlFeed, whose callbacks record keystrokes and pauses here.
// Time moves only when a test passes a later one, and holds and repeats take effect when due is
// called. The last test plays a recorded game and checks the contexts the game itself sets.
struct Pad {
    std::vector<std::string> given;
    int pauses = 0;
    bool paused = false;
    // The callbacks take a keystroke, begin a pause, and end one: the last returns whether a pause
    // was on and clears it in the same move. They capture this, so a Pad must not be copied or
    // moved.
    ControlFeed feed{{[this](Keystroke k) { given.push_back(nameOf(k)); }, [this] { ++pauses, paused = true; },
                      [this] { return std::exchange(paused, false); }}};
    // Built from feed, so it has to be declared after it; members are initialised in the order
    // they are declared.
    PadFeed pad{feed};
    // In microseconds. It stands still unless a test changes it, so the two halves of a tap happen
    // at the same moment.
    int64_t now = 1'000'000;

    void down(PadButton b) { pad.button(0, b, true, now); }
    void up(PadButton b) { pad.button(0, b, false, now); }
    void tap(PadButton b) {
        down(b);
        up(b);
    }
    // Also empties the list, so each check sees only the keys given since the one before.
    std::string taken() {
        std::string all;
        for (const std::string& k : given) all += (all.empty() ? "" : " ") + k;
        given.clear();
        return all;
    }
};

ControlsContext riding(int floor) { return {Asked::riding, static_cast<int8_t>(floor)}; }

class ControlsTest : public testing::Test {
protected:
    // The context outlives the test, so it is set back to the default to keep it out of the next
    // one.
    void TearDown() override { tellControls({}); }
};

TEST_F(ControlsTest, EachButtonGivesTheKeyOfWhatTheGameAsksFor) {
    // Riding at floor 3, up and down give the floors beside it, 4 and 2, while north, east and
    // west give 7, 4 and 1 from wherever the car is. Up at floor 7 and down at floor 1 have no
    // floor to give, so they give nothing.
    const struct {
        ControlsContext context;
        PadButton button;
        std::string keys;
    } cases[] = {
        {{Asked::anyKey}, PadButton::south, "SPACE"},
        {{Asked::anyKey}, PadButton::east, "SPACE"},
        {{Asked::anyKey}, PadButton::west, "SPACE"},
        {{Asked::anyKey}, PadButton::start, "SPACE"},
        {{Asked::anyKey}, PadButton::north, "!"},
        {{Asked::anyKey}, PadButton::left, "LEFT"},
        {{Asked::anyKey}, PadButton::back, ""},
        {{Asked::play}, PadButton::up, "UP"},
        {{Asked::play}, PadButton::down, "DOWN"},
        {{Asked::play}, PadButton::left, "LEFT"},
        {{Asked::play}, PadButton::right, "RIGHT"},
        {{Asked::play}, PadButton::south, ""},
        {{Asked::play}, PadButton::north, ""},
        {riding(3), PadButton::up, "4"},
        {riding(3), PadButton::down, "2"},
        {riding(7), PadButton::up, ""},
        {riding(1), PadButton::down, ""},
        {riding(3), PadButton::left, "LEFT"},
        {riding(3), PadButton::right, "RIGHT"},
        {riding(3), PadButton::north, "7"},
        {riding(3), PadButton::east, "4"},
        {riding(3), PadButton::west, "1"},
        {riding(3), PadButton::south, ""},
        {{Asked::answer}, PadButton::south, "y"},
        {{Asked::answer}, PadButton::east, "n"},
        {{Asked::answer}, PadButton::north, "!"},
        {{Asked::answer}, PadButton::west, ""},
        {{Asked::answer}, PadButton::back, ""},
    };
    for (const auto& c : cases) {
        tellControls(c.context);
        // A new Pad for each case, so that a press of back cannot count as the first of two in a
        // later one.
        Pad pad;
        // Both halves are needed: a floor button gives its digit only when it is let go.
        pad.tap(c.button);
        EXPECT_EQ(pad.taken(), c.keys) << "asked " << int(c.context.asked) << ", car at " << int(c.context.carFloor)
                                       << ", button " << int(c.button);
    }
}

// A floor is one press away or two: the floors beside the car's, the top,
// middle and bottom floors at once; the rest with a floor button held and
// up or down.
TEST_F(ControlsTest, EveryFloorIsOneOrTwoPressesFromEveryFloor) {
    const PadButton buttons[] = {PadButton::south, PadButton::east, PadButton::west, PadButton::north,
                                 PadButton::up,    PadButton::down, PadButton::left, PadButton::right};
    for (int car = 1; car <= 7; ++car) {
        for (int wanted = 1; wanted <= 7; ++wanted) {
            tellControls(riding(car));
            const std::string digit(1, static_cast<char>('0' + wanted));
            bool found = false;
            for (PadButton b : buttons) {
                Pad pad;
                pad.tap(b);
                // The digit must be all that came out, so a combination that also sends another
                // key does not count.
                found = found || pad.taken() == digit;
            }
            // The three floor buttons and one step cover the rest: west and up give 2, east and
            // down 3, east and up 5, north and down 6.
            for (PadButton held : buttons)
                for (PadButton b : buttons) {
                    if (b == held) continue;
                    Pad pad;
                    pad.down(held);
                    pad.tap(b);
                    pad.up(held);
                    found = found || pad.taken() == digit;
                }
            EXPECT_TRUE(found) << "floor " << wanted << " from a car at " << car;
        }
    }
}

TEST_F(ControlsTest, AFloorButtonHeldIsMovedByUpAndDownAndGivenWhenLetGo) {
    tellControls(riding(2));
    Pad pad;
    pad.down(PadButton::north);
    pad.tap(PadButton::down);
    // North starts the choice at 7, and two presses of down take it to 5.
    pad.tap(PadButton::down);
    EXPECT_EQ(pad.taken(), "") << "nothing before the button is let go";
    pad.up(PadButton::north);
    EXPECT_EQ(pad.taken(), "5");
    pad.down(PadButton::west);
    pad.tap(PadButton::down);  // no floor below the bottom one
    pad.up(PadButton::west);
    EXPECT_EQ(pad.taken(), "1");
    // Out of the car before the button was let go: the choice lapses.
    pad.down(PadButton::east);
    // The context changes between press and release, and the release is judged by the new one.
    tellControls({Asked::play});
    pad.up(PadButton::east);
    EXPECT_EQ(pad.taken(), "");
}

TEST_F(ControlsTest, GivingUpTakesASecondPressOrAHold) {
    tellControls({Asked::play});
    Pad pad;
    pad.tap(PadButton::back);
    EXPECT_EQ(pad.taken(), "") << "one press is a slip";
    EXPECT_TRUE(pad.feed.givingUp(pad.now));
    // Exactly the full interval later still counts as in time; the next part adds one microsecond
    // and is too late.
    pad.now += ControlFeed::kSecondPressMicros;
    pad.tap(PadButton::back);
    EXPECT_EQ(pad.taken(), "ESC") << "the second press in time";
    EXPECT_FALSE(pad.feed.givingUp(pad.now));

    pad.tap(PadButton::back);
    pad.now += ControlFeed::kSecondPressMicros + 1;
    EXPECT_FALSE(pad.feed.givingUp(pad.now));
    pad.tap(PadButton::back);
    EXPECT_EQ(pad.taken(), "") << "a second press too late is a first one again";

    // The late press above counted as a first one, so time has to pass it by, or the hold below
    // would begin as a second press and give ESC at once.
    pad.now += ControlFeed::kSecondPressMicros + 1;
    pad.down(PadButton::back);
    EXPECT_EQ(pad.feed.nextDueAt(), pad.now + ControlFeed::kHoldMicros);
    // One microsecond short of the hold gives nothing; the due after it, at the exact time, gives
    // ESC.
    pad.feed.due(pad.now + ControlFeed::kHoldMicros - 1);
    EXPECT_EQ(pad.taken(), "");
    pad.feed.due(pad.now + ControlFeed::kHoldMicros);
    EXPECT_EQ(pad.taken(), "ESC") << "held for a second";
    // A much later due while the button is still down must not give a second ESC.
    pad.feed.due(pad.now + 10 * ControlFeed::kHoldMicros);
    pad.up(PadButton::back);
    EXPECT_EQ(pad.taken(), "") << "one ESC for one hold";

    pad.now += 10 * ControlFeed::kHoldMicros;
    pad.down(PadButton::back);
    pad.up(PadButton::back);
    // The time at which the hold would have been complete, had the release not cancelled it.
    pad.feed.due(pad.now + ControlFeed::kHoldMicros);
    EXPECT_EQ(pad.taken(), "") << "let go before the second";
}

TEST_F(ControlsTest, AHeldDirectionRepeatsAsAHeldKeyDoes) {
    tellControls({Asked::play});
    Pad pad;
    const int64_t start = pad.now;
    pad.down(PadButton::left);
    EXPECT_EQ(pad.feed.nextDueAt(), start + kTypematicDelayMicros);
    // One key at the press, one when the delay is over and one for each of the two periods after
    // it make four.
    pad.feed.due(start + kTypematicDelayMicros + 2 * kTypematicPeriodMicros);
    EXPECT_EQ(pad.taken(), "LEFT LEFT LEFT LEFT");
    // A second control pressed takes the repeat over; letting go of the
    // first then stops nothing.
    pad.pad.stick(0, 0.0, -0.9, pad.now);
    pad.up(PadButton::left);
    pad.feed.due(start + 10 * kTypematicDelayMicros);
    // The first UP is the press and the second a repeat, so letting go of left did not stop it.
    // How many more follow does not matter here.
    EXPECT_EQ(pad.taken().substr(0, 5), "UP UP");
    // Back at the centre the stick lets go of up, and nothing is left to fall due.
    pad.pad.stick(0, 0.0, 0.0, pad.now);
    EXPECT_EQ(pad.feed.nextDueAt(), Typematic::kNoRepeat);
}

TEST_F(ControlsTest, TheStickPressesTheDirectionItLeansPastItsDeadZone) {
    const std::optional<PadButton> none;
    // A lean of 0.45 presses nothing from rest, yet 0.35 keeps right held, so a stick resting near
    // the edge does not flicker. The held direction also wins a near tie, 0.6 against 0.62, but
    // gives way at 0.2 against 0.9. Positive y is down.
    const struct {
        double x, y;
        std::optional<PadButton> held, pressed;
    } cases[] = {
        {0.0, 0.0, none, none},
        {0.45, 0.0, none, none},  // in the dead zone
        {0.55, 0.0, none, PadButton::right},
        {-0.55, 0.2, none, PadButton::left},
        {0.1, -0.7, none, PadButton::up},
        {0.0, 0.9, none, PadButton::down},
        {0.35, 0.0, PadButton::right, PadButton::right},  // held down to a third
        {0.25, 0.0, PadButton::right, none},
        {0.6, 0.62, PadButton::right, PadButton::right},  // a diagonal does not chatter
        {0.2, 0.9, PadButton::right, PadButton::down},
    };
    for (const auto& c : cases) EXPECT_EQ(stickDirection(c.x, c.y, c.held), c.pressed) << c.x << ", " << c.y;
}

TEST_F(ControlsTest, StartPausesAndTheNextPressOnlyEndsThePause) {
    tellControls({Asked::play});
    Pad pad;
    pad.tap(PadButton::start);
    EXPECT_EQ(pad.pauses, 1);
    // The pause callback reports that a pause was on and ends it, so this press is used up and
    // only the next one reaches the game.
    pad.tap(PadButton::up);
    EXPECT_EQ(pad.taken(), "") << "the press that ends the pause";
    pad.tap(PadButton::up);
    EXPECT_EQ(pad.taken(), "UP");
}

TEST_F(ControlsTest, AnUnpluggedPadLetsGoOfWhatItHeld) {
    tellControls({Asked::play});
    Pad pad;
    pad.down(PadButton::right);
    // Counts as letting go. Otherwise the due below, ten delays later, would add repeats to the
    // one RIGHT from the press.
    pad.pad.unplugged(0);
    pad.feed.due(pad.now + 10 * kTypematicDelayMicros);
    EXPECT_EQ(pad.taken(), "RIGHT");
}

TEST_F(ControlsTest, TheTouchCommandsAreTheirKeys) {
    // The last case reaches floor 4 as floor1 + 3, so the floor commands must keep consecutive
    // values in the enum.
    const struct {
        Command command;
        std::string keys;
    } cases[] = {
        {Command::up, "UP"},
        {Command::left, "LEFT"},
        {Command::anyKey, "SPACE"},
        {Command::yes, "y"},
        {Command::no, "n"},
        {Command::credits, "!"},
        {Command::floor1, "1"},
        {Command::floor7, "7"},
        {static_cast<Command>(static_cast<int>(Command::floor1) + 3), "4"},
    };
    for (const auto& c : cases) {
        // An assertion that stops the test, because the next line dereferences the optional.
        ASSERT_TRUE(keystrokeOf(c.command));
        EXPECT_EQ(nameOf(*keystrokeOf(c.command)), c.keys);
    }
    EXPECT_FALSE(keystrokeOf(Command::pause));
    // The floor above depends on where the car is, so the command alone has no fixed key.
    EXPECT_FALSE(keystrokeOf(Command::floorAbove));
}

// The game tells the controls what it asks for as it goes: the recorded
// won game, with what the controls heard at a few of its reads.
TEST_F(ControlsTest, TheGameTellsTheControlsWhatItAsksFor) {
    const InputScript won = loadInputScript(std::string(KELVORA_TEST_DATA) + "/won_game.keys");
    struct Heard : HeadlessHost {
        explicit Heard(const InputScript& script) : feed(script.lines) {}
        ScriptFeed feed;
        std::vector<std::pair<long, ControlsContext>> heard;
        void beforeRead(long read) override {
            // Noted before this read's keys are fed, so it is what the game had said by the time
            // it asked. A true result from the feed then ends the run with status 0.
            heard.emplace_back(read, controlsContext());
            if (feed.feedUpTo(read)) throw ProcessEnd{0};
        }
        void awaitKeystroke(long) override {
            // With no script line left the wait could never be met, so the run ends here instead.
            if (!feed.feedNext()) throw ProcessEnd{0};
        }
        // Returns at once, so the recorded game plays without waiting in real time.
        void waitUntil(int64_t) override {}
    } host(won);
    // The whole game runs first; the checks below only look through what was noted.
    ASSERT_EQ(playWholeRun(host), 0);
    const auto at = [&](long read) {
        for (const auto& [r, context] : host.heard)
            if (r == read) return context;
        // A read that was never reached fails by number and gives a default context, so the
        // remaining cases are still checked.
        ADD_FAILURE() << "no read " << read;
        return ControlsContext{};
    };
    // carFloor is 0 whenever the game is not asking for a floor; on the ride it falls from 5
    // through 3 to 1.
    const struct {
        long read;
        Asked asked;
        int carFloor;
    } cases[] = {
        {1, Asked::anyKey, 0},                               // the title
        {2, Asked::anyKey, 0},                               // the instructions
        {100, Asked::play, 0},                               // walking
        {394, Asked::riding, 5},                             // the first ride, at floor 5 ...
        {500, Asked::riding, 3},                             // ... on the way down
        {881, Asked::riding, 1},  {4053, Asked::answer, 0},  // the win's cheer
        {4054, Asked::anyKey, 0},                            // the farewell
    };
    for (const auto& c : cases) {
        const ControlsContext heard = at(c.read);
        EXPECT_EQ(heard.asked, c.asked) << "read " << c.read;
        EXPECT_EQ(heard.carFloor, c.carFloor) << "read " << c.read;
    }
}

}  // namespace
