#include "app/run.h"

#include <filesystem>
#include <system_error>

#include "app/usage_error.h"
#include "platform/keyboard_buffer.h"
#include "platform/platform.h"
#include "platform/process_end.h"
#include "shell/game_loop.h"

namespace {

// An output must not destroy the script it replays.
void refuseOverwritingScript(const Options& options) {
    if (!options.keysPath) return;
    const auto check = [&](const std::string& output, const char* option) {
        std::error_code error;
        if (std::filesystem::equivalent(output, *options.keysPath, error))
            throw fileError(output, std::string(option) + " would overwrite the input script");
    };
    if (options.recordPath) check(*options.recordPath, "--record");
    if (options.tracePath) check(*options.tracePath, "--trace");
    for (const ScreenshotRequest& r : options.screenshots) check(r.path, "--screenshot");
}

// The recorder hears of every keystroke for as long as the game runs.
class ObserverScope {
public:
    explicit ObserverScope(Recorder* recorder) {
        if (recorder) setKeystrokeObserver([recorder](long read, Keystroke k) { recorder->keystroke(read, k); });
    }
    ~ObserverScope() { setKeystrokeObserver(nullptr); }
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;
};

}  // namespace

RunPlan prepareRun(const Options& options) {
    RunPlan plan;
    if (options.keysPath)
        plan.script = loadInputScript(*options.keysPath);
    else if (options.headless)
        plan.script = InputScript{};  // no keys at all: the run ends before read 1
    plan.endWhenInputRunsOut = options.headless;
    refuseOverwritingScript(options);
    plan.screenshots = options.screenshots;
    if (options.tracePath) plan.trace = std::make_unique<TraceWriter>(*options.tracePath);
    if (options.recordPath) plan.recorder = std::make_unique<Recorder>(*options.recordPath);
    if (options.stats) plan.stats.emplace();
    return plan;
}

int runGame(Host& real, RunPlan& plan) {
    SessionHost session(real, plan);
    startPlatform(session);
    int status = 0;
    {
        ObserverScope observing(plan.recorder.get());
        try {
            mainRoutine();
        } catch (const ProcessEnd& end) {
            status = end.status;
        }
    }
    return session.finish(status);
}
