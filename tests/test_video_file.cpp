// Videos of recordings: which pictures the video host puts up and when (the
// window's frames, in the game's own time), and the files FFmpeg's libraries
// make of them, decoded again with the same libraries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/video/video_encoder.h"
#include "hosts/video/video_format.h"
#include "hosts/video/video_host.h"
#include "programs/desktop/run.h"
#include "services/clock.h"
#include "services/clock_state.h"
#include "services/graphics.h"
#include "services/platform.h"
#include "services/screen.h"
#include "state/game_state.h"
#include "support/decoded_video.h"
#include "support/process_fixture.h"
#include "support/temp_dir.h"

namespace {

constexpr int64_t kFrame = FrameSchedule::kSixtyHertzMicros;

// --- Which pictures, when --------------------------------------------------

struct PictureLog : PictureSink {
    std::vector<int64_t> at;
    int64_t endedAt = -1;
    void picture(const VideoPicture&, int64_t micros) override { at.push_back(micros); }
    void end(int64_t micros) override { endedAt = micros; }
};

class VideoHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = GameState{};
        startPlatform(host);
        setMode(kGraphicsMode);
        shownAt = virtualMicros();
    }
    void dot(int x, int colour = Colour::white) {
        setColour(static_cast<int16_t>(colour));
        plotPoint(static_cast<int16_t>(x % kScreenWidth), static_cast<int16_t>(x / kScreenWidth % kScreenHeight));
    }
    PictureLog log;
    VideoHost host{VideoLook{}, log};
    int64_t shownAt = 0;  // when the mode was set, its clear drawn
};

TEST_F(VideoHostTest, TheScreenIsShownTheMomentItAppears) { EXPECT_EQ(log.at, std::vector<int64_t>{shownAt}); }

// The window sleeps through the pause, and the frame that falls due in it
// shows what was drawn before it.
TEST_F(VideoHostTest, WhatIsDrawnBeforeAPauseGoesUpWhenTheNextFrameFallsDue) {
    dot(10);
    delayMs(100);
    EXPECT_EQ(log.at, (std::vector<int64_t>{shownAt, shownAt + kFrame}));
    // Frames long past: the picture goes up as it is drawn.
    const int64_t drawnFrom = virtualMicros();
    dot(20);
    delayMs(100);
    ASSERT_EQ(log.at.size(), 3u);
    EXPECT_GT(log.at[2], drawnFrom);
    EXPECT_LE(log.at[2], drawnFrom + 1000);
}

// A frame that falls due while a short burst of drawing is under way (an
// erase and its redraw) shows the burst whole, when it ends at the pause:
// never a figure erased and not yet drawn again.
TEST_F(VideoHostTest, AShortBurstOfDrawingIsShownWholeWhenItEnds) {
    delayMs(100);  // the next frame long due
    const size_t before = log.at.size();
    dot(10, Colour::black);
    dot(10);
    EXPECT_EQ(log.at.size(), before) << "a picture in the middle of the burst";
    delayMs(10);
    EXPECT_EQ(log.at.size(), before + 1);
}

TEST_F(VideoHostTest, ALoopThatOnlyDrawsIsShownOnceAFrame) {
    for (int i = 1; virtualMicros() < 200'000; ++i) dot(i);
    delayMs(1);
    ASSERT_GE(log.at.size(), 11u);
    for (size_t i = 1; i < log.at.size(); ++i) {
        EXPECT_GE(log.at[i] - log.at[i - 1], kFrame) << "picture " << i;
        EXPECT_LT(log.at[i] - log.at[i - 1], kFrame + 1000) << "picture " << i;
    }
}

TEST_F(VideoHostTest, DrawingThatChangesNothingPutsUpNoPicture) {
    dot(10, Colour::black);
    delayMs(100);
    dot(10, Colour::black);
    delayMs(100);
    EXPECT_EQ(log.at, std::vector<int64_t>{shownAt});
}

// A replay in the window stands at a waiting read as long as the recorded
// game did: the video does too, and what comes after comes that much later.
TEST_F(VideoHostTest, AHeldWaitLengthensTheVideoByItsLength) {
    dot(10);
    host.holdWait(1, 1'000'000);
    EXPECT_EQ(log.at, (std::vector<int64_t>{shownAt, shownAt + kFrame}));
    dot(20);
    delayMs(10);
    ASSERT_EQ(log.at.size(), 3u);
    EXPECT_GE(log.at[2], 1'000'000);
    EXPECT_LT(log.at[2], 1'001'000);
    host.finish();
    EXPECT_EQ(log.endedAt, log.at[2] + kFrame);
}

TEST_F(VideoHostTest, APictureStillWaitingAtTheEndGoesUpAndTheVideoEndsAFrameLater) {
    delayMs(5);
    dot(10);
    host.finish();
    EXPECT_EQ(log.at, (std::vector<int64_t>{shownAt, shownAt + kFrame}));
    EXPECT_EQ(log.endedAt, shownAt + 2 * kFrame);
}

// --- The files, decoded again ----------------------------------------------

struct FileBytes : ByteSink {
    explicit FileBytes(const std::string& path) : file(std::fopen(path.c_str(), "w+b")) {}
    ~FileBytes() override { std::fclose(file); }
    bool write(const uint8_t* bytes, size_t size) override { return std::fwrite(bytes, 1, size, file) == size; }
    int64_t seek(int64_t offset, int whence) override {
        return std::fseek(file, offset, whence) == 0 ? std::ftell(file) : -1;
    }
    int64_t readAt(uint8_t* bytes, size_t size, int64_t at) override {
        std::fflush(file);
        return pread(fileno(file), bytes, size, at);
    }
    std::FILE* file;
};

// Past the title and the instructions (the wait there held a second), and a
// few seconds of play, walking and taking the lift.
const char kShortRun[] = "1 SPACE\n2 SPACE\n3 LEFT\n11 UP\n32 LEFT\n61 UP\n79 LEFT\n120 END\n";

struct FormatCase {
    const char* name;
    VideoFormat format;
    int64_t timeUnit;  // the container's clock, microseconds
    double meanError;  // of a colour channel in the last frame, from 255
    int farApart;      // a channel of a pixel further off than this is far from it
    long farAllowed;   // pixels: a few at the sharpest edges of colour, never a figure
};

const FormatCase kFormats[] = {
    {"webm", VideoFormat::webm, 1000, 1.0, 128, 50},
    {"mp4", VideoFormat::mp4, 1000, 1.0, 128, 50},
    {"gif", VideoFormat::gif, 10'000, 0.0, 0, 0},
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

// The screen as a 640 x 350 PNG of the EGA colours holds it, back in indices.
bool screenFromPng(const std::string& path, SoftwareScreen& screen) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || image.width != kScreenWidth ||
        image.height != kScreenHeight)
        return false;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * kScreenWidth + x)];
            const uint32_t colour = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            int index = 0;
            while (index < 16 && kEgaPalette[index] != colour) ++index;
            if (index == 16) return false;
            screen.pixel[y][x] = static_cast<uint8_t>(index);
        }
    return true;
}

class VideoFileTest : public TempDirTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(VideoFileTest, HoldsThePicturesTheWindowWouldShowAtTheirTimesAndEndsOnTheEndScreen) {
    const FormatCase& c = GetParam();
    write("short.keys", kShortRun);
    const std::string video = path(std::string("short.") + c.name);

    // The end picture, from a headless run of its own.
    Options headless;
    headless.headless = true;
    headless.keysPath = path("short.keys");
    headless.screenshots = {{std::nullopt, path("end.png")}};
    {
        game = GameState{};
        RunPlan plan = prepareRun(headless);
        HeadlessHost real;
        ASSERT_EQ(runGame(real, plan), 0);
    }
    auto end = std::make_unique<SoftwareScreen>();
    ASSERT_TRUE(screenFromPng(path("end.png"), *end));

    // The video, as --video makes it.
    Options options;
    options.keysPath = path("short.keys");
    options.videoPath = video;
    game = GameState{};
    RunPlan plan = prepareRun(options);
    VideoLook look;
    look.indexed = videoFormatRow(c.format).indexed;
    look.framePeriodMicros = videoFormatRow(c.format).framePeriodMicros;
    std::vector<int64_t> shown;
    int64_t endsAt = 0;
    {
        FileBytes bytes(video);
        VideoEncoder encoder(c.format, look, bytes);
        VideoHost host(look, encoder);
        ASSERT_EQ(runGame(host, plan), 0);
        host.finish();
        shown = host.shownAt();
        endsAt = host.endsAt();
    }
    ASSERT_GT(shown.size(), 100u) << "the title's letters forming, the instructions, play";

    const DecodedVideo decoded = decodeVideo(video);
    ASSERT_EQ(decoded.error, "");
    EXPECT_NE(decoded.container.find(videoFormatRow(c.format).container), std::string::npos) << decoded.container;
    // Every picture shown, at its time; between them only the keyframes a
    // picture that stood two seconds is repeated as, and in a WebM the last
    // picture once more a frame before the end, where its length is kept.
    size_t next = 0, repeats = 0;
    const int64_t closing = endsAt - look.framePeriodMicros;
    for (size_t i = 0; i < decoded.frameAt.size(); ++i) {
        if (next < shown.size() && std::abs(decoded.frameAt[i] - shown[next]) <= c.timeUnit / 2) {
            ++next;
            continue;
        }
        ++repeats;
        const bool closes = i + 1 == decoded.frameAt.size() && std::abs(decoded.frameAt[i] - closing) <= c.timeUnit;
        ASSERT_TRUE(decoded.keyframe[i] || closes)
            << "frame " << i << " at " << decoded.frameAt[i] << " was never shown";
        ASSERT_GT(i, 0u);
        EXPECT_GE(decoded.frameAt[i] - decoded.frameAt[i - 1], 0) << "frame " << i;
    }
    ASSERT_EQ(next, shown.size()) << "picture " << next << " at " << (next < shown.size() ? shown[next] : 0);
    EXPECT_LE(repeats, static_cast<size_t>(endsAt / 2'000'000) + 1) << "more repeats than a keyframe each two seconds";

    ASSERT_EQ(decoded.width, look.width);
    ASSERT_EQ(decoded.height, look.height);
    Scaler scaler(look.width, look.height, look.proportion, look.mode);
    std::vector<uint32_t> want(static_cast<size_t>(look.width) * look.height);
    uint32_t palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = kEgaPalette[i];
    scaler.redraw(*end, palette, want.data(), 4 * look.width);
    if (look.indexed) {
        std::vector<uint8_t> picked(want.size());
        scaler.pickColours(*end, 0, kScreenHeight - 1, picked.data(), look.width);
        for (size_t i = 0; i < want.size(); ++i) want[i] = kEgaPalette[picked[i]];
    }
    // Lossy formats blur the colours' edges a little: only a few pixels
    // where colours meet sharply are far from the end screen's.
    double error = 0;
    long far = 0;
    for (int y = 0; y < look.height; ++y)
        for (int x = 0; x < look.width; ++x) {
            const uint32_t a = decoded.at(x, y), b = want[static_cast<size_t>(y) * look.width + x];
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(int(a >> shift & 255) - int(b >> shift & 255));
                error += d;
                worst = std::max(worst, d);
            }
            far += worst > c.farApart;
        }
    EXPECT_LE(error / (3.0 * look.width * look.height), c.meanError);
    EXPECT_LE(far, c.farAllowed) << "pixels more than " << c.farApart << " from the end screen's";
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoFileTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases above are the table's rows: a format added to the table is
// made, read back and compared like the others.
TEST(VideoFormats, EveryRowOfTheTableIsACaseOfTheVideoFile) {
    ASSERT_EQ(std::size(kFormats), std::size(kVideoFormats));
    for (const VideoFormatRow& row : kVideoFormats) {
        const auto c = std::find_if(std::begin(kFormats), std::end(kFormats),
                                    [&](const FormatCase& f) { return f.format == row.format; });
        ASSERT_NE(c, std::end(kFormats)) << row.ending;
        EXPECT_EQ("." + std::string(c->name), row.ending);
    }
}

// --- The program's --video -------------------------------------------------

class VideoOptionTest : public ProcessTest {};

TEST_F(VideoOptionTest, TheFileHoldsAsManyFramesAsThePicturesShown) {
    write("short.keys", kShortRun);
    const Outcome o = kelvora({"--keys", path("short.keys"), "--video", path("short.gif"), "--stats"});
    ASSERT_EQ(o.status, 0) << o.err;
    const size_t at = o.err.find("pictures shown ");
    ASSERT_NE(at, std::string::npos) << o.err;
    const long pictures = std::stol(o.err.substr(at + 15));
    EXPECT_EQ(static_cast<long>(decodeVideo(path("short.gif")).frameAt.size()), pictures);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".kelvora-", 0), std::string::npos) << "a temporary left";
}

// Every check comes before the run: nothing is made, nothing replaced.
TEST_F(VideoOptionTest, AVideoThatCannotBeMadeIsRefusedBeforeTheRun) {
    write("in.keys", "1 END\n");
    write("old.webm", "old");
    write("in.gif", "1 END\n");
    const std::string keys = path("in.keys");
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"no recording", {"--video", path("a.webm")}, 2, "--video needs --keys"},
        {"no such format", {"--keys", keys, "--video", path("a.avi")}, 2, "a.avi: --video makes .webm, .mp4 or .gif"},
        {"no such folder", {"--keys", keys, "--video", path("none/a.mp4")}, 1, "none/a.mp4: cannot write"},
        {"the trace's file",
         {"--keys", keys, "--trace", path("old.webm"), "--video", path("old.webm")},
         2,
         "names the file that --trace writes"},
        {"the recording",
         {"--keys", path("in.gif"), "--video", path("in.gif")},
         2,
         "--video would overwrite the input script"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = kelvora(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_FALSE(std::filesystem::exists(path("a.webm")));
        EXPECT_FALSE(std::filesystem::exists(path("a.avi")));
        EXPECT_EQ(fileText(path("old.webm")), "old");
        EXPECT_EQ(fileText(path("in.gif")), "1 END\n");
    }
}

// A picture larger than the codec's highest level takes is refused before
// the run, with the largest --scale that fits; a GIF takes any.
TEST_F(VideoOptionTest, APictureLargerThanTheCodecTakesIsRefusedWithTheLargestScaleThatFits) {
    write("short.keys", kShortRun);
    const struct {
        const char* name;
        std::vector<std::string> look;
        const char* message;
    } cases[] = {
        // The lossy formats hold the screen's own shape, 640 x 350 a --scale.
        {"a.webm",
         {"--scale", "16"},
         "--video: pictures of 10240 x 5600 (--scale 16) are larger than VP9 takes; --scale 12 is the largest that "
         "fits"},
        {"a.mp4",
         {"--scale", "13"},
         "--video: pictures of 8320 x 4550 (--scale 13) are larger than H.264 takes; --scale 12 is the largest that "
         "fits"},
        {"a.mp4",
         {"--scale", "16", "--square-pixels"},
         "--video: pictures of 10240 x 5600 (--scale 16) are larger than H.264 takes; --scale 12 is the largest that "
         "fits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--keys", path("short.keys"), "--video", path(c.name)};
        args.insert(args.end(), c.look.begin(), c.look.end());
        const Outcome o = kelvora(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, std::string("kelvora: ") + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(path(c.name)));
    }
    EXPECT_TRUE(frameFits(VideoFormat::gif, 10240, 7680));
    EXPECT_TRUE(frameFits(VideoFormat::mp4, 6400, 4800));
    EXPECT_TRUE(frameFits(VideoFormat::webm, 7680, 4200));
}

// A device that takes no byte, under a name that says the format.
TEST_F(VideoOptionTest, AWriteErrorIsToldOnceWithTheFileAndFailsTheRun) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    write("short.keys", kShortRun);
    std::filesystem::create_symlink("/dev/full", path("full.webm"));
    const Outcome o = kelvora({"--keys", path("short.keys"), "--video", path("full.webm")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "kelvora: " + path("full.webm") + ": cannot write: No space left on device\n");
}

// --- The files as players and servers read them ---------------------------

// What ffprobe, the tool people check a video with, reads of a file.
struct Probed {
    double containerSeconds = -1;
    double streamSeconds = -1;  // the stream's own length, or its last packet's end where it gives none
    std::vector<double> keyframesAt;
    std::string error;
};

class SharedVideoTest : public ProcessTest, public ::testing::WithParamInterface<FormatCase> {
protected:
    // ffprobe's standard output for these arguments and the file.
    std::string ffprobe(std::vector<std::string> args, const std::string& file) {
        args.insert(args.begin(), {"/usr/bin/ffprobe", "-v", "error"});
        args.push_back(file);
        const std::string out = path("ffprobe.out");
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const pid_t pid = spawnChild(args, currentEnvironment(), {.out = fd});
        close(fd);
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || exitStatus(status) != 0) return "";
        return fileText(out);
    }
    Probed probe(const std::string& file) {
        Probed p;
        std::istringstream lengths(ffprobe({"-select_streams", "v:0", "-show_entries",
                                            "stream=duration:format=duration", "-of", "default=noprint_wrappers=1"},
                                           file));
        // The stream's comes first, then the container's.
        std::vector<std::string> said;
        for (std::string line; std::getline(lengths, line);) said.push_back(line.substr(line.find('=') + 1));
        if (said.size() != 2) {
            p.error = "ffprobe gave no lengths";
            return p;
        }
        p.containerSeconds = std::stod(said[1]);
        std::istringstream packets(ffprobe(
            {"-select_streams", "v:0", "-show_entries", "packet=pts_time,duration_time,flags", "-of", "csv=p=0"},
            file));
        double end = 0;
        for (std::string line; std::getline(packets, line);) {
            std::istringstream fields(line);
            std::string pts, duration, flags;
            std::getline(fields, pts, ',');
            std::getline(fields, duration, ',');
            std::getline(fields, flags, ',');
            if (pts == "N/A") continue;
            end = std::max(end, std::stod(pts) + (duration == "N/A" ? 0 : std::stod(duration)));
            if (flags.find('K') != std::string::npos) p.keyframesAt.push_back(std::stod(pts));
        }
        p.streamSeconds = said[0] == "N/A" ? end : std::stod(said[0]);
        return p;
    }
};

// The boxes at the top of an MP4 file, in their order.
std::vector<std::string> topBoxes(const std::string& bytes) {
    std::vector<std::string> boxes;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<uint8_t>(bytes[at + i]);
        const std::string type = bytes.substr(at + 4, 4);
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | static_cast<uint8_t>(bytes[at + i]);
        }
        boxes.push_back(type);
        if (size < 8) break;
        at += size;
    }
    return boxes;
}

// A video people share: browsers show it to its end, a server that cannot
// send a file in pieces still streams it, and a player seeks anywhere
// within two seconds of where it is asked.
TEST_P(SharedVideoTest, ItsStreamLastsAsLongAsItsFileAndAPlayerCanSeekIt) {
    const FormatCase& c = GetParam();
    write("short.keys", kShortRun);
    const std::string video = path(std::string("short.") + c.name);
    const Outcome o = kelvora({"--keys", path("short.keys"), "--video", video});
    ASSERT_EQ(o.status, 0) << o.err;

    const Probed p = probe(video);
    ASSERT_EQ(p.error, "");
    ASSERT_GT(p.containerSeconds, 5) << "the title, the instructions held, a few seconds of play";
    const double frame = videoFormatRow(c.format).framePeriodMicros / 1e6;
    EXPECT_LE(std::abs(p.streamSeconds - p.containerSeconds), frame)
        << "the stream " << p.streamSeconds << " s, the file " << p.containerSeconds << " s";
    if (c.format == VideoFormat::gif) return;  // every frame of a GIF stands alone

    ASSERT_FALSE(p.keyframesAt.empty());
    EXPECT_EQ(p.keyframesAt.front(), 0);
    for (size_t i = 1; i < p.keyframesAt.size(); ++i)
        EXPECT_LE(p.keyframesAt[i] - p.keyframesAt[i - 1], 2.0005) << "after the keyframe at " << p.keyframesAt[i - 1];
    EXPECT_LE(p.containerSeconds - p.keyframesAt.back(), 2.0005) << "the last stretch";
    if (c.format != VideoFormat::mp4) return;
    const std::vector<std::string> boxes = topBoxes(fileText(video));
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov"),
               mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat) << "the index after the pictures";
}

// The thin cyan numerals of the floors (colour 3, 00AAAA) at the default
// settings: the pixels the picture shows in that colour alone decode within
// 16 levels of it, all but one in a hundred.
TEST_P(SharedVideoTest, TheThinCyanNumeralsKeepTheirColour) {
    const FormatCase& c = GetParam();
    if (c.format == VideoFormat::gif) GTEST_SKIP() << "the GIF holds the sixteen colours themselves";
    write("short.keys", kShortRun);
    const std::string video = path(std::string("short.") + c.name);
    ASSERT_EQ(kelvora({"--keys", path("short.keys"), "--video", video}).status, 0);
    ASSERT_EQ(kelvora({"--headless", "--keys", path("short.keys"), "--screenshot", "end=" + path("end.png")}).status,
              0);
    auto end = std::make_unique<SoftwareScreen>();
    ASSERT_TRUE(screenFromPng(path("end.png"), *end));

    const DecodedVideo decoded = decodeVideo(video);
    ASSERT_EQ(decoded.error, "");
    // Each screen pixel a block of 2 x 2, shown by the player at 4:3.
    ASSERT_EQ(decoded.width, 1280);
    ASSERT_EQ(decoded.height, 700);
    // WebM says the shown width in whole pixels: 933 for 933.3.
    std::istringstream aspect(
        ffprobe({"-select_streams", "v:0", "-show_entries", "stream=display_aspect_ratio", "-of", "csv=p=0"}, video));
    double across = 0, down = 0;
    char colon = 0;
    ASSERT_TRUE(aspect >> across >> colon >> down) << aspect.str();
    EXPECT_NEAR(across / down, 4.0 / 3.0, 0.002) << aspect.str();
    Scaler scaler(decoded.width, decoded.height, kSquarePixels, ScaleMode::smooth);
    std::vector<uint32_t> want(static_cast<size_t>(decoded.width) * decoded.height);
    uint32_t palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = kEgaPalette[i];
    scaler.redraw(*end, palette, want.data(), 4 * decoded.width);
    long cyan = 0, kept = 0;
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x) {
            if (want[static_cast<size_t>(y) * decoded.width + x] != kEgaPalette[Colour::cyan]) continue;
            ++cyan;
            const uint32_t got = decoded.at(x, y);
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8)
                worst =
                    std::max(worst, std::abs(int(got >> shift & 255) - int(kEgaPalette[Colour::cyan] >> shift & 255)));
            kept += worst <= 16;
        }
    ASSERT_GT(cyan, 300) << "the floors' numerals";
    EXPECT_GE(kept, cyan * 99 / 100) << kept << " of " << cyan << " cyan pixels within 16 levels";
}

INSTANTIATE_TEST_SUITE_P(Formats, SharedVideoTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// A video through a link, on a file system that takes fewer bytes than the
// video needs: the file the link names keeps its bytes, the link stays a
// link, and no temporary file is left.
class LinkedVideoTest : public VideoOptionTest {
protected:
    // `fill` takes the room left once the links' files are there.
    void expectTargetsKeptOnAFullFileSystem(const std::string& folder, const ChildSetup& setup,
                                            const std::function<void()>& fill, const std::string& error) {
        const std::string old(12000, 'v');
        const char* formats[] = {"webm", "gif"};
        for (const char* format : formats) {
            const std::string target = folder + "/old." + format;
            std::ofstream(target, std::ios::binary) << old;
            ASSERT_EQ(chmod(target.c_str(), 0640), 0);
            std::filesystem::create_symlink(target, path(std::string("link.") + format));
        }
        fill();
        for (const char* format : formats) {
            SCOPED_TRACE(format);
            const std::string target = folder + "/old." + format, link = path(std::string("link.") + format);
            const Outcome o = finish(start({"--keys", path("short.keys"), "--video", link}, setup));
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.err, "kelvora: " + link + ": cannot write: " + error + "\n");
            EXPECT_TRUE(fileText(target) == old) << "the link's file lost its bytes";
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            struct stat s {};
            ASSERT_EQ(stat(target.c_str(), &s), 0);
            EXPECT_EQ(s.st_mode & 0777, 0640u);
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvora")) << entry.path();
        }
    }
};

// ulimit -f stands for a full disk wherever the tests run: the write that
// passes the limit fails, as one on a full disk does.
TEST_F(LinkedVideoTest, PastTheFileSizeLimitLeavesTheLinksFileAsItWas) {
    write("short.keys", kShortRun);
    std::filesystem::create_directories(path("videos"));
    ChildSetup limited;
    limited.beforeExec = [] {
        const rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    expectTargetsKeptOnAFullFileSystem(
        path("videos"), limited, [] {}, "File too large");
}

// A small file system of the test's own, filled up: mounting one needs root.
TEST_F(LinkedVideoTest, OnAFullTmpfsLeavesTheLinksFileAsItWasWhenRootCanMountOne) {
    write("short.keys", kShortRun);
    const std::string folder = path("small");
    std::filesystem::create_directories(folder);
    if (geteuid() != 0 || mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "only root can mount a tmpfs";
    // Filled to the last byte it takes.
    const auto fill = [&] { std::ofstream(folder + "/filler", std::ios::binary) << std::string(64 * 1024, 'f'); };
    expectTargetsKeptOnAFullFileSystem(folder, {}, fill, "No space left on device");
    EXPECT_EQ(umount(folder.c_str()), 0);
}

}  // namespace
