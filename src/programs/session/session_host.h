// What the process adds to a run, as a host in front of the real one: it
// feeds the input script, takes the screenshots, writes the trace and the
// recording, and passes everything else on to the real host.
// Called by the rest of the session and the desktop program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/video/video_format.h"
#include "programs/session/input_script.h"
#include "programs/session/recorder.h"
#include "programs/session/run_digest.h"
#include "programs/session/run_stats.h"
#include "programs/session/script_feed.h"
#include "programs/session/trace.h"
#include "services/host.h"
#include "system/output_file.h"

// The exit status of a replay that no longer shows what its recording saw.
constexpr int kDivergedStatus = 3;

struct VideoTarget {
    VideoFormat format;
    OutputTarget target;
};

struct Screenshot {
    std::optional<long> beforeRead;  // none: at the end of the run
    OutputTarget target;
};

// Everything a run needs from the command line, checked before anything
// runs. No output exists before the game is on its screen.
struct RunPlan {
    std::optional<InputScript> script;  // none: the real host supplies the keys
    bool endWhenInputRunsOut = false;   // nobody can type (headless)
    bool holdsWaits = false;            // a replay somebody watches (or a video): each wait as long as it was
    std::vector<Screenshot> screenshots;
    std::optional<OutputTarget> trace, recording;
    std::optional<VideoTarget> video;  // the run goes to a video instead of a window
    std::optional<RunStats> stats;     // --stats
};

class SessionHost : public Host {
public:
    SessionHost(Host& inner, RunPlan& plan);
    ~SessionHost() override;
    SessionHost(const SessionHost&) = delete;
    SessionHost& operator=(const SessionHost&) = delete;

    // The services have just started on this host: game time zero.
    void begin();

    int16_t startMode() override { return inner_.startMode(); }
    bool displayAvailable() override { return inner_.displayAvailable(); }
    void modeChanged(int16_t mode) override;
    void beforeRead(long read) override;
    void awaitKeystroke(long read) override;
    void waitUntil(int64_t virtualMicros) override;
    void timeReached(int64_t virtualMicros) override {
        passOn([&] { inner_.timeReached(virtualMicros); });
    }
    void tickEnded(int gameNumber, int tickNumber) override;
    HostReport report() const override { return inner_.report(); }

    void writeStdout(const char* text) override { inner_.writeStdout(text); }
    void consoleWrite(const char* text) override { inner_.consoleWrite(text); }
    TextCursorPosition textCursor() override { return inner_.textCursor(); }
    void clearTextPage() override { inner_.clearTextPage(); }

    // The run has ended with `status`, however it ended: the replay's last
    // word on its checks, the recording's END line and the trace, then the
    // end screenshots (a FIFO among them may wait for its reader), every file
    // closed. Returns the exit status: 1 instead of 0 when an output could
    // not be written completely, 3 when a replay failed a check or ended
    // before one. Throws nothing but std::bad_alloc.
    int finish(int status);

    // The lines the recording would end with if the run stopped here, as a
    // closed window stops it: the wait standing now, the check and the END.
    // Empty without a recording. (The page offers the game it is playing.)
    std::string recordingEnd() const;
    // The session of the run under way, if any.
    static const SessionHost* running() { return running_; }

private:
    // Where a run stopped now ends: inside read N, which the replay stops
    // just before, or some game time after read N - 1 began.
    struct StopPoint {
        long read;
        std::optional<int64_t> afterNanos;
    };
    StopPoint stopPoint() const;
    // The wait standing until `now` (real time), in whole milliseconds, if
    // it is one to note.
    std::optional<int64_t> waitedMillis(int64_t now) const;
    // The check line an END at this read after these lines needs; none when
    // the last one noted is it.
    std::optional<RunDigest> endCheck(long endRead, const ScriptLinesHash& lines) const;

    void openOutputs();
    [[noreturn]] static void endForOutputs();
    void endOnWriteError();
    // Calls into the real host: a run that ends in one was ended by it.
    template <typename Call>
    void passOn(Call call) {
        inHost_ = true;
        call();
        inHost_ = false;
    }
    void armEndBetweenReads(long lastRead);
    bool stoppedAtEndTime() const;
    void screenshot(const Screenshot& shot);
    void noteCheck(long read);
    // The script's check lines at this read, but the one for the end.
    void compareChecks(long read);
    bool holds(const ScriptCheck& check);
    int replayVerdict(int status);
    void finishRecording(int64_t endedAt);
    void noteWait(int64_t now);
    void holdRecordedWait(long read);
    static RunDigest checkDigest();

    static const SessionHost* running_;
    Host& inner_;
    RunPlan& plan_;
    std::optional<ScriptFeed> feed_;
    std::vector<Screenshot> beforeReads_;  // by read
    size_t nextShot_ = 0;
    std::optional<TraceWriter> trace_;
    std::optional<Recorder> recorder_;
    bool started_ = false;          // the game reached its screen: the outputs are open
    bool inRead_ = false;           // the run is inside beforeRead or awaitKeystroke
    bool inHost_ = false;           // the run is inside a call to the real host
    bool reachedEnd_ = false;       // the feed came to the script's END line
    int64_t readBeganAt_ = 0;       // game time when the last read began
    std::optional<int64_t> endAt_;  // the script's END between reads, in game time
    bool outputFailed_ = false;

    // The recording's last check line.
    long lastNotedRead_ = 0;
    int64_t lastNotedAt_ = 0;  // game time, microseconds
    RunDigest lastNoted_;
    uint64_t lastNotedLines_ = 0;

    size_t nextCheck_ = 0;
    const ScriptCheck* finalCheck_ = nullptr;  // the one at the END's read, compared as the run ends
    const ScriptCheck* lastHeld_ = nullptr;    // the last check that matched
    std::optional<long> waitingRead_;          // the read that stands waiting, until its key comes
    int64_t waitStartedAt_ = 0;                // real time, microseconds
};
