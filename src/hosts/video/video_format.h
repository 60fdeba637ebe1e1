// The kinds of video `--video` makes, told apart by the file's name. Called
// by the process's checks of the command line and by the video host.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "hosts/common/frame_schedule.h"

enum class VideoFormat {
    webm,  // VP9
    mp4,   // H.264
    gif,   // the screen's sixteen colours, each frame with its delay
};

// By the name's ending, in any case; none for any other name.
inline std::optional<VideoFormat> videoFormatFor(std::string_view path) {
    constexpr std::pair<std::string_view, VideoFormat> kEndings[] = {
        {".webm", VideoFormat::webm}, {".mp4", VideoFormat::mp4}, {".gif", VideoFormat::gif}};
    for (const auto& [ending, format] : kEndings) {
        if (path.size() <= ending.size()) continue;
        const std::string_view end = path.substr(path.size() - ending.size());
        bool same = true;
        for (size_t i = 0; i < end.size(); ++i)
            same = same && (end[i] | 0x20) == ending[i];  // the endings are lower case letters and a dot
        if (same) return format;
    }
    return std::nullopt;
}

// The display refresh a video shows the game at: a 60 Hz window's. A GIF
// counts its delays in hundredths of a second, and browsers show a delay
// under two of them as ten: it shows what a window at 50 Hz would.
inline int64_t framePeriodFor(VideoFormat format) {
    return format == VideoFormat::gif ? 20'000 : FrameSchedule::kSixtyHertzMicros;
}

// The largest picture each format's codec takes: VP9's and H.264's highest
// levels (6.2) hold 35,651,584 pixels a picture, H.264 counting them in
// blocks of 16 x 16, VP9 16,384 and H.264 16,880 a side; a GIF's sides
// are 16-bit numbers.
struct FrameLimit {
    const char* codec;
    int64_t pixels;
    int side;
    int block;  // the pixels are counted in blocks of this side
};
inline FrameLimit frameLimitFor(VideoFormat format) {
    switch (format) {
        case VideoFormat::webm:
            return {"VP9", 35'651'584, 16'384, 1};
        case VideoFormat::mp4:
            return {"H.264", 35'651'584, 16'880, 16};
        case VideoFormat::gif:
            break;
    }
    return {"GIF", int64_t{65'535} * 65'535, 65'535, 1};
}
inline bool frameFits(VideoFormat format, int width, int height) {
    const FrameLimit l = frameLimitFor(format);
    const auto blocks = [&](int side) { return int64_t{(side + l.block - 1) / l.block} * l.block; };
    return width <= l.side && height <= l.side && blocks(width) * blocks(height) <= l.pixels;
}
