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
