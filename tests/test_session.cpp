// Whole runs in-process on the headless host, as the process makes them:
// the script fed read by read, the trace, the screenshots and the
// recording that replays a run exactly.
//
// The scripts lean on where the game reads the keyboard: read 1 is the
// title's first look (a waiting key ends the title), read 2 the
// instructions' wait, and from read 3 on every tick of play reads once.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/signals.h"
#include "hosts/headless/headless_host.h"
#include "programs/desktop/run.h"
#include "programs/session/key_names.h"
#include "programs/session/trace.h"
#include "programs/session/usage_error.h"
#include "services/clock_state.h"
#include "services/graphics.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"
#include "services/screen.h"
#include "services/version.h"
#include "state/game_state.h"
#include "support/keys.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"
#include "support/typing_host.h"
#include "system/signals.h"

namespace {

const std::string kIntoPlay = "1 SPACE\n2 SPACE\n";  // past the title and the instructions

// The game counter belongs to the process; runs in one test process go on
// counting. Games are renumbered from 1 so that two runs compare.
std::vector<std::string> fromGameOne(std::vector<std::string> lines) {
    if (lines.empty()) return lines;
    const long first = traceNumber(lines[0], "game");
    for (std::string& line : lines) {
        const size_t comma = line.find(',');
        line = "{\"game\":" + std::to_string(traceNumber(line, "game") - first + 1) + line.substr(comma);
    }
    return lines;
}

using Screen = std::vector<uint8_t>;
Screen screenNow() {
    const auto& p = softwareScreen().pixel;
    return Screen(&p[0][0], &p[0][0] + sizeof p);
}

struct Picture {
    int width = 0, height = 0;
    bool palette = false;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[3 * (size_t(y) * width + x)];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// Decodes a PNG with libpng; an empty picture when it does not decode.
Picture decodePng(const std::string& path) {
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    pic.palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return pic;
    pic.width = int(image.width);
    pic.height = int(image.height);
    pic.rgb = std::move(rgb);
    return pic;
}

struct RunResult {
    int status = -1;
    long endRead = 0;  // readsStarted() when the run ended
    std::vector<std::string> trace;
    Screen screen;
};

class SessionTest : public TempDirTest {
protected:
    // A run on the given host, with a trace unless the options name one.
    RunResult run(Options options, Host& real) {
        if (!options.tracePath) options.tracePath = path("trace.jsonl");
        game = GameState{};
        RunPlan plan = prepareRun(options);
        RunResult r;
        r.status = runGame(real, plan);
        r.endRead = readsStarted();
        if (std::filesystem::is_regular_file(*options.tracePath)) r.trace = fileLines(*options.tracePath);
        r.screen = screenNow();
        return r;
    }
    RunResult runHeadless(Options options) {
        options.headless = true;
        HeadlessHost real;
        return run(options, real);
    }
    // The script fed to the headless host.
    RunResult runScript(const std::string& script, Options options = {}) {
        std::ofstream(path("in.keys")) << script;
        options.keysPath = path("in.keys");
        return runHeadless(options);
    }
    // The recording made of a run, played back headless: the same status, the
    // same last read, the same trace and the same screen.
    void expectReplayedExactly(const RunResult& played, const std::string& recording) {
        Options replay;
        replay.keysPath = path(recording);
        replay.tracePath = path("replay.jsonl");
        const RunResult replayed = runHeadless(replay);
        EXPECT_EQ(replayed.status, played.status);
        EXPECT_EQ(replayed.endRead, played.endRead);
        EXPECT_EQ(fromGameOne(replayed.trace), fromGameOne(played.trace));
        EXPECT_TRUE(replayed.screen == played.screen);
    }
};

// --- The trace ------------------------------------------------------------

TEST(TraceLine, HoldsEveryFieldOfTheGameStateInOrder) {
    EXPECT_EQ(traceLine(2, 5, 77, GameState{}),
              "{\"game\":2,\"tick\":5,\"read\":77,"
              "\"leftCar\":{\"floor\":0,\"step\":1,\"movingUp\":0,\"movingDown\":0,\"doorsOpen\":0,"
              "\"doorsClosing\":0,\"ready\":1,\"headingUp\":1,\"headingDown\":0},"
              "\"rightCar\":{\"floor\":0,\"step\":1,\"movingUp\":0,\"movingDown\":0,\"doorsOpen\":0,"
              "\"doorsClosing\":0,\"ready\":1,\"headingUp\":0,\"headingDown\":1},"
              "\"callTable\":[[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]],"
              "\"lowestUpCall\":0,\"highestDownCall\":0,\"scanFloor\":0,"
              "\"playerX\":0,\"playerY\":0,\"playerFloor\":0,\"playerWalkingLeft\":0,\"playerWalkingRight\":0,"
              "\"playerInLeftCar\":0,\"playerInRightCar\":0,\"playerColor\":15,"
              "\"gemTaken\":[0,0,0,0,0,0,0],\"allGemsTaken\":0,"
              "\"guardX\":0,\"guardY\":0,\"guardFloor\":0,\"guardWalkingLeft\":1,\"guardWalkingRight\":0,"
              "\"guardLeftTurnX\":201,\"guardRightTurnX\":0,\"guardLampColor\":10,\"guardBlinkCount\":1,"
              "\"guardInLeftCar\":0,\"guardInRightCar\":0,"
              "\"playAgain\":1,\"gameActive\":1,\"keyChar\":0,\"keyScan\":0,\"savedVideoMode\":0}");
}

TEST(TraceLine, WritesEachFieldsOwnValue) {
    GameState s;
    s.rightCar.step = 50;
    s.callTable[7][3] = 1;
    s.callTable[1][0] = 1;
    s.gemTaken[6] = 1;
    s.guardX = -5;
    s.keyChar = 255;
    s.savedVideoMode = 18;
    const std::string line = traceLine(1, 1, 1, s);
    for (const char* part :
         {"\"rightCar\":{\"floor\":0,\"step\":50,",
          "\"callTable\":[[0,0,0,0],[1,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,1]]",
          "\"gemTaken\":[0,0,0,0,0,0,1]", "\"guardX\":-5,", "\"keyChar\":255,", "\"savedVideoMode\":18}"})
        EXPECT_NE(line.find(part), std::string::npos) << part;
}

TEST_F(SessionTest, TheTraceHasOneLinePerTickWithItsRead) {
    const RunResult r = runScript(kIntoPlay + "40 END\n");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.trace.size(), 37u);  // reads 3 .. 39, one tick each
    const long gameNumber = traceNumber(r.trace[0], "game");
    EXPECT_GE(gameNumber, 1);
    for (size_t i = 0; i < r.trace.size(); ++i) {
        SCOPED_TRACE(r.trace[i].substr(0, 40));
        EXPECT_TRUE(r.trace[i].starts_with("{\"game\":"));
        EXPECT_EQ(traceNumber(r.trace[i], "game"), gameNumber);
        EXPECT_EQ(traceNumber(r.trace[i], "tick"), long(i) + 1);
        EXPECT_EQ(traceNumber(r.trace[i], "read"), long(i) + 3);
        EXPECT_EQ(r.trace[i].back(), '}');
    }
}

TEST_F(SessionTest, TicksCountFromOneInEachGame) {
    // ESC at read 10 (tick 8) brings the lose prompt, whose wait is read 11:
    // y plays again, and the new game's instructions wait at read 12.
    const RunResult r = runScript(kIntoPlay + "10 ESC\n11 y\n12 SPACE\n30 END\n");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> t = fromGameOne(r.trace);
    ASSERT_EQ(t.size(), 8u + 17u);
    for (size_t i = 0; i < t.size(); ++i) {
        const bool second = i >= 8;
        EXPECT_EQ(traceNumber(t[i], "game"), second ? 2 : 1) << i;
        EXPECT_EQ(traceNumber(t[i], "tick"), second ? long(i) - 7 : long(i) + 1) << i;
    }
    EXPECT_EQ(traceNumber(t[7], "read"), 11);  // the lose prompt's read is in the last tick
    EXPECT_EQ(traceNumber(t[8], "read"), 13);  // first tick of game 2
    EXPECT_EQ(traceNumber(t.back(), "read"), 29);
}

// --- Feeding the script and ending the run ---------------------------------

struct EndCase {
    const char* what;
    std::optional<std::string> script;  // none: no --keys
    bool headless;
    long endRead;  // the read the run stopped before or in
    size_t ticks;
};

TEST_F(SessionTest, RunsEndWhereTheScriptSays) {
    const EndCase cases[] = {
        {"END during play", kIntoPlay + "40 END\n", true, 40, 37},
        {"END at a read that would wait", "1 SPACE\n2 END\n", true, 2, 0},
        {"END before the first read", "1 END\n", true, 1, 0},
        {"END with keys due at the same read", kIntoPlay + "3 LEFT\n3 END\n", true, 3, 0},
        {"a waiting read takes the next line at once", "1 SPACE\n200 SPACE\n+10 END\n", true, 210, 207},
        {"headless: an END still to come keeps polling reads going", kIntoPlay + "+100 END\n", true, 102, 99},
        {"headless: no line left, nothing waiting", kIntoPlay, true, 3, 0},
        {"headless: runs on while keys are waiting", kIntoPlay + "3 LEFT\n3 LEFT\n3 LEFT\n", true, 6, 3},
        {"headless: a script with no keys", "# nothing\n", true, 1, 0},
        {"headless: no script at all", std::nullopt, true, 1, 0},
        {"window: a waiting read with no line left", "1 SPACE\n", false, 2, 0},
        {"window: polling reads go on up to END", kIntoPlay + "20 END\n", false, 20, 17},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.headless = c.headless;
        if (c.script) {
            std::ofstream(path("in.keys")) << *c.script;
            o.keysPath = path("in.keys");
        }
        HeadlessHost real;
        const RunResult r = run(o, real);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.endRead, c.endRead);
        EXPECT_EQ(r.trace.size(), c.ticks);
        if (!r.trace.empty()) {
            EXPECT_EQ(traceNumber(r.trace.back(), "read"), c.endRead - 1);
        }
    }
}

TEST_F(SessionTest, ScriptedKeysReachTheGameAtTheirReads) {
    const RunResult r = runScript(kIntoPlay + "5 LEFT\n7 7\n8 END\n");
    ASSERT_EQ(r.trace.size(), 5u);  // ticks at reads 3 .. 7
    const std::pair<long, long> keyAtRead[] = {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, '7'}};
    const std::pair<long, long> scanAtRead[] = {{3, 0}, {4, 0}, {5, kScanLeft}, {6, 0}, {7, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(traceNumber(r.trace[i], "read"), keyAtRead[i].first);
        EXPECT_EQ(traceNumber(r.trace[i], "keyChar"), keyAtRead[i].second) << i;
        EXPECT_EQ(traceNumber(r.trace[i], "keyScan"), scanAtRead[i].second) << i;
    }
}

// --- Screenshots -----------------------------------------------------------

TEST_F(SessionTest, ScreenshotsShowTheScreenInEgaColours) {
    Options o;
    o.screenshots = {{20, path("play.png")}, {std::nullopt, path("end.png")}, {30, path("last.png")}};
    const RunResult r = runScript(kIntoPlay + "30 END\n", o);
    EXPECT_EQ(r.status, 0);

    const Picture play = decodePng(path("play.png"));
    ASSERT_EQ(play.width, kScreenWidth);
    ASSERT_EQ(play.height, kScreenHeight);
    EXPECT_TRUE(play.palette);
    for (int x = 40; x <= 600; ++x) ASSERT_EQ(play.at(x, 0), 0xAAAAAAu) << "roof at x " << x;
    EXPECT_EQ(play.at(20, 0), 0x000000u);
    EXPECT_EQ(play.at(39, 0), 0x000000u);

    // The end of the run is the screen as the run left it, pixel for pixel;
    // a shot before the read that END stopped at is that same screen.
    const Picture end = decodePng(path("end.png"));
    ASSERT_EQ(end.width, kScreenWidth);
    ASSERT_EQ(end.height, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(end.at(x, y), kEgaPalette[r.screen[size_t(y) * kScreenWidth + x]]) << x << ',' << y;
    EXPECT_EQ(decodePng(path("last.png")).rgb, end.rgb);
    EXPECT_FALSE(std::filesystem::exists(path("play.png.tmp")));
}

TEST_F(SessionTest, AScreenshotThatCannotBeMadeFailsTheRun) {
    const struct {
        const char* what;
        long when;
        std::string file, message;
    } cases[] = {
        {"never reached", 50, path("late.png"), path("late.png") + ": not written: the run ended before read 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.screenshots = {{c.when, c.file}};
        ::testing::internal::CaptureStderr();
        const RunResult r = runScript("1 SPACE\n2 END\n", o);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(errors, "kelvora: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(c.file));
        EXPECT_FALSE(std::filesystem::exists(c.file + ".tmp"));
    }
}

// --- Files that cannot be written ------------------------------------------

// The options of a case, field by field.
struct Outputs {
    std::optional<std::string> keys = {}, trace = {}, record = {}, shot = {}, secondShot = {};
    Options options() const {
        Options o;
        o.keysPath = keys;
        o.tracePath = trace;
        o.recordPath = record;
        if (shot) o.screenshots.push_back({std::nullopt, *shot});
        if (secondShot) o.screenshots.push_back({100, *secondShot});
        return o;
    }
};

TEST_F(SessionTest, OutputsThatCannotBeMadeOrCollideAreRefusedBeforeTheRun) {
    std::ofstream(path("in.keys")) << "1 END\n";
    std::ofstream(path("old.jsonl")) << "old\n";
    std::filesystem::create_directory(path("folder"));
    std::filesystem::create_symlink(path("nowhere"), path("dangling"));
    std::filesystem::create_hard_link(path("old.jsonl"), path("twin.jsonl"));
    const std::string keys = path("in.keys");
    const struct {
        const char* what;
        Outputs outputs;
        std::string message;
        int status;
    } cases[] = {
        {"trace in no directory",
         {keys, path("no/t.jsonl")},
         path("no/t.jsonl") + ": cannot write: No such file or directory",
         1},
        {"recording in no directory",
         {keys, {}, path("no/r.keys")},
         path("no/r.keys") + ": cannot write: No such file or directory",
         1},
        {"screenshot in no directory",
         {keys, {}, {}, path("no/x.png")},
         path("no/x.png") + ": cannot write: No such file or directory",
         1},
        {"a directory", {keys, path("folder")}, path("folder") + ": cannot write: Is a directory", 1},
        {"a name ending in a slash",
         {keys, {}, path("new/")},
         path("new/") + ": cannot write: a file name must not end with '/'",
         1},
        {"a symbolic link to nothing",
         {keys, {}, {}, path("dangling")},
         path("dangling") + ": cannot write: a symbolic link to nothing",
         1},
        {"recording over the script", {keys, {}, keys}, keys + ": --record would overwrite the input script", 2},
        {"trace over the script",
         {keys, dir + "/./in.keys"},
         dir + "/./in.keys: --trace would overwrite the input script",
         2},
        {"screenshot over the script",
         {keys, {}, {}, keys},
         keys + ": --screenshot would overwrite the input script",
         2},
        {"trace and recording in one file",
         {keys, path("z"), path("z")},
         path("z") + ": --trace names the file that --record writes (" + path("z") + ")",
         2},
        {"trace and screenshot in one new file by two names",
         {keys, path("x"), {}, dir + "/../" + std::filesystem::path(dir).filename().string() + "/x"},
         dir + "/../" + std::filesystem::path(dir).filename().string() +
             "/x: --screenshot names the file that --trace writes (" + path("x") + ")",
         2},
        {"two screenshots in one file",
         {keys, {}, {}, path("s.png"), path("s.png")},
         path("s.png") + ": --screenshot names the file that --screenshot writes (" + path("s.png") + ")",
         2},
        {"two names of one file",
         {keys, path("old.jsonl"), path("twin.jsonl")},
         path("old.jsonl") + ": --trace names the file that --record writes (" + path("twin.jsonl") + ")",
         2},
        {"a bad script",
         {path("missing.keys"), path("t.jsonl")},
         path("missing.keys") + ": cannot read: No such file or directory",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            prepareRun(c.outputs.options());
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.status(), c.status);
        }
    }
    EXPECT_EQ(fileText(keys), "1 END\n");
    EXPECT_EQ(fileText(path("old.jsonl")), "old\n");
    for (const char* made : {"t.jsonl", "z", "x", "s.png", "new"}) EXPECT_FALSE(std::filesystem::exists(path(made)));
}

// Two character devices, such as a terminal both outputs go to, are no collision.
TEST_F(SessionTest, OutputsToOneTerminalOrDeviceAreAllowed) {
    Outputs o{{}, "/dev/null", "/dev/null"};
    EXPECT_NO_THROW(prepareRun(o.options()));
}

TEST_F(SessionTest, AWriteErrorDuringTheRunIsReportedAndFailsIt) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const struct {
        const char* what;
        Outputs outputs;
    } cases[] = {
        {"trace", {{}, "/dev/full", {}, {}}},
        {"recording", {{}, {}, "/dev/full", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStderr();
        const RunResult r = runScript(kIntoPlay + "10 END\n", c.outputs.options());
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(errors, "kelvora: /dev/full: cannot write: No space left on device\n");
    }
}

// --- Recording -------------------------------------------------------------

std::string times(int n, const std::string& line) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

const std::string kRecordingHeader = "# kelvora " KELVORA_VERSION " recording; play it back with kelvora --keys FILE\n";

// A recording but its check lines, which hash what the screen showed.
// A check line without its hash of the lines before it, which covers the
// WAIT lines a comparison leaves out.
std::string withoutLinesHash(const std::string& line) {
    static const std::regex check(R"(^(\d+ CHECK [0-9a-f]{16} [0-9a-f]{16}) [0-9a-f]{16}$)");
    return std::regex_replace(line, check, "$1");
}

// A recording's lines but the WAITs of less than a tenth of a second: a
// wait is timed by the real clock, and a test host that never waits may
// still come out of one with a millisecond or two on a loaded machine.
std::string withoutShortWaits(const std::string& recording) {
    std::istringstream lines(recording);
    std::string kept, line;
    while (std::getline(lines, line)) {
        long read = 0, millis = 0;
        char word[8] = {};
        const bool shortWait = std::sscanf(line.c_str(), "%ld %7s %ld", &read, word, &millis) == 3 &&
                               std::string(word) == "WAIT" && millis < 100;
        if (!shortWait) kept += withoutLinesHash(line) + "\n";
    }
    return kept;
}

std::string withoutChecks(const std::string& recording) {
    std::string out;
    for (const std::string& line : textLines(withoutShortWaits(recording)))
        if (line.find(" CHECK ") == std::string::npos) out += line + "\n";
    return out;
}

TEST_F(SessionTest, ARecordingHoldsEveryKeyAtItsReadAndEndsWithEnd) {
    const struct {
        const char* what;
        std::string script, recording;
    } cases[] = {
        {"relative numbers become absolute", kIntoPlay + "+3 LEFT\n+2 7\n+5 END\n",
         "1 SPACE\n2 SPACE\n5 LEFT\n7 7\n12 END\n"},
        {"a waiting read's key is recorded at that read", "1 SPACE\n200 ENTER\n+10 END\n",
         "1 SPACE\n2 ENTER\n210 END\n"},
        {"a run the empty buffer ended stops before the same read", kIntoPlay + "3 UP\n",
         "1 SPACE\n2 SPACE\n3 UP\n4 END\n"},
        {"the buffer holds 15 keys, the rest are lost", kIntoPlay + times(20, "3 RIGHT\n") + "4 END\n",
         "1 SPACE\n2 SPACE\n" + times(15, "3 RIGHT\n") + "4 END\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.recordPath = path("out.keys");
        const RunResult r = runScript(c.script, o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(withoutChecks(fileText(path("out.keys"))), kRecordingHeader + c.recording);
    }
}

TEST_F(SessionTest, AKeyAScriptCannotHoldIsLeftOutWithANote) {
    TypingHost typist;
    typist.typed = {{1, charKey('#')}};  // ends the title; the instructions then wait for nobody
    Options o;
    o.recordPath = path("out.keys");
    ::testing::internal::CaptureStderr();
    const RunResult r = run(o, typist);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(withoutChecks(fileText(path("out.keys"))),
              kRecordingHeader + "# 1: left out a keystroke with no name (character 35, extended code 0)\n2 END\n");
    EXPECT_EQ(errors, "kelvora: " + path("out.keys") +
                          ": 1 keystroke(s) with no name in a script left out; the replay may differ\n");
}

struct LiveRun {
    const char* what;
    std::multimap<long, Keystroke> typed;
    std::deque<Keystroke> answers;
    long closeAt;
    long endRead;  // where the live run ended, to show it went where its name says
    int games;
};

std::multimap<long, Keystroke> with(std::multimap<long, Keystroke> keys, long read, Keystroke k) {
    keys.emplace(read, k);
    return keys;
}

// What was played in the window, replayed from its recording without one:
// the same trace, the same last read, the same screen, the same status.
TEST_F(SessionTest, ARecordingReplaysTheRunExactly) {
    const std::multimap<long, Keystroke> play = {
        {1, charKey(' ')},        {5, scanKey(kScanLeft)},  {6, scanKey(kScanLeft)},
        {9, scanKey(kScanRight)}, {9, scanKey(kScanRight)}, {14, scanKey(kScanUp)},
        {20, charKey('4')},       {33, scanKey(kScanDown)}, {34, charKey('x')},
    };
    const std::multimap<long, Keystroke> lose = with(play, 40, charKey(kKeyEsc));  // the lose prompt waits at read 41
    const LiveRun cases[] = {
        {"closed during play", play, {charKey(' ')}, 60, 60, 1},
        {"closed at a waiting read", lose, {charKey(' '), charKey('!')}, 0, 42, 1},
        {"lost, played again, closed", lose, {charKey(' '), charKey('y'), charKey(' ')}, 90, 90, 2},
        {"lost, no more, the farewell's key", lose, {charKey(' '), charKey('!'), charKey('n'), charKey(' ')}, 0, 43, 1},
        {"keys typed faster than read",
         {{1, charKey(' ')},
          {7, scanKey(kScanLeft)},
          {7, scanKey(kScanLeft)},
          {7, scanKey(kScanLeft)},
          {7, scanKey(kScanRight)},
          {8, charKey('7')}},
         {charKey(' ')},
         30,
         30,
         1},
    };
    for (const LiveRun& c : cases) {
        SCOPED_TRACE(c.what);
        TypingHost window(c.typed, c.answers, c.closeAt);
        Options live;
        live.recordPath = path("live.keys");
        live.tracePath = path("live.jsonl");
        const RunResult played = run(live, window);
        EXPECT_EQ(played.status, 0);
        EXPECT_EQ(played.endRead, c.endRead);
        ASSERT_FALSE(played.trace.empty());
        EXPECT_EQ(traceNumber(fromGameOne(played.trace).back(), "game"), c.games);

        expectReplayedExactly(played, "live.keys");
    }
}

// A window closed (or a signal) in the middle of what the game does between
// two reads: in a tick of play, and in the second the guard's capture stands
// before the lose prompt. The replay ends at the same moment, on the screen
// that was shown, and not one drawing call later.
TEST_F(SessionTest, ARunStoppedBetweenReadsReplaysToTheScreenItShowed) {
    const struct {
        const char* what;
        long afterRead;
        int atPause;
        bool inCapture;
    } cases[] = {
        {"after the first car's step of a tick", 40, 1, false},
        {"after the guard's first step of a tick", 40, 2, false},
        {"after the player's step of a tick", 41, 4, false},
        {"in the capture's pause", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::multimap<long, Keystroke> typed = {{1, charKey(' ')}, {5, scanKey(kScanLeft)}};
        const std::deque<Keystroke> answers = {charKey(' ')};  // then stand still until the guard comes
        TypingHost window;
        window.typed = typed;
        window.answers = answers;
        window.closeAfterRead = c.afterRead;
        window.closeAtPause = c.atPause;
        window.closeInLongPause = c.inCapture;
        Options live;
        live.recordPath = path("live.keys");
        live.tracePath = path("live.jsonl");
        const RunResult played = run(live, window);
        EXPECT_EQ(played.status, 0);
        const std::vector<std::string> recording = fileLines(path("live.keys"));
        ASSERT_FALSE(recording.empty());
        EXPECT_TRUE(recording.back().starts_with(std::to_string(played.endRead + 1) + " END +")) << recording.back();
        EXPECT_TRUE(recording.back().ends_with("ns")) << recording.back();

        Options replay;
        replay.keysPath = path("live.keys");
        replay.tracePath = path("replay.jsonl");
        replay.recordPath = path("again.keys");
        const RunResult replayed = runHeadless(replay);
        EXPECT_EQ(replayed.status, 0);
        EXPECT_EQ(replayed.endRead, played.endRead);
        EXPECT_EQ(fromGameOne(replayed.trace), fromGameOne(played.trace));
        EXPECT_TRUE(replayed.screen == played.screen);
        // A replay stopped so records the same stop.
        EXPECT_EQ(fileLines(path("again.keys")), recording);

        const bool losePromptShown = replayed.screen[140 * kScreenWidth + 240] == 4;
        EXPECT_FALSE(losePromptShown);
        if (c.inCapture) {
            EXPECT_GT(std::count(replayed.screen.begin(), replayed.screen.end(), 12), 0) << "no capture line";
            // The run went on: the capture came, and the prompt after it.
            TypingHost onwards;
            onwards.typed = typed;
            onwards.answers = answers;
            run({}, onwards);
            EXPECT_EQ(screenNow()[140 * kScreenWidth + 240], 4) << "the lose prompt's box";
        }
    }
}

// The page offers the recording of a run still under way: what the file
// holds so far and the lines a stop here would add. That is, to the byte,
// the recording of the run stopped there: inside a read, at a waiting read
// (its wait noted), and between two reads.
TEST_F(SessionTest, ARecordingsEndWhileTheRunGoesOnIsTheEndOfTheRunStoppedThere) {
    struct SnapshotHost : TypingHost {
        std::string file, snapshot;
        void snap() {
            std::ostringstream lines;
            lines << std::ifstream(file).rdbuf();
            snapshot = lines.str() + SessionHost::running()->recordingEnd();
        }
        void beforeRead(long read) override {
            stopping([&] { TypingHost::beforeRead(read); });
        }
        void waitUntil(int64_t micros) override {
            stopping([&] { TypingHost::waitUntil(micros); });
        }
        void awaitKeystroke(long read) override {
            stopping([&] { TypingHost::awaitKeystroke(read); });
        }
        void stopping(const std::function<void()>& call) {
            try {
                call();
            } catch (const ProcessEnd&) {
                snap();
                throw;
            }
        }
    };
    const std::multimap<long, Keystroke> typed = {{1, charKey(' ')}, {5, scanKey(kScanLeft)}, {40, charKey(kKeyEsc)}};
    const struct {
        const char* what;
        long closeAt, closeAfterRead;
        int closeAtPause;
    } cases[] = {
        {"inside a read of play", 30, 0, 0},
        {"at the lose prompt's waiting read", 0, 0, 0},
        {"between two reads", 0, 20, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SnapshotHost window;
        window.typed = typed;
        window.answers = {charKey(' ')};
        window.closeAt = c.closeAt;
        window.closeAfterRead = c.closeAfterRead;
        window.closeAtPause = c.closeAtPause;
        window.file = path("live.keys");
        Options live;
        live.recordPath = path("live.keys");
        EXPECT_EQ(run(live, window).status, 0);
        std::ostringstream recorded;
        recorded << std::ifstream(path("live.keys")).rdbuf();
        ASSERT_FALSE(window.snapshot.empty());
        // The real clock runs on between the snapshot and the run's end.
        EXPECT_EQ(withoutShortWaits(window.snapshot), withoutShortWaits(recorded.str()));
        EXPECT_NE(recorded.str().find(" CHECK "), std::string::npos);
    }
    EXPECT_EQ(SessionHost::running(), nullptr) << "no session once the run is over";
}

TEST_F(SessionTest, ARecordedReplayRecordsTheSameRun) {
    Options first;
    first.recordPath = path("again.keys");
    first.tracePath = path("first.jsonl");
    const RunResult a = runScript(kIntoPlay + "4 LEFT\n+6 RIGHT\n+1 RIGHT\n+30 ESC\n+1 n\n+1 n\n", first);
    expectReplayedExactly(a, "again.keys");
}

}  // namespace

namespace {

// --- Stopped anywhere --------------------------------------------------------

// Someone who plays a little and then stops the run at a chosen point: with
// the window's close button, or with a signal sent to the process, which a
// host notices where the window host does (in its pauses, in the drawing it
// is woken in, in a wait it holds). A key may be typed just before.
struct StoppingHost : HeadlessHost {
    enum class At { pause, drawing, heldWait };
    std::multimap<long, Keystroke> typed;  // pushed as read N begins
    std::deque<Keystroke> answers;         // one per waiting read
    At at = At::pause;
    long afterRead = 0;                  // the stop comes after read N began (0: before the first read)
    int atPause = 1;                     // At::pause: the n-th pause after that
    int64_t drawnMicros = 0;             // At::drawing: this much game time after that
    std::optional<Keystroke> typedLast;  // typed between reads just before the stop
    int signal = 0;                      // 0: the close button

    int pauses = 0;
    void modeChanged(int16_t mode) override {
        if (mode == kGraphicsMode && at == At::drawing && afterRead == 0) setTimeAlarm(virtualMicros() + drawnMicros);
    }
    void beforeRead(long read) override {
        HeadlessHost::beforeRead(read);
        pauses = 0;
        const auto [from, to] = typed.equal_range(read);
        for (auto it = from; it != to; ++it) pushKeystroke(it->second);
        if (at == At::drawing && read == afterRead) setTimeAlarm(virtualMicros() + drawnMicros);
    }
    void awaitKeystroke(long) override {
        if (answers.empty()) throw ProcessEnd{0};
        pushKeystroke(answers.front());
        answers.pop_front();
    }
    void waitUntil(int64_t virtualTime) override {
        HeadlessHost::waitUntil(virtualTime);
        if (at == At::pause && readsStarted() == afterRead && ++pauses == atPause) stop();
    }
    void timeReached(int64_t) override {
        if (at == At::drawing) stop();
    }
    void holdWait(long, int64_t) override {
        if (at == At::heldWait) stop();
    }
    void stop() {
        if (typedLast) pushKeystroke(*typedLast);
        if (signal == 0) throw ProcessEnd{0};
        kill(getpid(), signal);
        endRunIfSignalled();
        throw ProcessEnd{-1};  // the signal went astray
    }
};

struct StopPoint {
    const char* what;
    StoppingHost host;
    std::optional<std::string> replaying;  // the live run is a window's replay of this script
};

struct StopBy {
    const char* name;
    int signal;
};

std::vector<StopPoint> stopPoints() {
    const std::multimap<long, Keystroke> play = {{1, charKey(' ')}, {5, kLeftKey}, {30, kUpKey}};
    const std::deque<Keystroke> answers = {charKey(' ')};
    std::vector<StopPoint> points;
    const auto add = [&](const char* what, StoppingHost::At at, long afterRead, int atPause, int64_t drawn,
                         std::optional<Keystroke> typedLast, std::optional<std::string> replaying = {}) {
        StoppingHost h;
        h.typed = play;
        h.answers = answers;
        h.at = at;
        h.afterRead = afterRead;
        h.atPause = atPause;
        h.drawnMicros = drawn;
        h.typedLast = typedLast;
        points.push_back({what, h, replaying});
    };
    using At = StoppingHost::At;
    add("between reads of play", At::pause, 40, 2, 0, std::nullopt);
    add("between reads of play, a key just typed", At::pause, 40, 2, 0, kRightKey);
    add("between reads of play, a key typed in a later pause", At::pause, 41, 3, 0, charKey('5'));
    add("the title's letters forming", At::drawing, 0, 0, 300'000, std::nullopt);
    add("the title's letters forming, a key just typed", At::drawing, 0, 0, 300'000, charKey(' '));
    add("in the drawing of a tick, where a pause stands", At::drawing, 45, 0, 15'000, std::nullopt);
    add("in the drawing of a tick, a key just typed", At::drawing, 45, 0, 15'000, kLeftKey);
    add("a replay holding the instructions' wait", At::heldWait, 2, 0, 0, std::nullopt,
        "1 SPACE\n2 WAIT 5000\n2 SPACE\n+40 LEFT\n+100 END\n");
    return points;
}

// The recording of a run stopped so, played back headless, ends with status 0
// on the screenshot and the trace of the run as it stopped; a recording of
// that replay is the same recording, but the waits a headless run never
// holds. Each live run is a process of its own, so that its signal ends it
// as it ends the game.
TEST_F(SessionTest, ARunStoppedAnywhereReplaysToItsEndScreenAndTrace) {
    const StopBy stops[] = {{"the close button", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    const auto noWaits = [](const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        for (const std::string& l : lines)
            if (l.find(" WAIT ") == std::string::npos) kept.push_back(withoutLinesHash(l));
        return kept;
    };
    for (const StopPoint& point : stopPoints()) {
        for (const StopBy& by : stops) {
            SCOPED_TRACE(std::string(point.what) + ", " + by.name);
            std::filesystem::remove(path("live.keys"));
            Options live;
            live.recordPath = path("live.keys");
            live.tracePath = path("live.jsonl");
            live.screenshots = {{std::nullopt, path("live.png")}};
            if (point.replaying) {
                std::ofstream(path("play.keys")) << *point.replaying;
                live.keysPath = path("play.keys");
            }
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                installSignalHandlers();
                StoppingHost host = point.host;
                host.signal = by.signal;
                game = GameState{};
                RunPlan plan = prepareRun(live);
                _exit(runGame(host, plan));
            }
            int waitStatus = 0;
            ASSERT_EQ(waitpid(child, &waitStatus, 0), child);
            ASSERT_TRUE(WIFEXITED(waitStatus)) << "killed by signal " << WTERMSIG(waitStatus);
            EXPECT_EQ(WEXITSTATUS(waitStatus), by.signal ? 128 + by.signal : 0);
            const std::vector<std::string> recording = fileLines(path("live.keys"));
            ASSERT_FALSE(recording.empty());
            EXPECT_NE(recording.back().find(" END"), std::string::npos) << recording.back();
            if (point.host.typedLast) {
                const std::string name = *scriptNameOf(*point.host.typedLast);
                const std::string end = recording.back().substr(0, recording.back().find(' '));
                EXPECT_NE(std::find(recording.begin(), recording.end(), end + " " + name), recording.end())
                    << "the key typed last is recorded at the END's read";
            }

            Options replay;
            replay.keysPath = path("live.keys");
            replay.tracePath = path("replay.jsonl");
            replay.recordPath = path("again.keys");
            replay.screenshots = {{std::nullopt, path("replay.png")}};
            const RunResult replayed = runHeadless(replay);
            EXPECT_EQ(replayed.status, 0);
            EXPECT_EQ(fileText(path("replay.jsonl")), fileText(path("live.jsonl")));
            EXPECT_TRUE(fileText(path("live.png")).starts_with("\x89PNG"));
            EXPECT_EQ(fileText(path("replay.png")), fileText(path("live.png")));
            EXPECT_EQ(noWaits(fileLines(path("again.keys"))), noWaits(recording));
        }
    }
}

}  // namespace

namespace {

// --- Recordings that lie -----------------------------------------------------

// A recording tampered with or cut short is refused as it replays, with
// status 3 and where it went wrong: no replay that missed a check it was
// given passes for a good one.
TEST_F(SessionTest, ATamperedOrTruncatedRecordingIsRefusedWithStatus3) {
    // Games lost to the guard one after another, then play with no key until
    // the window closes: a check a minute of play, the last key long before
    // the end.
    TypingHost window({{1, charKey(' ')}, {5, kLeftKey}},
                      {charKey(' '), charKey('y'), charKey(' '), charKey('y'), charKey(' '), charKey('y'), charKey(' '),
                       charKey('y'), charKey(' ')},
                      1700);
    Options live;
    live.recordPath = path("live.keys");
    ASSERT_EQ(run(live, window).status, 0);
    const std::vector<std::string> recording = fileLines(path("live.keys"));
    std::vector<long> checks;
    for (const std::string& line : recording)
        if (line.find(" CHECK ") != std::string::npos) checks.push_back(std::stol(line));
    ASSERT_EQ(checks.size(), 2u) << "one a minute of play and one at the end";
    ASSERT_EQ(checks.back(), 1700);

    // The recording with lines left out, and lines put in after one.
    const auto edited = [&](const std::function<bool(const std::string&)>& dropped, const std::string& after = "",
                            const std::string& added = "") {
        std::string text;
        for (const std::string& line : recording) {
            if (!dropped(line)) text += line + "\n";
            if (line == after) text += added;
        }
        return text;
    };
    const auto readOf = [](const std::string& line) { return line.starts_with('#') ? 0 : std::stol(line); };
    const std::string endedBefore = "replay ended at read (\\d+) before its check at read (\\d+)";
    // The first check covers the key lines before it: one cut out or put in
    // is refused before the run, at that check's line.
    const std::string notCovered =
        ":\\d+: the key and WAIT lines before this check are not those it was recorded after: one was deleted, "
        "added, changed or moved";
    const struct {
        const char* what;
        std::string text, message;  // the message as a regular expression
        int status;
    } cases[] = {
        {"the END line removed", edited([](const std::string& l) { return l.ends_with(" END"); }), endedBefore, 3},
        {"cut after the first check", edited([&](const std::string& l) { return readOf(l) > checks[0]; }), endedBefore,
         3},
        {"a key cut out of the middle", edited([](const std::string& l) { return l == "5 LEFT"; }), notCovered, 2},
        // ESC gives the game up; "n" at the lose prompt and a key at the
        // farewell end the program.
        {"the game made to quit early",
         edited([](const std::string&) { return false; }, "5 LEFT", "40 ESC\n41 n\n42 SPACE\n"), notCovered, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path("tampered.keys")) << c.text;
        if (c.status == 2) {
            try {
                loadInputScript(path("tampered.keys"));
                ADD_FAILURE() << "read as a script";
            } catch (const UsageError& e) {
                EXPECT_EQ(e.status(), 2);
                EXPECT_TRUE(std::regex_match(e.what(), std::regex(path("tampered.keys") + c.message))) << e.what();
            }
            continue;
        }
        Options replay;
        replay.keysPath = path("tampered.keys");
        ::testing::internal::CaptureStderr();
        const RunResult r = runHeadless(replay);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.status, c.status);
        std::smatch found;
        ASSERT_TRUE(
            std::regex_match(errors, found, std::regex("kelvora: " + path("tampered.keys") + ": " + c.message + "\n")))
            << errors;
        if (found.size() > 2) {
            // The check named is the first the replay did not come to.
            EXPECT_EQ(std::stol(found[1]), r.endRead);
            EXPECT_EQ(std::stol(found[2]), *std::lower_bound(checks.begin(), checks.end(), r.endRead));
        }
    }
    // Untouched, it replays to its end.
    Options replay;
    replay.keysPath = path("live.keys");
    EXPECT_EQ(runHeadless(replay).status, 0);
}

// A player who stands a moment at each waiting screen, and whose window
// closes just after keys were typed at a read: the recording's last read
// has keys, and its waits have WAIT lines.
struct StandingTypist : TypingHost {
    using TypingHost::TypingHost;
    void beforeRead(long read) override {
        TypingHost::beforeRead(read);
        if (read == closeWithKeysAt) throw ProcessEnd{0};
    }
    void awaitKeystroke(long read) override {
        // The player's moment at the screen: the recording notes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        TypingHost::awaitKeystroke(read);
    }
    long closeWithKeysAt = 0;
};

// Every line of a recording counts: a key line or a WAIT line deleted,
// doubled, changed or moved, the END moved, a read no run reaches, each
// is refused before the run, with the file and the line; the recording as
// it was replays.
TEST_F(SessionTest, EveryKeyAndWaitLineOfARecordingIsCoveredByACheck) {
    StandingTypist window({{1, charKey(' ')}, {5, kLeftKey}, {30, kRightKey}, {30, kUpKey}},
                          {charKey(' '), charKey(' ')}, 0);
    window.closeWithKeysAt = 30;
    Options live;
    live.recordPath = path("live.keys");
    ASSERT_EQ(run(live, window).status, 0);
    const std::vector<std::string> recording = fileLines(path("live.keys"));
    const auto at = [&](const std::string& start) {
        const auto found = std::find_if(recording.begin(), recording.end(),
                                        [&](const std::string& l) { return l.starts_with(start); });
        EXPECT_NE(found, recording.end()) << start << " not in the recording";
        return size_t(found - recording.begin());
    };
    const size_t right = at("30 RIGHT"), up = at("30 UP"), check = at("30 CHECK "), end = at("30 END"),
                 wait = at(std::to_string(std::stol(recording[at("1 SPACE") + 1])) + " WAIT ");
    ASSERT_EQ(end, check + 1) << "the last check stands just before the END";
    const auto lineOf = [](size_t index) { return std::to_string(index + 1); };
    // The recording changed so.
    const auto edited = [&](const std::function<void(std::vector<std::string>&)>& change) {
        std::vector<std::string> lines = recording;
        change(lines);
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    };
    const auto checkAfter = [&](size_t index) {
        while (recording[index].find(" CHECK ") == std::string::npos) ++index;
        return index;
    };
    const std::string notCovered =
        "the key and WAIT lines before this check are not those it was recorded after: one was deleted, added, "
        "changed or moved";
    const std::string& waitLine = recording[wait];
    ASSERT_GE(std::stol(waitLine.substr(waitLine.rfind(' ') + 1)), 1) << waitLine;
    using Lines = std::vector<std::string>;
    const struct {
        const char* what;
        std::string text, line, message;
    } cases[] = {
        {"a key line at the END's read deleted", edited([&](Lines& l) { l.erase(l.begin() + long(up)); }),
         lineOf(check - 1), notCovered},
        {"a key line at the END's read doubled", edited([&](Lines& l) { l.insert(l.begin() + long(up), l[up]); }),
         lineOf(check + 1), notCovered},
        {"two key lines at the END's read swapped", edited([&](Lines& l) { std::swap(l[right], l[up]); }),
         lineOf(check), notCovered},
        {"a key line at the END's read moved after its check", edited([&](Lines& l) {
             l.insert(l.begin() + long(end), l[up]);
             l.erase(l.begin() + long(up));
         }),
         lineOf(check - 1), notCovered},
        {"a key line moved to an earlier read", edited([&](Lines& l) { l[right] = "29 RIGHT"; }), lineOf(check),
         notCovered},
        {"a WAIT line lengthened to a day",
         edited([&](Lines& l) { l[wait] = waitLine.substr(0, waitLine.rfind(' ') + 1) + "86400000"; }),
         lineOf(checkAfter(wait)), notCovered},
        {"the END moved on", edited([&](Lines& l) { l[end] = "40 END"; }), lineOf(end),
         "END at read 40, but the recording ended at read 30 (its last check, line " + lineOf(check) +
             "): the END was moved"},
        {"the END at read 2^62", edited([&](Lines& l) { l[end] = "4611686018427387904 END"; }), lineOf(end),
         "read number 4611686018427387904 is too large: no run reaches a read beyond 2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path("edited.keys")) << c.text;
        try {
            loadInputScript(path("edited.keys"));
            ADD_FAILURE() << "read as a script:\n" << c.text;
        } catch (const UsageError& e) {
            EXPECT_EQ(e.status(), 2);
            EXPECT_EQ(std::string(e.what()), path("edited.keys") + ":" + c.line + ": " + c.message);
        }
    }
    Options replay;
    replay.keysPath = path("live.keys");
    EXPECT_EQ(runHeadless(replay).status, 0) << "the recording as it was replays";
}

}  // namespace

namespace {

// --- Recordings of long idle windows -----------------------------------------

// A window left on the title: its glow reads the keyboard some 1,500 times a
// second of game time. The recording notes a check a minute of that at most,
// so twenty minutes cost it a kilobyte and a half (a week, under three
// quarters of a megabyte: a recording that still replays), and it replays
// to the same screen.
TEST_F(SessionTest, AWindowLeftOnTheTitleMakesASmallRecordingThatReplays) {
    struct LeftAlone : HeadlessHost {
        int64_t closedAt = 0;  // game time
        void beforeRead(long) override {
            if (virtualMicros() >= closedAt) throw ProcessEnd{0};
        }
    };
    constexpr int kMinutes = 20;
    LeftAlone window;
    window.closedAt = int64_t{kMinutes} * 60'000'000;
    Options live;
    live.recordPath = path("live.keys");
    live.tracePath = path("live.jsonl");
    const RunResult played = run(live, window);
    EXPECT_EQ(played.status, 0);
    EXPECT_GT(played.endRead, kMinutes * 60 * 1000) << "the title reads the keyboard often";
    const std::vector<std::string> recording = fileLines(path("live.keys"));
    const long checks = std::count_if(recording.begin(), recording.end(),
                                      [](const std::string& l) { return l.find(" CHECK ") != std::string::npos; });
    EXPECT_LE(checks, kMinutes);  // a minute each, the end's among them
    EXPECT_GE(checks, kMinutes - 1);
    EXPECT_LT(fileText(path("live.keys")).size(), size_t(kMinutes) * 70 + 100);
    expectReplayedExactly(played, "live.keys");
}

}  // namespace
