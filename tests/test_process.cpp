// The kelvora program itself, run as a child process: exit status, what it
// prints, what it refuses before running anything, and which files it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "programs/desktop/command_line.h"
#include "services/version.h"
#include "support/process_fixture.h"
#include "support/trace_lines.h"

namespace {

TEST_F(ProcessTest, HelpAndVersionGoToStandardOutput) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--version"}, "kelvora " KELVORA_VERSION "\n"},
        {{"--help"}, helpText()},
        {{"--headless", "--help"}, helpText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Outcome o = kelvora(c.args);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
    }
}

TEST_F(ProcessTest, ABadCommandLineOrScriptIsRefusedWithStatusTwoAndNothingRuns) {
    write("bad.keys", "# a script with a typo\n1 SPACE\n2 SAPCE\n3 END\n");
    write("back.keys", "10 LEFT\n5 RIGHT\n");
    const struct {
        std::vector<std::string> args;
        std::string err;  // the one line on stderr
    } cases[] = {
        {{"--headless", "--keys", path("bad.keys"), "--trace", path("t.jsonl"), "--screenshot", "end=" + path("e.png")},
         "kelvora: " + path("bad.keys") +
             ":3: unknown key 'SAPCE' (a key is ESC ENTER SPACE TAB BACKSPACE UP DOWN "
             "LEFT RIGHT END or one printable character)"},
        {{"--keys", path("back.keys"), "--record", path("r.keys")},
         "kelvora: " + path("back.keys") +
             ":2: read 5 comes before read 10 of line 1; read numbers never go backwards"},
        {{"--headless", "--keys", path("none.keys"), "--trace", path("t.jsonl")},
         "kelvora: " + path("none.keys") + ": cannot read: No such file or directory"},
        {{"--headless", "--frobnicate"}, "kelvora: unknown option '--frobnicate' (kelvora --help lists the options)"},
        {{"--headless", "--keys"}, "kelvora: --keys needs a file name"},
        {{"--screenshot", "later=" + path("e.png")},
         "kelvora: --screenshot: WHEN must be a read number from 1 or 'end', not 'later'"},
        {{"--headless", "--trace", path("z"), "--record", path("z")},
         "kelvora: " + path("z") + ": --trace names the file that --record writes (" + path("z") + ")"},
        {{"--headless", "--trace", path("t.jsonl"), "--screenshot", "100=" + path("t.jsonl")},
         "kelvora: " + path("t.jsonl") + ": --screenshot names the file that --trace writes (" + path("t.jsonl") + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome o = kelvora(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, c.err + "\n");
        EXPECT_EQ(o.out, "");  // not even the game's refusal: nothing ran
        for (const char* output : {"t.jsonl", "e.png", "r.keys", "z"})
            EXPECT_FALSE(std::filesystem::exists(path(output)));
    }
}

// A file's name in a message is shown as a script's words are, only longer
// before it is cut: a name of 100,000 bytes makes a message of one line.
TEST_F(ProcessTest, ALongFileNameIsCutInItsMessage) {
    const std::string name = dir + "/" + std::string(100'000, 'n');
    const std::string shown = "kelvora: " + name.substr(0, 160) + "...: ";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string why;
    } cases[] = {
        {{"--headless", "--keys", name}, 2, "cannot read: File name too long"},
        {{"--headless", "--trace", name}, 1, "cannot write: File name too long"},
        {{"--headless", "--record", name + "/"}, 1, "cannot write: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const Outcome o = kelvora(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_TRUE(o.err.starts_with(shown + c.why)) << o.err.substr(0, 300);
        EXPECT_LT(o.err.size(), 300u);
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
    }
}

// Every output is checked before the game starts: one that cannot be written
// refuses the run with status 1 and leaves the others as they were.
TEST_F(ProcessTest, AnOutputThatCannotBeWrittenIsRefusedWithStatusOneAndNothingIsTouched) {
    const std::string keys = std::string(KELVORA_TEST_DATA) + "/won_game.keys";
    const std::string unwritable[] = {"--trace", "--record", "--screenshot"};
    for (const std::string& option : unwritable) {
        SCOPED_TRACE(option);
        write("t.jsonl", "old trace\n");
        write("r.keys", "old recording\n");
        write("e.png", "old picture\n");
        const std::string bad = path("nodir/out");
        std::vector<std::string> args = {"--headless", "--keys", keys};
        for (const auto& [o, file] : {std::pair{"--trace", path("t.jsonl")}, std::pair{"--record", path("r.keys")},
                                      std::pair{"--screenshot", "end=" + path("e.png")}}) {
            args.push_back(o);
            args.push_back(o == option ? (o == std::string("--screenshot") ? "end=" + bad : bad) : file);
        }
        const Outcome o = kelvora(args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "kelvora: " + bad + ": cannot write: No such file or directory\n");
        EXPECT_EQ(fileText(path("t.jsonl")), "old trace\n");
        EXPECT_EQ(fileText(path("r.keys")), "old recording\n");
        EXPECT_EQ(fileText(path("e.png")), "old picture\n");
    }
}

// Only the file named is ever written: a device stays a device, a symbolic
// link stays a link with its target written, a file that happens to carry a
// temporary-looking name is never touched, and a regular file is replaced
// whole, keeping its permissions.
TEST_F(ProcessTest, OutputsWriteOnlyTheFileTheyName) {
    write("precious", "precious\n");
    write("target.png", "");
    write("kept.jsonl", "old\n");
    ASSERT_EQ(chmod(path("kept.jsonl").c_str(), 0640), 0);
    std::filesystem::create_symlink(path("precious"), path("shot.png.tmp"));
    std::filesystem::create_symlink(path("precious"), path("kept.jsonl.tmp"));
    std::filesystem::create_symlink(path("target.png"), path("link.png"));
    const std::string longName = std::string(255 - 4, 'n') + ".png";
    write("play.keys", "1 SPACE\n2 SPACE\n+5 LEFT\n+20 END\n");
    const Outcome o = kelvora({"--headless", "--keys", path("play.keys"), "--screenshot", "end=" + path("shot.png"),
                               "--screenshot", "end=/dev/null", "--screenshot", "end=" + path("link.png"),
                               "--screenshot", "end=" + path(longName), "--trace", path("kept.jsonl")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(fileText(path("precious")), "precious\n");
    struct stat s {};
    ASSERT_EQ(stat("/dev/null", &s), 0);
    EXPECT_TRUE(S_ISCHR(s.st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.png")));
    const std::string png = fileText(path("shot.png"));
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(fileText(path("target.png")), png);
    EXPECT_EQ(fileText(path(longName)), png);
    ASSERT_EQ(stat(path("kept.jsonl").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0640u);
    EXPECT_TRUE(fileText(path("kept.jsonl")).starts_with("{\"game\":1,"));
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvora")) << entry.path();
}

// A script that is not one is refused at once, whatever its size.
TEST_F(ProcessTest, InputThatCannotBeAScriptIsRefusedWithStatusTwo) {
    write("escape.keys", "1 \x1b]0;owned\x07\x1b[2J\n");
    const struct {
        std::string keys, err;
    } cases[] = {
        {"/dev/zero", "kelvora: /dev/zero: more than 16 MiB: this is not an input script\n"},
        {path("escape.keys"), "kelvora: " + path("escape.keys") +
                                  ":1: unknown key '\\x1b]0;owned\\x07\\x1b[2J' (a key is ESC ENTER SPACE TAB "
                                  "BACKSPACE UP DOWN LEFT RIGHT END or one printable character)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const Outcome o = kelvora({"--headless", "--keys", c.keys});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, c.err);
    }
}

TEST_F(ProcessTest, AHeadlessRunOfAScriptEndsWithStatusZero) {
    write("play.keys", "1 SPACE\n2 SPACE\n+5 LEFT\n+20 END\n");
    const Outcome o = kelvora({"--headless", "--keys", path("play.keys"), "--trace", path("t.jsonl"), "--record",
                               path("r.keys"), "--screenshot", "end=" + path("end.png")});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "");
    const std::string trace = fileText(path("t.jsonl"));
    EXPECT_TRUE(trace.starts_with("{\"game\":1,\"tick\":1,\"read\":3,\"leftCar\":{")) << trace.substr(0, 80);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 24);  // reads 3 .. 26
    const std::vector<std::string> recorded = fileLines(path("r.keys"));
    ASSERT_EQ(recorded.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(recorded.begin() + 1, recorded.begin() + 4),
              (std::vector<std::string>{"1 SPACE", "2 SPACE", "7 LEFT"}));
    EXPECT_TRUE(recorded[4].starts_with("27 CHECK ")) << recorded[4];
    EXPECT_EQ(recorded[5], "27 END");
    EXPECT_TRUE(fileText(path("end.png")).starts_with("\x89PNG\r\n\x1a\n"));
}

// The statistics come after the run, each line under the program's name,
// with the figures that mean something for it: a headless run shows no
// pictures, a run of no play no mean tick, a run of a moment no share of a
// core (its processor time, counted from the process's start, came to more
// than a core's).
TEST_F(ProcessTest, StatisticsComeOnStderrUnderTheProgramsNameWithTheFiguresThatMeanSomething) {
    const struct {
        const char* what;
        const char* script;
        std::string ticks;  // the first line as it starts
    } cases[] = {
        // Reads 3 .. 31 are ticks; the run ends as read 32 begins.
        {"a short stretch of play", "1 SPACE\n2 SPACE\n+30 END\n", "kelvora: stats: ticks run      29 (mean "},
        {"no tick at all", "1 END\n", "kelvora: stats: ticks run      0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("play.keys", c.script);
        const Outcome o = kelvora({"--headless", "--stats", "--keys", path("play.keys")});
        EXPECT_EQ(o.status, 0);
        const std::vector<std::string> lines = textLines(o.err);
        ASSERT_EQ(lines.size(), 2u) << o.err;
        EXPECT_TRUE(lines[0].starts_with(c.ticks)) << lines[0];
        EXPECT_EQ(lines[0].find(" (mean ") != std::string::npos, c.ticks.ends_with("(mean "));
        EXPECT_TRUE(lines[1].starts_with("kelvora: stats: processor time ")) << lines[1];
        EXPECT_EQ(lines[1].find("of a core"), std::string::npos) << lines[1];
    }
}

#if !KELVORA_WINDOW
TEST_F(ProcessTest, WithoutAWindowTheGameRefusesWithStatusOne) {
    const Outcome o = kelvora({});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Sorry, this program requires a 640 x 350 EGA graphics mode.\n");
}
#endif

}  // namespace

namespace {

// A whole game, won with all seven gems and ended at the farewell, kept as a
// recording: every replay must give the same trace and the same pictures.
TEST_F(ProcessTest, TheRecordedWonGameReplaysExactly) {
    const std::string keys = std::string(KELVORA_TEST_DATA) + "/won_game.keys";
    std::string traces[2], cheers[2], farewells[2];
    for (int run = 0; run < 2; ++run) {
        const std::string n = std::to_string(run);
        const Outcome o = kelvora({"--headless", "--keys", keys, "--trace", path("t" + n), "--screenshot",
                                   "4053=" + path("cheer" + n), "--screenshot", "4054=" + path("farewell" + n)});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        traces[run] = fileText(path("t" + n));
        cheers[run] = fileText(path("cheer" + n));
        farewells[run] = fileText(path("farewell" + n));
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(cheers[0], cheers[1]);
    EXPECT_EQ(farewells[0], farewells[1]);
    EXPECT_NE(cheers[0], farewells[0]);
    // One game, which ends with every gem taken on the bottom floor.
    const std::string& trace = traces[0];
    EXPECT_EQ(trace.find("\"game\":2"), std::string::npos);
    const size_t lastLine = trace.rfind('\n', trace.size() - 2) + 1;
    const std::string last = trace.substr(lastLine);
    EXPECT_NE(last.find("\"gemTaken\":[1,1,1,1,1,1,1]"), std::string::npos) << last;
    EXPECT_NE(last.find("\"allGemsTaken\":1"), std::string::npos);
    EXPECT_NE(last.find("\"playerFloor\":6"), std::string::npos);
}

// A recording notes the screen and the state every thousand reads and at
// its end; a replay that finds one otherwise stops there with status 3.
TEST_F(ProcessTest, ARecordingsCheckLinesStopAReplayThatDiverges) {
    const std::string won = std::string(KELVORA_TEST_DATA) + "/won_game.keys";
    ASSERT_EQ(kelvora({"--headless", "--keys", won, "--record", path("r.keys")}).status, 0);
    const std::string recording = fileText(path("r.keys"));
    // "at read N (line L)" for each check line, in the order of the file.
    std::vector<std::pair<std::string, std::string>> checks;
    const std::vector<std::string> lines = textLines(recording);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(" CHECK ") != std::string::npos) {
            const std::string read = lines[i].substr(0, lines[i].find(' '));
            checks.emplace_back(read, "at read " + read + " (line " + std::to_string(i + 1) + ")");
        }
    // Every 1,000 reads at least and a minute of game time, which 1,000 ticks
    // of play fall short of; and where the run ended.
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_GT(std::stol(checks[0].first), 1000);
    EXPECT_GT(std::stol(checks[1].first) - std::stol(checks[0].first), 1000);
    EXPECT_EQ(checks[2].first, "4055");

    const Outcome same = kelvora({"--headless", "--keys", path("r.keys")});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.err, "");

    const struct {
        std::string check;  // the line whose first hash digit is changed
        std::string message;
    } cases[] = {
        {checks[1].first + " CHECK ",
         "between its check " + checks[0].second + ", which held, and its check " + checks[1].second},
        {checks[0].first + " CHECK ", "before its first check, " + checks[0].second},
        {checks[2].first + " CHECK ",
         "between its check " + checks[1].second + ", which held, and its check " + checks[2].second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        std::string altered = recording;
        const size_t at = altered.find(c.check) + c.check.size();
        altered[at] = altered[at] == '0' ? '1' : '0';
        write("altered.keys", altered);
        const Outcome o = kelvora({"--headless", "--keys", path("altered.keys"), "--trace", path("t.jsonl")});
        EXPECT_EQ(o.status, 3);
        EXPECT_EQ(o.err, "kelvora: " + path("altered.keys") + ": replay diverged " + c.message + "\n");
        EXPECT_FALSE(fileText(path("t.jsonl")).empty()) << "the trace of what was played stays";
    }
}

}  // namespace

namespace {

// Driven by a script, as a player would: one LEFT walks the player to the
// hallway's left end, where it stops; one RIGHT walks it to the right end.
TEST_F(ProcessTest, AScriptWalksThePlayerToBothEndsOfTheHallway) {
    write("walk.keys", "1 SPACE\n2 SPACE\n3 LEFT   # tick 1\n+140 RIGHT   # tick 141\n+153 END\n");
    const Outcome o = kelvora({"--headless", "--keys", path("walk.keys"), "--trace", path("t.jsonl")});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> trace = fileLines(path("t.jsonl"));
    ASSERT_EQ(trace.size(), 293u);
    struct At {
        int tick, x, walkingLeft, walkingRight;
    };
    const At expected[] = {
        {1, 438, 1, 0},   {2, 436, 1, 0},   {135, 170, 1, 0}, {136, 170, 0, 0}, {140, 170, 0, 0},
        {141, 172, 0, 1}, {290, 470, 0, 1}, {291, 470, 0, 0}, {293, 470, 0, 0},
    };
    for (const At& e : expected) {
        const std::string& line = trace[e.tick - 1];
        EXPECT_EQ(traceNumber(line, "tick"), e.tick);
        EXPECT_EQ(traceNumber(line, "read"), e.tick + 2) << "the title and the instructions took reads 1 and 2";
        EXPECT_EQ(traceNumber(line, "playerX"), e.x) << "tick " << e.tick;
        EXPECT_EQ(traceNumber(line, "playerWalkingLeft"), e.walkingLeft) << "tick " << e.tick;
        EXPECT_EQ(traceNumber(line, "playerWalkingRight"), e.walkingRight) << "tick " << e.tick;
    }
    // Two pixels a tick, never more.
    for (size_t i = 1; i < trace.size(); ++i)
        EXPECT_LE(std::abs(traceNumber(trace[i], "playerX") - traceNumber(trace[i - 1], "playerX")), 2);
}

}  // namespace
