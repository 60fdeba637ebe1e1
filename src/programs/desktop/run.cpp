/*
 * Turns the parsed options into the plan of a run, and works out the shape and size of a video's
 * pictures. prepareRun loads the script, refuses options that contradict each other or name the
 * same file, and only then checks the outputs one by one and puts them in the plan; the first
 * refusal throws and no plan comes back. The size functions also serve the video run, so the size
 * checked here is the size encoded there.
 */
#include "programs/desktop/run.h"

#include <cstdio>

#include "hosts/common/scaler.h"
#include "hosts/video/video_format.h"
#include "programs/desktop/video_run.h"
#include "programs/session/usage_error.h"

namespace {

// Borrows its path from the Options, which must outlive it.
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
        // Looks only at the outputs before this one, so each pair is compared once: the third
        // output meets the first and the second. Two screenshots to one file are refused as well.
        for (size_t j = 0; j < i; ++j)
            if (sameFile(*a.path, *outputs[j].path))
                throw fileError(*a.path, std::string(a.option) + " names the file that " + outputs[j].option +
                                             " writes (" + shownName(*outputs[j].path) + ")");
    }
}

// A picture larger than its codec takes would fail only once the run had
// taken the memory for it: refused first, with the largest scale that fits.
void refuseOversizedVideo(VideoFormat format, const WindowOptions& window) {
    const auto [width, height] = videoFrameSize(format, window);
    if (frameFits(format, width, height)) return;
    WindowOptions smaller = window;
    int fits = window.scale;
    do {
        // Lowered before the test, since the scale asked for has already failed: after 8 come 7,
        // then 6, until one fits.
        smaller.scale = --fits;
    } while (fits > 1 &&
             !frameFits(format, videoFrameSize(format, smaller).first, videoFrameSize(format, smaller).second));
    throw UsageError("--video: pictures of " + std::to_string(width) + " x " + std::to_string(height) + " (--scale " +
                     std::to_string(window.scale) + ") are larger than " +
                     std::string(videoFormatRow(format).codecName) + " takes; --scale " + std::to_string(fits) +
                     " is the largest that fits");
}

}  // namespace

Proportion videoFrameProportion(VideoFormat format, const WindowOptions& window) {
    const Proportion shown = window.shape == PixelShape::monitor ? kMonitorProportion : kSquarePixels;
    // Only an indexed format is drawn in the monitor's shape. For the others lookFor passes the
    // shown shape on separately, as shownAs.
    return videoFormatRow(format).indexed ? shown : kSquarePixels;
}

std::pair<int, int> videoFrameSize(VideoFormat format, const WindowOptions& window) {
    const Proportion p = videoFrameProportion(format, window);
    // A scale of 0 means none was given and becomes kVideoScale, so the picture is 2 * p.width by
    // 2 * p.height; --scale 3 makes it three times each.
    const int times = window.scale ? window.scale : kVideoScale;
    return {p.width * times, p.height * times};
}

RunPlan prepareRun(const Options& options) {
    RunPlan plan;
    if (options.keysPath)
        plan.script = loadInputScript(*options.keysPath);
    else if (options.headless)
        plan.script = InputScript{};  // no keys at all: the run ends before read 1
    plan.endWhenInputRunsOut = options.headless;
    // A video shows what a window replaying the recording would.
    plan.holdsWaits = options.keysPath && (!options.headless || options.videoPath);
    if (options.videoPath) {
        // Has to be refused here, with a message: the runVideo of such a build throws a bare
        // ProcessEnd, for which main prints nothing.
        if (!kVideosBuilt) throw UsageError("--video: this build makes no videos (built without FFmpeg's libraries)");
        if (!options.keysPath) throw UsageError("--video needs --keys: the recording it renders");
    }
    refuseCollisions(options);
    if (options.videoPath) {
        const std::optional<VideoFormat> format = videoFormatFor(*options.videoPath);
        if (!format)
            throw fileError(*options.videoPath, "--video makes " + videoEndings() + " files, as the name ends");
        refuseOversizedVideo(*format, options.window);
        // main chooses runVideo by this field being set.
        plan.video = VideoTarget{*format, checkedOutput(*options.videoPath)};
    }
    if (options.tracePath) plan.trace = checkedOutput(*options.tracePath);
    if (options.recordPath) plan.recording = checkedOutput(*options.recordPath);
    for (const ScreenshotRequest& r : options.screenshots)
        plan.screenshots.push_back({r.beforeRead, checkedOutput(r.path)});
    if (options.stats) plan.stats.emplace();
    return plan;
}
