/*
 * Renders the replay of a recording into a video file. runVideo joins the parts: the game runs on
 * a VideoHost, which gives its pictures to a VideoFile; that opens the output and the encoder at
 * the first picture, and the encoder writes its bytes back through the same VideoFile. An encoding
 * error is reported there and leaves as ProcessEnd. Once the game has returned, finish() must be
 * called, for only then is the file closed and given its name.
 */
#include "programs/desktop/video_run.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "hosts/video/video_encoder.h"
#include "hosts/video/video_host.h"
#include "programs/desktop/run.h"
#include "programs/session/messages.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"
#include "system/output_file.h"
#include "system/process.h"

// The header's extern declaration gives this const external linkage; without that include it would
// be private to this file and the other users would not link.
const bool kVideosBuilt = true;

namespace {

// A terminal sees how far the video has come this often.
constexpr int64_t kProgressMicros = 250'000;

int64_t wallMicros() {
    using namespace std::chrono;
    // The steady clock never goes back, so setting the system's time cannot hold up the progress
    // line. Only differences between two readings mean anything.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

VideoLook lookFor(const WindowOptions& window, VideoFormat format) {
    VideoLook look;
    look.shownAs = window.shape == PixelShape::monitor ? kMonitorProportion : kSquarePixels;
    look.proportion = videoFrameProportion(format, window);
    std::tie(look.width, look.height) = videoFrameSize(format, window);
    look.mode = window.integerScaling ? ScaleMode::integer : ScaleMode::smooth;
    look.indexed = videoFormatRow(format).indexed;
    look.framePeriodMicros = videoFormatRow(format).framePeriodMicros;
    return look;
}

// The file the encoder writes: made at the first picture, when the game is
// on its screen, as the other outputs are.
class VideoFile : public PictureSink, public ByteSink {
public:
    VideoFile(const VideoTarget& target, const VideoLook& look, long lastRead)
        : target_(target),
          look_(look),
          file_(target.target),
          lastRead_(lastRead),
          showsProgress_(standardErrorIsTerminal()) {}

    void picture(const VideoPicture& picture, int64_t micros) override {
        guarded([&] {
            // Inside guarded, so that a file that cannot be opened is reported like any encoding
            // error.
            if (!encoder_) start();
            encoder_->picture(picture, micros);
        });
        showProgress(micros);
    }
    void end(int64_t micros) override {
        if (encoder_) guarded([&] { encoder_->end(micros); });
    }

    bool write(const uint8_t* bytes, size_t size) override {
        return file_.write({reinterpret_cast<const char*>(bytes), size});
    }
    int64_t seek(int64_t offset, int whence) override { return file_.seek(offset, whence); }
    int64_t readAt(uint8_t* bytes, size_t size, int64_t at) override {
        return file_.readAt(reinterpret_cast<char*>(bytes), size, at);
    }

    // The run ended with `status`: the video is finished and takes its name.
    int finish(VideoHost& host, int status) {
        // Without an encoder no picture came and there is nothing to finish; after a failure the
        // error has been told and the file must not take its name.
        if (!encoder_ || failed_) return status;
        try {
            host.finish();
        } catch (const ProcessEnd& end) {
            return end.status;
        }
        clearProgress();
        // The order matters: if closing fails, putInPlace is not called and whatever bears the
        // name stays.
        if (!file_.close() || !file_.putInPlace()) {
            warn(target_.target.path, "cannot write: " + file_.failure());
            return 1;
        }
        return status;
    }

private:
    void start() {
        if (!file_.open()) throw VideoError("cannot write: " + file_.failure());
        encoder_ = openVideoEncoder(target_.format, look_, *this);
    }

    // An error is told once, with the file's name, and ends the run.
    template <class Step>
    void guarded(Step step) {
        try {
            step();
        } catch (const VideoError& e) {
            clearProgress();
            warn(target_.target.path, e.what());
            // Remembered for finish(), which may still be called after the throw has ended the
            // game.
            failed_ = true;
            throw ProcessEnd{1};
        }
    }

    void showProgress(int64_t micros) {
        const int64_t now = wallMicros();
        if (!showsProgress_ || now - shownAt_ < kProgressMicros) return;
        shownAt_ = now;
        const long read = readsStarted();
        char line[160];
        // Read 500 of 2000 at 75,500,000 micros shows 25% and 1:15.5; five seconds show as 0:05.0.
        // A last read of 0 gives 0% instead of a division by zero.
        const int length =
            std::snprintf(line, sizeof line, "\rkelvora: video: read %ld of %ld (%ld%%), %d:%04.1f of video", read,
                          lastRead_, lastRead_ > 0 ? 100 * read / lastRead_ : 0L, static_cast<int>(micros / 60'000'000),
                          double(micros % 60'000'000) / 1e6);
        std::fputs(line, stderr);
        progressLength_ = length;
    }
    void clearProgress() {
        if (progressLength_ == 0) return;
        // Pads an empty string to the length of the last line, which blanks it, and returns to the
        // line's start for what is printed next.
        std::fprintf(stderr, "\r%*s\r", progressLength_, "");
        progressLength_ = 0;
    }

    const VideoTarget& target_;
    VideoLook look_;
    OutputFile file_;
    // Declared after file_, so destroyed before it: the encoder never outlives the file it writes
    // to.
    std::unique_ptr<PictureSink> encoder_;
    long lastRead_;
    bool showsProgress_;
    bool failed_ = false;
    int64_t shownAt_ = 0;
    int progressLength_ = 0;
};

}  // namespace

int runVideo(const WindowOptions& window, RunPlan& plan) {
    const VideoLook look = lookFor(window, plan.video->format);
    // The read of the script's last line, 0 without one; it serves only the progress line.
    const long lastRead = plan.script && !plan.script->lines.empty() ? plan.script->lines.back().read : 0;
    VideoFile file(*plan.video, look, lastRead);
    VideoHost host(look, file);
    const int status = runGame(host, plan);
    const int finished = file.finish(host, status);
    // A failed run keeps its own status whatever finish() returns; after a run that returned 0, a
    // file that cannot be closed or named still makes it 1.
    return status == 0 ? finished : status;
}
