// Videos of recordings: which pictures the video host puts up and when (the
// window's frames, in the game's own time), and the files FFmpeg's libraries
// make of them, decoded again with the same libraries.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
    explicit FileBytes(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {}
    ~FileBytes() override { std::fclose(file); }
    bool write(const uint8_t* bytes, size_t size) override { return std::fwrite(bytes, 1, size, file) == size; }
    int64_t seek(int64_t offset, int whence) override {
        return std::fseek(file, offset, whence) == 0 ? std::ftell(file) : -1;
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
    {
        FileBytes bytes(video);
        VideoEncoder encoder(c.format, look.width, look.height, bytes);
        VideoHost host(look, encoder);
        ASSERT_EQ(runGame(host, plan), 0);
        host.finish();
        shown = host.shownAt();
    }
    ASSERT_GT(shown.size(), 100u) << "the title's letters forming, the instructions, play";

    const DecodedVideo decoded = decodeVideo(video);
    ASSERT_EQ(decoded.error, "");
    EXPECT_NE(decoded.container.find(videoFormatRow(c.format).container), std::string::npos) << decoded.container;
    ASSERT_EQ(decoded.frameAt.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        ASSERT_LE(std::abs(decoded.frameAt[i] - shown[i]), c.timeUnit / 2) << "frame " << i;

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
        {"a.webm",
         {"--scale", "16"},
         "--video: pictures of 10240 x 7680 (--scale 16) are larger than VP9 takes; --scale 10 is the largest that "
         "fits"},
        {"a.mp4",
         {"--scale", "11"},
         "--video: pictures of 7040 x 5280 (--scale 11) are larger than H.264 takes; --scale 10 is the largest that "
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
