// The game plays as it always has: the recorded won game and a few random
// runs give the same trace, the same random numbers and the same screens as
// when these hashes were taken. A change to how the code is arranged must
// leave every one of them as it is; a change to what the game does shows
// here first.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "programs/session/input_script.h"
#include "programs/session/run_digest.h"
#include "programs/session/script_feed.h"
#include "programs/session/trace.h"
#include "services/process_end.h"
#include "services/random_state.h"
#include "support/monkey_host.h"
#include "support/run_end.h"

namespace {

using Hash = Fnv1a;

// What a run shows: every field of the state at the end of every tick (the
// trace line) with the count of random numbers drawn so far, and the screen
// before every 50th read and at every read that waits for a key (the
// instructions, the prompts, the farewell). Virtual time plays no part: it
// only paces a window.
struct RunHashes {
    long ticks = 0, reads = 0;
    Hash trace, screens;

    void tickEnded(int gameNumber, int tickNumber) {
        ++ticks;
        trace.add(traceLine(gameNumber, tickNumber, readsStarted(), game));
        trace.add(randomNumbersDrawn());
    }
    void beforeRead(long read) {
        reads = read;
        if (read % 50 == 0) addScreen();
    }
    void awaitKeystroke() { addScreen(); }
    void addScreen() { screens.add(softwareScreen().pixel, sizeof softwareScreen().pixel); }
};

// Replays an input script as a headless run does; the script outlives it.
struct ScriptedHost : HeadlessHost {
    explicit ScriptedHost(const InputScript& script) : feed(script.lines) {}
    ScriptFeed feed;
    RunHashes seen;
    void beforeRead(long read) override {
        seen.beforeRead(read);
        if (feed.feedUpTo(read)) throw ProcessEnd{0};
    }
    void awaitKeystroke(long) override {
        seen.awaitKeystroke();
        if (!feed.feedNext()) throw ProcessEnd{0};
    }
    void waitUntil(int64_t) override {}
    void tickEnded(int gameNumber, int tickNumber) override { seen.tickEnded(gameNumber, tickNumber); }
};

struct HashedRandomPlayer : MonkeyHost {
    using MonkeyHost::MonkeyHost;
    RunHashes seen;
    void beforeRead(long read) override {
        seen.beforeRead(read);
        MonkeyHost::beforeRead(read);
    }
    void awaitKeystroke(long read) override {
        seen.awaitKeystroke();
        MonkeyHost::awaitKeystroke(read);
    }
    void tickEnded(int gameNumber, int tickNumber) override {
        MonkeyHost::tickEnded(gameNumber, tickNumber);
        seen.tickEnded(gameNumber, tickNumber);
    }
};

struct Pinned {
    long ticks, reads;
    uint64_t trace, screens;
};

void expectPinned(const RunHashes& seen, const Pinned& pinned, const std::string& run) {
    EXPECT_EQ(seen.ticks, pinned.ticks) << run;
    EXPECT_EQ(seen.reads, pinned.reads) << run;
    EXPECT_EQ(seen.trace.value, pinned.trace) << run << ": the trace or the random numbers differ";
    EXPECT_EQ(seen.screens.value, pinned.screens) << run << ": a screen differs";
}

TEST(SameGame, TheRecordedWonGamePlaysAsItAlwaysHas) {
    const InputScript won = loadInputScript(std::string(KELVORA_TEST_DATA) + "/won_game.keys");
    ScriptedHost replay(won);
    EXPECT_EQ(playWholeRun(replay), 0);
    expectPinned(replay.seen, {4049, 4054, 0x6a8de8b5fd9c7796, 0x0329dc4b019f1d89}, "the won game");
}

TEST(SameGame, SeededRandomRunsPlayAsTheyAlwaysHave) {
    struct Run {
        unsigned seed;
        int games;
        Pinned pinned;
    };
    const Run runs[] = {
        {11, 40, {18126, 18252, 0xbacc3fadbc2f0363, 0x8515a27edeef5bed}},
        {12, 40, {18117, 18218, 0xde65379f21473439, 0xccdc5361938d9081}},
        {13, 40, {17603, 17705, 0x6a65d7dfc901ff84, 0x1237115d3ed9defd}},
    };
    for (const Run& r : runs) {
        HashedRandomPlayer player(r.seed, r.games);
        EXPECT_EQ(playWholeRun(player), 0);
        EXPECT_GE(player.games, r.games);
        expectPinned(player.seen, r.pinned, "seed " + std::to_string(r.seed));
    }
}

}  // namespace
