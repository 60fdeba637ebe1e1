// The video file's frames and container, through FFmpeg's libraries: VP9
// in WebM, H.264 in MP4, or an animated GIF in the sixteen colours. A frame
// goes in only where the picture changed, with its own time, so a screen
// that stands still costs nothing. Called by the process for --video.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "hosts/video/video_format.h"
#include "hosts/video/video_host.h"

// What went wrong, in words for "PATH: what": an encoder missing from
// FFmpeg, or a write that failed ("cannot write: No space left on device").
class VideoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the file's bytes go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // All of the bytes, or false with errno.
    virtual bool write(const uint8_t* bytes, size_t size) = 0;
    // As lseek: the new offset, or -1 with errno (a pipe cannot seek back).
    virtual int64_t seek(int64_t offset, int whence) = 0;
    // What was written, read back from `at` (the MP4's index moves to the
    // front at the end): the bytes read, or -1 with errno.
    virtual int64_t readAt(uint8_t* bytes, size_t size, int64_t at) = 0;
};

class VideoEncoder : public PictureSink {
public:
    // Pictures of the look's width x height: 32-bit ones, or colour indices
    // for a GIF; shown in the look's shape. Throws VideoError.
    VideoEncoder(VideoFormat format, const VideoLook& look, ByteSink& out);
    ~VideoEncoder() override;
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Throw VideoError; after end() the file is complete.
    void picture(const VideoPicture& picture, int64_t micros) override;
    void end(int64_t micros) override;

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
};

// The encoder for a run of --video. Where FFmpeg's libraries sit in a
// module of their own, it is loaded only now: the window and every other run
// start without the hundred and more libraries FFmpeg brings. Throws VideoError.
std::unique_ptr<PictureSink> openVideoEncoder(VideoFormat format, const VideoLook& look, ByteSink& out);
