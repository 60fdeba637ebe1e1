// The kelvora program itself, run as a child process: exit status, what it
// prints, what it refuses before running anything, and a clean end at a
// signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/temp_dir.h"
#include "support/trace_lines.h"

extern char** environ;

namespace {

struct Outcome {
    int status = -1;  // the exit status; minus the signal's number when one killed it
    std::string out, err;
};

int exitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return -WTERMSIG(waitStatus);
    return -1000;
}

class ProcessTest : public TempDirTest {
protected:
    // Starts kelvora with the arguments, stdin from /dev/null, stdout and
    // stderr to files; never through a shell.
    pid_t start(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        std::string program = KELVORA_BINARY;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, path("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(error, 0) << "cannot start " << program;
        return error == 0 ? pid : -1;
    }
    Outcome finish(pid_t pid) {
        Outcome o;
        int waitStatus = 0;
        if (pid > 0 && waitpid(pid, &waitStatus, 0) == pid) o.status = exitStatus(waitStatus);
        o.out = fileText(path("stdout"));
        o.err = fileText(path("stderr"));
        return o;
    }
    Outcome kelvora(const std::vector<std::string>& args) { return finish(start(args)); }
};

TEST_F(ProcessTest, HelpAndVersionGoToStandardOutput) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--version"}, "kelvora " KELVORA_VERSION "\n"},
        {{"--help"}, kHelpText},
        {{"--headless", "--help"}, kHelpText},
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
        {{"--headless", "--trace", path("no/such/dir/t.jsonl")},
         "kelvora: " + path("no/such/dir/t.jsonl") + ": cannot write: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome o = kelvora(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, c.err + "\n");
        EXPECT_EQ(o.out, "");  // not even the game's refusal: nothing ran
        for (const char* output : {"t.jsonl", "e.png", "r.keys"}) EXPECT_FALSE(std::filesystem::exists(path(output)));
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
    EXPECT_TRUE(fileText(path("r.keys")).ends_with("\n1 SPACE\n2 SPACE\n7 LEFT\n27 END\n"));
    EXPECT_TRUE(fileText(path("end.png")).starts_with("\x89PNG\r\n\x1a\n"));
}

#if !KELVORA_WINDOW
TEST_F(ProcessTest, WithoutAWindowTheGameRefusesWithStatusOne) {
    const Outcome o = kelvora({});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "Sorry, this program requires a 640 x 350 EGA graphics mode.\n");
}
#endif

// The trace comes through a FIFO: its first line shows the game is running
// with the handlers in place before the signal is sent. The FIFO is read
// without blocking, so a child that dies early cannot hang the test.
TEST_F(ProcessTest, ASignalEndsTheRunCleanlyWithItsStatus) {
    write("long.keys", "1 SPACE\n2 SPACE\n+100000000 END\n");
    ASSERT_EQ(mkfifo(path("trace.fifo").c_str(), 0600), 0);
    const int fifo = open(path("trace.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    const pid_t pid = start({"--headless", "--keys", path("long.keys"), "--trace", path("trace.fifo"), "--record",
                             path("r.keys"), "--screenshot", "end=" + path("end.png")});
    ASSERT_GT(pid, 0);

    std::string text;
    bool signalled = false;
    int waitStatus = 0;
    bool exited = false;
    while (!exited) {
        pollfd ready{fifo, POLLIN, 0};
        poll(&ready, 1, 100);
        char chunk[4096];
        const ssize_t n = read(fifo, chunk, sizeof chunk);
        if (n > 0) {
            text.append(chunk, size_t(n));
            if (!signalled && text.find('\n') != std::string::npos) {
                kill(pid, SIGTERM);
                signalled = true;
            }
            continue;
        }
        exited = waitpid(pid, &waitStatus, WNOHANG) == pid;
    }
    // Whatever the child wrote before it exited.
    for (char chunk[4096];;) {
        const ssize_t n = read(fifo, chunk, sizeof chunk);
        if (n <= 0) break;
        text.append(chunk, size_t(n));
    }
    close(fifo);

    EXPECT_TRUE(signalled);
    EXPECT_EQ(exitStatus(waitStatus), 128 + SIGTERM);
    EXPECT_EQ(fileText(path("stderr")), "");
    ASSERT_TRUE(text.ends_with("}\n"));
    const long lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_GE(lines, 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), '{'), lines * 3);  // each line and its two cars
    const std::string record = fileText(path("r.keys"));
    EXPECT_TRUE(record.ends_with(" END\n")) << record;
    EXPECT_TRUE(fileText(path("end.png")).starts_with("\x89PNG\r\n\x1a\n"));
}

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
