// The kinds of video `--video` makes, one row each, told apart by the file's
// name: the command line's help and refusal, the run's choice and the
// encoder all come from this table. Called by the session (the command
// line, the run's checks, the video's run) and by the video host's encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/frame_schedule.h"

enum class VideoFormat { webm, mp4, gif };

struct VideoFormatRow {
    VideoFormat format;
    std::string_view ending;     // of the file's name, lower case letters and a dot
    std::string_view container;  // FFmpeg's name of the muxer
    std::string_view codec;      // FFmpeg's name of the encoder
    // The encoder's options, key=value:key=value. The lossy ones are tuned
    // for a screen that mostly stands still with a few small figures moving
    // on it: their speed settings keep three minutes of play well under a
    // minute to encode.
    std::string_view options;
    std::string_view containerOptions;   // the muxer's, likewise
    std::string_view unseekableOptions;  // the muxer's, when the file cannot seek back (a pipe)
    bool indexed;                        // the screen's own colours, rather than a television's
    int timeUnitsPerSecond;              // the container's clock
    int64_t framePeriodMicros;           // the display refresh the video shows the game at
    std::string_view help;               // what --help says of it
};

inline constexpr VideoFormatRow kVideoFormats[] = {
    // Most of VP9's time goes in its work on each frame, which more threads
    // than its four tiles do not shorten; blocks that barely change are left
    // as they were, and nothing is spent on adapting the quality across the
    // frame.
    {VideoFormat::webm, ".webm", "webm", "libvpx-vp9",
     "deadline=realtime:cpu-used=8:row-mt=1:tile-columns=2:threads=4:crf=32:b=0:lag-in-frames=0:g=600:"
     "aq-mode=0:static-thresh=100",
     "", "", false, 1000, FrameSchedule::kSixtyHertzMicros, "VP9"},
    // A pipe gets the index with each fragment instead of at the start.
    {VideoFormat::mp4, ".mp4", "mp4", "libx264", "preset=veryfast:crf=24:g=600:threads=8", "",
     "movflags=frag_keyframe+empty_moov", false, 1000, FrameSchedule::kSixtyHertzMicros, "H.264"},
    // A GIF counts its delays in hundredths of a second, and browsers show a
    // delay under two of them as ten: it shows what a window at 50 Hz would.
    // It plays for ever.
    {VideoFormat::gif, ".gif", "gif", "gif", "", "loop=0", "", true, 100, 20'000, "the screen's sixteen colours"},
};

// Every format has its row, in the order of the formats.
constexpr bool everyFormatHasItsRow() {
    for (size_t i = 0; i < std::size(kVideoFormats); ++i)
        if (kVideoFormats[i].format != static_cast<VideoFormat>(i)) return false;
    return std::size(kVideoFormats) == static_cast<size_t>(VideoFormat::gif) + 1;
}
static_assert(everyFormatHasItsRow(), "kVideoFormats has one row for each VideoFormat, in its order");

inline const VideoFormatRow& videoFormatRow(VideoFormat format) { return kVideoFormats[static_cast<size_t>(format)]; }

// By the name's ending, in any case; none for any other name.
inline std::optional<VideoFormat> videoFormatFor(std::string_view path) {
    for (const VideoFormatRow& row : kVideoFormats) {
        if (path.size() <= row.ending.size()) continue;
        const std::string_view end = path.substr(path.size() - row.ending.size());
        bool same = true;
        for (size_t i = 0; i < end.size(); ++i) same = same && (end[i] | 0x20) == row.ending[i];
        if (same) return row.format;
    }
    return std::nullopt;
}

// ".webm, .mp4 or .gif": the endings as a sentence says them.
inline std::string videoEndings() {
    std::string out;
    for (size_t i = 0; i < std::size(kVideoFormats); ++i) {
        if (i > 0) out += i + 1 == std::size(kVideoFormats) ? " or " : ", ";
        out += kVideoFormats[i].ending;
    }
    return out;
}
