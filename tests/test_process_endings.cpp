// How a run of the program ends when it is stopped from outside: a signal, a
// reader that goes away, the file size limit. Each ends the run cleanly, with
// its status, the trace on a whole line and the recording complete, and the
// recording replays to the very screen and trace of the stopped run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/process_fixture.h"

namespace {

using namespace std::chrono_literals;

// Past the title and the instructions, then play with no key until the guard
// catches the player (a few hundred ticks) and the lose prompt waits.
const char kLongPlay[] = "1 SPACE\n2 SPACE\n+100000000 END\n";

struct Stopped {
    Outcome outcome;
    std::string trace;  // what came through the pipe
};

bool wholeLines(const std::string& text) { return text.empty() || text.ends_with("}\n"); }
long countOf(const std::string& text, char c) { return std::count(text.begin(), text.end(), c); }

// Done to the child once the trace has `lines` lines; it may close the pipe
// (readEnd becomes -1).
struct Step {
    long lines;
    std::function<void(pid_t, int& readEnd)> act;
};

Step signalAt(long lines, int sig) {
    return {lines, [sig](pid_t pid, int&) { kill(pid, sig); }};
}

class EndingTest : public ProcessTest {
protected:
    // Plays with the trace on a pipe, doing the steps as the lines come.
    Stopped playAndStop(const std::vector<Step>& steps, ChildSetup setup = {}) {
        write("long.keys", kLongPlay);
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        setup.stdoutFd = fds[1];
        const pid_t pid = start({"--headless", "--keys", path("long.keys"), "--trace", "/dev/stdout", "--record",
                                 path("r.keys"), "--screenshot", "end=" + path("end.png")},
                                setup);
        close(fds[1]);
        int readEnd = fds[0];
        Stopped s;
        size_t done = 0;
        int waitStatus = 0;
        // Guard against a child that does not stop; a stopped run ends at once.
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            if (readEnd >= 0) {
                pollfd ready{readEnd, POLLIN, 0};
                poll(&ready, 1, 100);
                char chunk[65536];
                const ssize_t n = read(readEnd, chunk, sizeof chunk);
                if (n > 0) s.trace.append(chunk, size_t(n));
                if (n == 0) {
                    close(readEnd);
                    readEnd = -1;
                }
            } else {
                std::this_thread::sleep_for(10ms);
            }
            while (done < steps.size() && countOf(s.trace, '\n') >= steps[done].lines) steps[done++].act(pid, readEnd);
            if (readEnd < 0 && waitpid(pid, &waitStatus, WNOHANG) == pid) break;
            if (std::chrono::steady_clock::now() > giveUp) {
                kill(pid, SIGKILL);
                waitpid(pid, &waitStatus, 0);
                ADD_FAILURE() << "the run did not end";
                break;
            }
        }
        if (readEnd >= 0) close(readEnd);
        s.outcome.status = exitStatus(waitStatus);
        s.outcome.err = fileText(path("stderr"));
        return s;
    }

    // The recording played back headless: its trace and its last screen.
    Outcome replay(const std::string& recording) {
        return kelvora({"--headless", "--keys", recording, "--trace", path("replay.jsonl"), "--screenshot",
                        "end=" + path("replay.png")});
    }
};

TEST_F(EndingTest, EachSignalEndsTheRunCleanlyAndItsRecordingReplaysToTheSameScreen) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(strsignal(sig));
        const Stopped s = playAndStop({signalAt(1, sig)});
        EXPECT_EQ(s.outcome.status, 128 + sig);
        EXPECT_EQ(s.outcome.err, "");
        ASSERT_TRUE(wholeLines(s.trace)) << s.trace.substr(s.trace.size() - std::min<size_t>(80, s.trace.size()));
        EXPECT_EQ(countOf(s.trace, '{'), countOf(s.trace, '\n') * 3);  // each line and its two cars
        const std::string recording = fileText(path("r.keys"));
        EXPECT_NE(recording.find(" END"), std::string::npos) << recording;

        const Outcome r = replay(path("r.keys"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(fileText(path("replay.jsonl")), s.trace);
        const std::string shown = fileText(path("end.png"));
        EXPECT_TRUE(shown.starts_with("\x89PNG"));
        EXPECT_EQ(fileText(path("replay.png")), shown);
    }
}

// --trace /dev/stdout | head: the reader goes away. The write error is the
// run's end (status 1, said once with the file), not a silent death by SIGPIPE.
TEST_F(EndingTest, AReaderThatGoesAwayEndsTheRunWithTheWriteError) {
    const Stopped s = playAndStop({{3, [](pid_t, int& readEnd) {
                                        close(readEnd);
                                        readEnd = -1;
                                    }}});
    EXPECT_EQ(s.outcome.status, 1);
    EXPECT_EQ(s.outcome.err, "kelvora: /dev/stdout: cannot write: Broken pipe\n");
    const std::string recording = fileText(path("r.keys"));
    EXPECT_NE(recording.find(" END"), std::string::npos) << recording;
    const Outcome r = replay(path("r.keys"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileText(path("replay.png")), fileText(path("end.png")));
}

// ulimit -f: the trace fills the largest file allowed. What fitted is kept,
// cut back to whole lines, and the recording replays to where the run ended.
TEST_F(EndingTest, TheFileSizeLimitEndsTheRunWithTheWriteErrorAndKeepsWholeLines) {
    constexpr rlim_t kLimit = 200 * 1024;
    write("long.keys", kLongPlay);
    ChildSetup limited;
    limited.beforeExec = [] {
        const rlimit limit{kLimit, kLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    const Outcome o = finish(start({"--headless", "--keys", path("long.keys"), "--trace", path("t.jsonl"), "--record",
                                    path("r.keys"), "--screenshot", "end=" + path("end.png")},
                                   limited));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "kelvora: " + path("t.jsonl") + ": cannot write: File too large\n");
    const std::string trace = fileText(path("t.jsonl"));
    EXPECT_LE(trace.size(), kLimit);
    EXPECT_GT(trace.size(), kLimit - 2000);  // a line is about a kilobyte
    EXPECT_TRUE(wholeLines(trace));
    const Outcome r = replay(path("r.keys"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileText(path("replay.jsonl")), trace);
    EXPECT_EQ(fileText(path("replay.png")), fileText(path("end.png")));
}

// Under nohup SIGHUP arrives ignored; it stays so, and the game goes on
// until something else ends it.
TEST_F(EndingTest, ASignalIgnoredAtTheStartStaysIgnored) {
    ChildSetup nohup;
    nohup.beforeExec = [] { signal(SIGHUP, SIG_IGN); };
    const Stopped s = playAndStop({signalAt(1, SIGHUP), signalAt(100, SIGTERM)}, nohup);
    EXPECT_EQ(s.outcome.status, 128 + SIGTERM);
    EXPECT_GE(countOf(s.trace, '\n'), 100);
}

}  // namespace

namespace {

// Whether the child sleeps: a headless run only ever does on an output that
// does not take its bytes (a FIFO with no reader, or a reader that has
// stopped reading).
bool asleep(pid_t pid) {
    const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(") ");
    return paren != std::string::npos && stat[paren + 2] == 'S';
}

// A guard against a hang, not a wait for time to pass: the child stands at
// its output within moments.
bool standsAtAnOutput(pid_t pid) {
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    for (int seen = 0; std::chrono::steady_clock::now() < giveUp; std::this_thread::sleep_for(10ms)) {
        seen = asleep(pid) ? seen + 1 : 0;
        if (seen == 5) return true;
    }
    return false;
}

// Everything written into a FIFO until its writer closes it, read on a
// thread of its own.
class FifoReader {
public:
    explicit FifoReader(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] {
            const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            char chunk[4096];
            for (ssize_t n; fd >= 0 && (n = read(fd, chunk, sizeof chunk)) > 0;) text_.append(chunk, size_t(n));
            if (fd >= 0) close(fd);
        });
    }
    // After the writer is gone: a reader still waiting for one to come is let go.
    std::string text() {
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
        thread_.join();
        return text_;
    }

private:
    std::string path_, text_;
    std::thread thread_;
};

struct FifoCase {
    const char* what;
    std::vector<std::string> outputs;  // "FIFO" stands for the FIFO's path
    enum { stalledReader, noReader, wholeReader } reader;
    std::string endLine;  // the recording's last line as it starts; "" for no recording
};

// An output that is a FIFO nobody reads, or whose reader has stopped, and a
// signal while the run stands at it: the run ends with the signal's status
// within moments, says which output it gave up, and finishes the others; its
// recording is whole and replays to the same end.
TEST_F(EndingTest, AFifoThatNobodyReadsGivesWayToASignal) {
    const FifoCase cases[] = {
        {"the trace, its reader stalled",
         {"--trace", "FIFO", "--record", "r.keys", "--screenshot", "end=end.png"},
         FifoCase::stalledReader,
         ""},
        {"a screenshot before read 100",
         {"--screenshot", "100=FIFO", "--record", "r.keys", "--trace", "t.jsonl", "--screenshot", "end=end.png"},
         FifoCase::noReader,
         "100 END"},
        {"the end's screenshot",
         {"--screenshot", "end=FIFO", "--record", "r.keys", "--trace", "t.jsonl"},
         FifoCase::noReader,
         ""},
        {"the recording, before the game starts", {"--record", "FIFO", "--trace", "t.jsonl"}, FifoCase::noReader, ""},
    };
    write("long.keys", kLongPlay);
    for (const FifoCase& c : cases) {
        for (const int sig : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(c.what) + ", " + strsignal(sig));
            for (const char* old : {"fifo", "r.keys", "t.jsonl", "end.png"}) std::filesystem::remove(path(old));
            ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
            std::vector<std::string> args = {"--headless", "--keys", path("long.keys")};
            for (const std::string& o : c.outputs) {
                const size_t fifo = o.find("FIFO");
                args.push_back(fifo != std::string::npos ? o.substr(0, fifo) + path("fifo")
                               : o.starts_with("--")     ? o
                               : o.find('=') != std::string::npos
                                   ? o.substr(0, o.find('=') + 1) + path(o.substr(o.find('=') + 1))
                                   : path(o));
            }
            // A reader that opens the FIFO and never reads.
            const int stalled =
                c.reader == FifoCase::stalledReader ? open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
            const pid_t pid = start(args);
            ASSERT_TRUE(standsAtAnOutput(pid)) << "the run never stood at its FIFO";
            kill(pid, sig);
            const Outcome o = finish(pid);
            if (stalled >= 0) close(stalled);
            EXPECT_EQ(o.status, 128 + sig);
            EXPECT_EQ(o.err,
                      "kelvora: " + path("fifo") + ": cannot write: nobody read it once a signal had ended the run\n");
            const std::string recording = fileText(path("r.keys"));
            if (c.outputs[1] == "FIFO" && c.outputs[0] == "--record") {
                EXPECT_FALSE(std::filesystem::exists(path("t.jsonl"))) << "no output is made when one cannot be";
                continue;
            }
            const std::vector<std::string> lines = textLines(recording);
            ASSERT_FALSE(lines.empty());
            EXPECT_TRUE(lines.back().starts_with(c.endLine.empty() ? lines.back() : c.endLine)) << lines.back();
            EXPECT_NE(lines.back().find(" END"), std::string::npos) << lines.back();
            const Outcome r = replay(path("r.keys"));
            EXPECT_EQ(r.status, 0) << r.err;
            if (std::filesystem::exists(path("end.png"))) {
                EXPECT_EQ(fileText(path("replay.png")), fileText(path("end.png")));
            }
            if (std::filesystem::exists(path("t.jsonl"))) {
                EXPECT_EQ(fileText(path("replay.jsonl")), fileText(path("t.jsonl")));
            }
        }
    }
}

// The recording itself into a FIFO, read as it comes, while the run stands
// at another that nobody reads: the recording arrives whole through it.
TEST_F(EndingTest, ARecordingReadThroughAFifoArrivesWholeWhenASignalEndsTheRun) {
    write("long.keys", kLongPlay);
    ASSERT_EQ(mkfifo(path("record.fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("shot.fifo").c_str(), 0600), 0);
    FifoReader reader(path("record.fifo"));
    const pid_t pid = start({"--headless", "--keys", path("long.keys"), "--record", path("record.fifo"), "--trace",
                             path("t.jsonl"), "--screenshot", "100=" + path("shot.fifo")});
    ASSERT_TRUE(standsAtAnOutput(pid));
    kill(pid, SIGTERM);
    const Outcome o = finish(pid);
    const std::string recording = reader.text();
    EXPECT_EQ(o.status, 128 + SIGTERM);
    EXPECT_EQ(o.err,
              "kelvora: " + path("shot.fifo") + ": cannot write: nobody read it once a signal had ended the run\n");
    const std::vector<std::string> lines = textLines(recording);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "100 END");
    write("r.keys", recording);
    const Outcome r = replay(path("r.keys"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileText(path("replay.jsonl")), fileText(path("t.jsonl")));
}

}  // namespace
