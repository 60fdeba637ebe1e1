// What the process adds to a run, as a host in front of the real one: it
// feeds the input script, takes the screenshots, writes the trace and the
// recording, and passes everything else on to the real host.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/command_line.h"
#include "app/input_script.h"
#include "app/recorder.h"
#include "app/run_stats.h"
#include "app/script_feed.h"
#include "app/trace.h"
#include "platform/host.h"

// Everything a run needs from the command line, made before anything runs.
struct RunPlan {
    std::optional<InputScript> script;  // none: the real host supplies the keys
    bool endWhenInputRunsOut = false;   // nobody can type (headless)
    std::vector<ScreenshotRequest> screenshots;
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<Recorder> recorder;
    std::optional<RunStats> stats;  // --stats
};

class SessionHost : public Host {
public:
    SessionHost(Host& inner, RunPlan& plan);

    int16_t startMode() override { return inner_.startMode(); }
    bool displayAvailable() override { return inner_.displayAvailable(); }
    void modeChanged(int16_t mode) override { inner_.modeChanged(mode); }
    void beforeRead(long read) override;
    void awaitKeystroke(long read) override;
    void waitUntil(int64_t virtualMicros) override { inner_.waitUntil(virtualMicros); }
    void timeReached(int64_t virtualMicros) override { inner_.timeReached(virtualMicros); }
    void tickEnded(int gameNumber, int tickNumber) override;
    HostReport report() const override { return inner_.report(); }

    void writeStdout(const char* text) override { inner_.writeStdout(text); }
    void consoleWrite(const char* text) override { inner_.consoleWrite(text); }
    TextCursorPosition textCursor() override { return inner_.textCursor(); }
    void clearTextPage() override { inner_.clearTextPage(); }

    // The run has ended with `status`, however it ended: the end screenshots,
    // the recording's END line, every file closed. Returns the exit status:
    // 1 instead of 0 when an output could not be written completely.
    int finish(int status);

private:
    void screenshot(const ScreenshotRequest& request);

    Host& inner_;
    RunPlan& plan_;
    std::optional<ScriptFeed> feed_;
    std::vector<ScreenshotRequest> beforeReads_;  // by read
    size_t nextShot_ = 0;
    bool inRead_ = false;  // the run is inside beforeRead or awaitKeystroke
    bool outputFailed_ = false;
};
