/*
 * Turns the parsed options into a plan, then plays the game by that plan. Preparing refuses bad
 * combinations by throwing, before the game starts. Running puts a SessionHost between the
 * platform and the real host, turns whatever ends the main routine into an exit status, and lets
 * the session finish its outputs and settle the final status.
 */
#include "app/run.h"

#include <cstdio>
#include <exception>
#include <new>

#include "app/usage_error.h"
#include "app/video_run.h"
#include "platform/platform.h"
#include "platform/process_end.h"
#include "shell/game_loop.h"

namespace {

// Borrows its strings: the path points into the Options, which must outlive the list.
struct NamedFile {
    const char* option;
    const std::string* path;
};

// No output may destroy the script it replays, nor two outputs write over
// each other.
void refuseCollisions(const Options& options) {
    std::vector<NamedFile> outputs;
    if (options.recordPath) outputs.push_back({"--record", &*options.recordPath});
    if (options.tracePath) outputs.push_back({"--trace", &*options.tracePath});
    if (options.videoPath) outputs.push_back({"--video", &*options.videoPath});
    for (const ScreenshotRequest& r : options.screenshots) outputs.push_back({"--screenshot", &r.path});
    for (size_t i = 0; i < outputs.size(); ++i) {
        const NamedFile& a = outputs[i];
        if (options.keysPath && sameFile(*a.path, *options.keysPath))
            throw fileError(*a.path, std::string(a.option) + " would overwrite the input script");
        // Each pair is tested once, the later output against the earlier: with --record and
        // --video on one file, the error is about --video and names --record as the writer.
        for (size_t j = 0; j < i; ++j)
            if (sameFile(*a.path, *outputs[j].path))
                throw fileError(*a.path, std::string(a.option) + " names the file that " + outputs[j].option +
                                             " writes (" + shownName(*outputs[j].path) + ")");
    }
}

}  // namespace

RunPlan prepareRun(const Options& options) {
    RunPlan plan;
    if (options.keysPath)
        plan.script = loadInputScript(*options.keysPath);
    else if (options.headless)
        plan.script = InputScript{};  // no keys at all: the run ends before read 1
    // From here on the script is unset only when there is neither a keys path nor a headless run.
    plan.endWhenInputRunsOut = options.headless;
    // A video shows what a window replaying the recording would.
    plan.holdsWaits = options.keysPath && (!options.headless || options.videoPath);
    if (options.videoPath) {
        if (!kVideosBuilt) throw UsageError("--video: this build makes no videos (built without FFmpeg's libraries)");
        if (!options.keysPath) throw UsageError("--video needs --keys: the recording it renders");
    }
    refuseCollisions(options);
    if (options.videoPath) {
        // The format is settled first, so a name with an unknown ending is refused before any
        // output goes through checkedOutput.
        const std::optional<VideoFormat> format = videoFormatFor(*options.videoPath);
        if (!format) throw fileError(*options.videoPath, "--video makes .webm, .mp4 or .gif files, as the name ends");
        plan.video = VideoTarget{*format, checkedOutput(*options.videoPath)};
    }
    if (options.tracePath) plan.trace = checkedOutput(*options.tracePath);
    if (options.recordPath) plan.recording = checkedOutput(*options.recordPath);
    for (const ScreenshotRequest& r : options.screenshots)
        plan.screenshots.push_back({r.beforeRead, checkedOutput(r.path)});
    if (options.stats) plan.stats.emplace();
    return plan;
}

int runGame(Host& real, RunPlan& plan) {
    // The platform gets the session, not the real host, so reads and waits pass through it before
    // they reach `real`.
    SessionHost session(real, plan);
    startPlatform(session);
    session.begin();
    int status = 0;
    try {
        mainRoutine();
    } catch (const ProcessEnd& end) {
        // The ordinary way to stop from deep inside the game: the session throws it too, with 0
        // when the script reaches its END.
        status = end.status;
    } catch (const std::bad_alloc&) {
        warn("out of memory");
        status = 1;
    } catch (const std::exception& e) {
        warn(e.what());
        status = 1;
    } catch (...) {
        warn("the run ended on an error it cannot name");
        status = 1;
    }
    // Reached after a normal return and after every exception caught above, so a failed run still
    // gets its outputs finished.
    return session.finish(status);
}
