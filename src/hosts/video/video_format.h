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
    std::string_view readBackOptions;    // the muxer's, when the file can be read back as it is written
    std::string_view unseekableOptions;  // the muxer's, when the file cannot seek back (a pipe)
    bool indexed;                        // the screen's own colours, rather than a television's
    int timeUnitsPerSecond;              // the container's clock
    int64_t framePeriodMicros;           // the display refresh the video shows the game at
    bool keyframes;                      // a picture a player can start from at least every two seconds
    bool lastLengthKept;                 // the container keeps how long the last frame stands
    std::string_view help;               // what --help says of it
    // The largest picture its codec takes: VP9's and H.264's highest levels
    // (6.2) hold 35,651,584 pixels a picture, H.264 counting them in blocks
    // of 16 x 16, VP9 16,384 and H.264 16,880 a side; a GIF's sides are
    // 16-bit numbers.
    std::string_view codecName;
    int64_t maxPixels;
    int maxSide;
    int pixelBlock;  // the pixels are counted in blocks of this side
};

inline constexpr VideoFormatRow kVideoFormats[] = {
    // VP9's real-time mode, its rows shared among threads; blocks that
    // barely change are left as they were, and nothing is spent on adapting
    // the quality across the frame. Its fastest speeds make keyframes several
    // times larger, which a keyframe every two seconds cannot afford. WebM's
    // blocks carry no length: the last picture is repeated a frame before the
    // end.
    {VideoFormat::webm, ".webm", "webm", "libvpx-vp9",
     "deadline=realtime:cpu-used=6:row-mt=1:tile-columns=2:threads=8:crf=34:b=0:lag-in-frames=0:g=600:"
     "aq-mode=0:static-thresh=100",
     "", "", "", false, 1000, FrameSchedule::kSixtyHertzMicros, true, false, "VP9", "VP9", 35'651'584, 16'384, 1},
    // No frames out of order, so that the stream starts at the file's start
    // and lasts as long; the colour kept finer than the brightness would be,
    // or a thin line of colour comes out grey; the bits spent evenly across
    // the picture (no adaptive quantiser), which would starve the floors'
    // one-pixel numerals. The index at the front when
    // the file can be read back to move it there; a pipe gets it with each
    // fragment instead.
    {VideoFormat::mp4, ".mp4", "mp4", "libx264",
     "preset=veryfast:crf=26:g=600:bf=0:chromaoffset=-12:threads=8:aq-mode=0", "", "movflags=+faststart",
     "movflags=frag_keyframe+empty_moov", false, 1000, FrameSchedule::kSixtyHertzMicros, true, true, "H.264", "H.264",
     35'651'584, 16'880, 16},
    // A GIF counts its delays in hundredths of a second, and browsers show a
    // delay under two of them as ten: it shows what a window at 50 Hz would.
    // It plays for ever.
    {VideoFormat::gif, ".gif", "gif", "gif", "", "loop=0", "", "", true, 100, 20'000, false, true,
     "the screen's sixteen colours", "GIF", int64_t{65'535} * 65'535, 65'535, 1},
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

// Whether its codec takes pictures of this size.
inline bool frameFits(VideoFormat format, int width, int height) {
    const VideoFormatRow& row = videoFormatRow(format);
    const auto blocks = [&](int side) {
        return int64_t{(side + row.pixelBlock - 1) / row.pixelBlock} * row.pixelBlock;
    };
    return width <= row.maxSide && height <= row.maxSide && blocks(width) * blocks(height) <= row.maxPixels;
}
