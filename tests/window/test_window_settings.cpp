// What the window adds around the game: a first size that fits the desktop,
// the pointer out of the way, a PAUSED mark over the picture, the screenshot
// key and the settings file. Each run has a home of its own (window_support.h).
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/extensions/Xfixes.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/paused_mark.h"
#include "window_support.h"

namespace {

using namespace std::chrono_literals;
using namespace window_test;
namespace fs = std::filesystem;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// A stderr pipe of the game's: what it wrote once it has ended.
struct ErrorPipe {
    int fds[2] = {-1, -1};
    ErrorPipe() { EXPECT_EQ(pipe(fds), 0); }
    ~ErrorPipe() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    // The game's end of it, closed here once the game has it.
    int writer() const { return fds[1]; }
    void gameHasIt() {
        ::close(fds[1]);
        fds[1] = -1;
    }
    std::string text() { return readUntilClosed(fds[0]); }
};

// The condition checked every 50 ms until it holds; the tries are a guard
// against a hang, not a time limit.
template <typename F>
bool eventually(F holds, int tries = 200) {
    for (int i = 0; i < tries; ++i) {
        if (holds()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

struct Size {
    int width = 0, height = 0;
};
Size sizeOf(const GameWindow& w) {
    XWindowAttributes a{};
    XSync(w.x, False);
    if (!XGetWindowAttributes(w.x, *w.window, &a)) return {};
    return {a.width, a.height};
}

TEST(WindowSize, AScaleLargerThanTheDesktopOpensAtTheLargestThatFitsAndSaysSo) {
    ErrorPipe err;
    GameWindow w({"--scale", "16"}, err.writer(), false, "1024x768x24");
    err.gameHasIt();
    ASSERT_EQ(w.problem(), "");
    const Size size = sizeOf(w);
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);
    EXPECT_TRUE(endedWithStatus0(w.close()));
    const std::string said = err.text();
    EXPECT_NE(said.find("--scale 16 (10240 x 7680) is larger than the desktop (1024 x 768)"), std::string::npos)
        << said;
    EXPECT_NE(said.find("opens at --scale 1"), std::string::npos) << said;
}

// The same from the settings file: the message names the file's line, not an option never given.
TEST(WindowSize, AScaleFromTheSettingsFileLargerThanTheDesktopIsSaidAsTheFileSaysIt) {
    const std::string conf = testHome().path() + "/.config/kelvora/kelvora.conf";
    writeFile(conf, "scale = 16\n");
    ErrorPipe err;
    GameWindow w({}, err.writer(), false, "1024x768x24");
    err.gameHasIt();
    ASSERT_EQ(w.problem(), "");
    EXPECT_TRUE(endedWithStatus0(w.close()));
    const std::string said = err.text();
    EXPECT_NE(said.find("kelvora: " + conf +
                        ": scale = 16 (10240 x 7680) is larger than the desktop (1024 x 768); the window opens at "
                        "scale 1\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("--scale"), std::string::npos) << said;
}

// The pointer as the X server shows it where it is: hidden means a cursor
// with nothing opaque in it.
bool pointerHidden(Display* d) {
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image) return false;
    bool opaque = false;
    for (int i = 0; i < image->width * image->height && !opaque; ++i) opaque = (image->pixels[i] >> 24) != 0;
    XFree(image);
    return !opaque;
}

void pointerTo(const GameWindow& w, int x, int y) {
    XWarpPointer(w.x, 0, *w.window, 0, 0, 0, 0, x, y);
    XFlush(w.x);
}

TEST(Pointer, IsHiddenOverTheFullscreenPicture) {
    GameWindow w({"--fullscreen"}, -1, true);
    ASSERT_EQ(w.problem(), "");
    int base = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(w.x, &base, &error)) << "no XFixes";
    const Size size = sizeOf(w);
    // Moving over it does not bring it back.
    int step = 0;
    EXPECT_TRUE(eventually([&] {
        pointerTo(w, size.width / 2 + (++step % 7), size.height / 2);
        return pointerHidden(w.x);
    })) << "the pointer shows over the fullscreen picture";
    EXPECT_TRUE(endedWithStatus0(w.close()));
}

TEST(Pointer, ShowsWhenMovedInAWindowAndHidesAfterStandingStill) {
    GameWindow w({"--scale", "1"});
    ASSERT_EQ(w.problem(), "");
    int base = 0, error = 0;
    ASSERT_TRUE(XFixesQueryExtension(w.x, &base, &error)) << "no XFixes";
    int step = 0;
    EXPECT_TRUE(eventually([&] {
        pointerTo(w, 300 + (++step % 2), 200);
        return !pointerHidden(w.x);
    })) << "a moving pointer stays hidden";
    const auto stoodAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(eventually([&] { return pointerHidden(w.x); })) << "the pointer never hid";
    EXPECT_GE(std::chrono::steady_clock::now() - stoodAt, 1500ms) << "it hid before standing still for long";
    EXPECT_TRUE(endedWithStatus0(w.close()));
}

// A PNG's pixels as 0xRRGGBB; empty when it cannot be read.
std::vector<uint32_t> pngPixels(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
    width = int(image.width);
    height = int(image.height);
    std::vector<uint32_t> rgb(size_t(width) * height);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 | bytes[3 * i + 2];
    return rgb;
}

int paletteIndex(uint32_t rgb) {
    for (int i = 0; i < 16; ++i)
        if (kEgaPalette[i] == rgb) return i;
    return -1;
}

// Whether the window shows the screen of a 640 x 350 PNG, at a grid of points.
bool windowShows(const GameWindow& w, const std::vector<uint32_t>& screen) {
    const Picture pic = w.picture();
    if (pic.width < 64) return false;
    for (int y = 5; y < 350; y += 23)
        for (int x = 3; x < 640; x += 17)
            if (screenColourAt(pic, x, y) != paletteIndex(screen[size_t(y) * 640 + x])) return false;
    return true;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code e;
    for (const auto& entry : fs::directory_iterator(folder, e)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string windowTitle(const GameWindow& w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(w.x, *w.window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// A replay that holds the instructions (read 2) ten minutes: the picture
// stands still at a known read while the keys are tried.
constexpr const char* kHoldTheInstructions = "1 WAIT 100\n1 SPACE\n2 WAIT 600000\n2 SPACE\n+1 END\n";

TEST(ScreenshotKey, SavesTheScreenAsHeadlessDoesAndPauseMarksOnlyTheWindow) {
    const std::string home = testHome().path();
    const std::string script = home + "/hold.keys", reference = home + "/reference.png";
    writeFile(script, kHoldTheInstructions);
    {
        Child headless({KELVORA_BINARY, "--headless", "--keys", script, "--screenshot", "2=" + reference},
                       environmentWith({}, {}));
        const std::optional<int> status = headless.waitForExit(30000ms);
        ASSERT_TRUE(endedWithStatus0(status));
    }
    int width = 0, height = 0;
    const std::vector<uint32_t> screen = pngPixels(reference, width, height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 350);

    GameWindow w({"--keys", script, "--scale", "2"});
    ASSERT_EQ(w.problem(), "");
    ASSERT_TRUE(eventually([&] { return windowShows(w, screen); }, 600)) << "the instructions never showed";

    // Paused, the mark is over the picture: blue inside a white edge.
    typeKey(w.x, *w.window, XK_Pause);
    const MarkBox& box = kPausedMarkBox;
    const auto markShown = [&] {
        const Picture pic = w.picture();
        return screenColourAt(pic, box.left + 2, box.top + 2) == Colour::blue &&
               screenColourAt(pic, box.left + box.width / 2, box.top) == Colour::white;
    };
    EXPECT_TRUE(eventually(markShown)) << "no PAUSED mark while paused";

    // Two presses in one second: two files, each the screen without the mark.
    // (Apart, or X's key events of one moment read as one key held down.)
    typeKey(w.x, *w.window, XK_F12);
    std::this_thread::sleep_for(100ms);
    typeKey(w.x, *w.window, XK_F12);
    const std::string folder = home + "/Pictures/KELVORA";
    EXPECT_TRUE(eventually([&] { return filesIn(folder).size() == 2; })) << filesIn(folder).size() << " files";
    const std::string want = fileText(reference);
    for (const std::string& saved : filesIn(folder)) {
        EXPECT_EQ(fileText(saved), want) << saved << " is not the headless screenshot at read 2";
        EXPECT_TRUE(fs::path(saved).filename().string().starts_with("kelvora-")) << saved;
    }
    EXPECT_TRUE(eventually([&] { return windowTitle(w).find("saved " + folder + "/kelvora-") != std::string::npos; }))
        << windowTitle(w);
    EXPECT_TRUE(markShown()) << "a screenshot ended the pause";

    // The next key ends the pause, and the mark goes.
    typeKey(w.x, *w.window, XK_a);
    EXPECT_TRUE(eventually([&] { return windowShows(w, screen); })) << "the mark stayed after the pause";
    EXPECT_TRUE(endedWithStatus0(w.close()));
}

TEST(SettingsFile, ABadLineIsReportedAndTheCommandLineWinsThenF11AndAResizeAreRemembered) {
    const std::string config = testHome().path() + "/own-config";
    const std::string path = config + "/kelvora/kelvora.conf";
    writeFile(path,
              "# my window\n"
              "scale = 2   # the size I like\n"
              "bogus = 1\n"
              "square-pixels = maybe\n"
              "renderer = gpu\n");
    {
        ErrorPipe err;
        GameWindow w({"--scale", "1", "--stats"}, err.writer(), true, "1280x1024x24", {"XDG_CONFIG_HOME=" + config});
        err.gameHasIt();
        ASSERT_EQ(w.problem(), "");
        // --scale 1 over the file's 2; the bad square-pixels left the 4:3 shape.
        const Size size = sizeOf(w);
        EXPECT_EQ(size.width, 640);
        EXPECT_EQ(size.height, 480);

        typeKey(w.x, *w.window, XK_F11);
        EXPECT_TRUE(eventually([&] { return fileText(path).find("fullscreen = yes") != std::string::npos; }))
            << fileText(path);
        typeKey(w.x, *w.window, XK_F11);
        EXPECT_TRUE(eventually([&] { return fileText(path).find("fullscreen = no") != std::string::npos; }))
            << fileText(path);
        EXPECT_TRUE(eventually([&] { return sizeOf(w).width == 640; }));
        XResizeWindow(w.x, *w.window, 800, 600);
        XSync(w.x, False);
        EXPECT_TRUE(eventually([&] { return fileText(path).find("window = 800x600") != std::string::npos; }))
            << fileText(path);
        EXPECT_TRUE(endedWithStatus0(w.close()));
        const std::string said = err.text();
        EXPECT_NE(said.find(path + ":3: unknown setting 'bogus', ignored"), std::string::npos) << said;
        EXPECT_NE(said.find(path + ":4: square-pixels takes yes or no, not 'maybe', ignored"), std::string::npos)
            << said;
        // The file's good lines count: the graphics card, though its driver draws in software.
        EXPECT_NE(said.find("presenter gpu"), std::string::npos) << said;
    }
    // Rewritten, every line the player wrote is still there.
    const std::string text = fileText(path);
    for (const char* kept :
         {"# my window\n", "scale = 2   # the size I like\n", "bogus = 1\n", "square-pixels = maybe\n"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost from\n" << text;

    // Without --scale the next window opens at the size it was left at.
    GameWindow again({}, -1, true, "1280x1024x24", {"XDG_CONFIG_HOME=" + config});
    ASSERT_EQ(again.problem(), "");
    EXPECT_TRUE(eventually([&] { return sizeOf(again).width == 800 && sizeOf(again).height == 600; }))
        << sizeOf(again).width << " x " << sizeOf(again).height;
    EXPECT_TRUE(endedWithStatus0(again.close()));
}

// --- Files read at the start and at F12 -------------------------------------

// What a file the window reads can be instead of a small text file: each
// is told in one line and left out, and the game goes on at once.
struct OddFile {
    const char* name;
    void (*make)(const std::string& path);
    const char* problem;
};

const OddFile kOddFiles[] = {
    {"AFifo", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "a FIFO, not a file"},
    {"AFolder", [](const std::string& p) { fs::create_directories(p); }, "a folder, not a file"},
    {"ALinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "a device, not a file"},
    {"ATenMegabyteFile", [](const std::string& p) { writeFile(p, std::string(10 << 20, '#')); },
     nullptr},  // larger than each file's own bound
    {"AnUnreadableFile",
     [](const std::string& p) {
         writeFile(p, "# nothing to see\n");
         chmod(p.c_str(), 0);
     },
     "cannot read it: Permission denied"},
    // A file that gives no byte, for root too: the reader's own memory at address 0.
    {"AFileWhoseReadFails", [](const std::string& p) { fs::create_symlink("/proc/self/mem", p); },
     "cannot read it: Input/output error"},
};

class OddStartFile : public testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        if (std::string(kOddFiles[GetParam()].name) == "AnUnreadableFile" && geteuid() == 0)
            GTEST_SKIP() << "root reads a file of mode 000";
    }
    const OddFile& odd() const { return kOddFiles[GetParam()]; }
    // The one line of stderr that names the file; all of them when not one.
    static std::string linesNaming(const std::string& said, const std::string& path) {
        std::string lines;
        std::istringstream in(said);
        for (std::string line; std::getline(in, line);)
            if (line.find(path) != std::string::npos) lines += line + "\n";
        return lines;
    }
};

// The mappings file beside the settings: a replay of a few reads in the
// window reaches its END, the status 0, the file told once.
TEST_P(OddStartFile, AsTheGamepadsMappingsIsToldOnceAndTheGamePlaysOn) {
    const std::string config = testHome().path() + "/.config";
    const std::string mappings = config + "/kelvora/gamecontrollerdb.txt";
    fs::create_directories(config + "/kelvora");
    fs::remove_all(mappings);  // the tests of one process share a home
    odd().make(mappings);
    const std::string script = testHome().path() + "/few.keys";
    writeFile(script, "1 WAIT 1\n1 SPACE\n2 WAIT 1\n2 SPACE\n+40 END\n");
    ErrorPipe err;
    GameWindow w({"--keys", script}, err.writer());
    err.gameHasIt();
    ASSERT_EQ(w.problem(), "");
    // Guard against a hang: forty-two reads take two seconds.
    EXPECT_TRUE(endedWithStatus0(w.game->waitForExit(60s))) << "the replay came to its END";
    const std::string problem = odd().problem ? odd().problem : "larger than 4 MiB, too large to be one";
    EXPECT_EQ(linesNaming(err.text(), mappings),
              "kelvora: " + mappings + ": " + problem + "; the pads keep SDL's own mappings\n");
    chmod(mappings.c_str(), 0644);
}

// The desktop's folder names, read at F12: the picture goes to ~/Pictures.
TEST_P(OddStartFile, AsTheDesktopsFolderNamesIsToldAndTheScreenshotGoesToPictures) {
    const std::string home = testHome().path();
    const std::string userDirs = home + "/.config/user-dirs.dirs";
    fs::create_directories(home + "/.config");
    fs::remove_all(userDirs);
    odd().make(userDirs);
    const std::string script = home + "/hold.keys";
    writeFile(script, kHoldTheInstructions);
    ErrorPipe err;
    GameWindow w({"--keys", script}, err.writer());
    err.gameHasIt();
    ASSERT_EQ(w.problem(), "");
    const std::string folder = home + "/Pictures/KELVORA";
    const size_t before = filesIn(folder).size();
    typeKey(w.x, *w.window, XK_F12);
    EXPECT_TRUE(eventually([&] { return filesIn(folder).size() == before + 1; })) << filesIn(folder).size();
    EXPECT_TRUE(endedWithStatus0(w.close()));
    const std::string problem = odd().problem ? odd().problem : "larger than 64 KiB, too large to be one";
    EXPECT_EQ(linesNaming(err.text(), userDirs),
              "kelvora: " + userDirs + ": " + problem + "; pictures go to " + home + "/Pictures\n");
    chmod(userDirs.c_str(), 0644);
}

INSTANTIATE_TEST_SUITE_P(Files, OddStartFile, testing::Range<size_t>(0, std::size(kOddFiles)),
                         [](const testing::TestParamInfo<size_t>& info) { return kOddFiles[info.param].name; });

}  // namespace
