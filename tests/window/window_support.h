// What the window tests share: child processes, a virtual X display of
// their own, and the window found by its title, photographed, typed into and
// closed the way a desktop would.
#pragma once

// Include after GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/screen.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

namespace window_test {

using namespace std::chrono_literals;

// ---- processes ---------------------------------------------------------

// A home of this test's own, removed when the test ends: the game's
// settings and screenshots never land in the user's, nor in another test's.
class TestHome {
public:
    TestHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvora-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        path_ = pattern;
        // The runtime folder is its owner's alone, or the libraries refuse it.
        mkdir((path_ + "/.runtime").c_str(), 0700);
    }
    ~TestHome() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
inline const TestHome& testHome() {
    static const TestHome home;
    return home;
}
// A file of the test's own, in its home.
inline std::string testPath(const std::string& name) { return testHome().path() + "/" + name; }

// The environment of this process with some variables changed or removed;
// HOME and the XDG folders are the test's own unless `added` names others.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& removed,
                                                std::vector<std::string> added) {
    const std::string home = testHome().path();
    const struct {
        std::string name, under;
    } owns[] = {{"HOME", ""},
                {"XDG_CONFIG_HOME", "/.config"},
                {"XDG_DATA_HOME", "/.local/share"},
                {"XDG_CACHE_HOME", "/.cache"},
                {"XDG_STATE_HOME", "/.local/state"},
                {"XDG_RUNTIME_DIR", "/.runtime"}};
    for (const auto& own : owns) {
        const bool given = std::any_of(added.begin(), added.end(),
                                       [&](const std::string& a) { return a.substr(0, a.find('=')) == own.name; });
        if (!given) added.push_back(own.name + "=" + home + own.under);
    }
    std::vector<std::string> env;
    for (const std::string& entry : currentEnvironment()) {
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = std::find(removed.begin(), removed.end(), name) != removed.end();
        for (const std::string& a : added) drop = drop || a.substr(0, a.find('=')) == name;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), added.begin(), added.end());
    return env;
}

// A child process, killed if the test ends before it did.
class Child {
public:
    // stdoutFd: where the child's standard output goes (-1: this process's).
    // stderrFd: where its standard error goes (-1: this process's).
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd = -1,
          bool quiet = false, int keepFd = -1, int stderrFd = -1) {
        const int null = quiet ? open("/dev/null", O_WRONLY) : -1;
        pid_ = spawnChild(argv, env, {.out = quiet ? null : stdoutFd, .err = quiet ? null : stderrFd, .keep = keepFd});
        if (null >= 0) close(null);
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The raw wait status if the child has ended by now.
    std::optional<int> exited() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        return status;
    }

    // The raw wait status once the child has ended, or nothing if it is still
    // running after `guard` (a guard against a hang, not a time limit on the
    // program: a healthy run ends in a fraction of it).
    std::optional<int> waitForExit(std::chrono::milliseconds guard) {
        const auto giveUp = std::chrono::steady_clock::now() + guard;
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() > giveUp) return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
    }

    void terminate() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }

private:
    pid_t pid_ = -1;
};

inline std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// ---- the virtual display -----------------------------------------------

// Xvfb on the first free display number; it writes the number when it is
// ready to take clients.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen = "1280x1024x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        server_.emplace(std::vector<std::string>{KELVORA_XVFB, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                                 screen, "-nolisten", "tcp"},
                        environmentWith({}, {}), -1, true, fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Guard: Xvfb is up in well under a second.
        while (poll(&p, 1, 10000) == 1) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (server_) {
            server_->terminate();
            server_->waitForExit(5000ms);
        }
    }
    const std::string& name() const { return name_; }  // empty when Xvfb did not start

private:
    std::optional<Child> server_;
    std::string name_;
};

// ---- the window and its picture ----------------------------------------

// Windows come and go while a test walks the tree of them (the game opens a
// hidden one for a moment to ask about the graphics driver): a question about
// one that has just gone is no failure. Xlib's own handler would end the test
// process and leave the game running.
inline const bool kXErrorsIgnored = (XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }), true);

struct Rgb {
    int r, g, b;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline std::optional<Window> findWindowNamed(Display* d, Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    std::optional<Window> found;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = findWindowNamed(d, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

// The program's window once it is on the screen; the tries are a guard
// against a hang, the window being up in well under a second.
inline std::optional<Window> waitForWindow(Display* d, const char* title = "KELVORA") {
    std::optional<Window> window;
    for (int tries = 0; tries < 200 && !window; ++tries) {
        XSync(d, False);
        window = findWindowNamed(d, DefaultRootWindow(d), title);
        if (!window) std::this_thread::sleep_for(50ms);
    }
    return window;
}

// Everything a pipe's writers wrote until they closed it; the wait for each
// chunk is a guard against a hang.
inline std::string readUntilClosed(int fd) {
    std::string text;
    char buffer[256];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 10000) == 1) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

inline Picture grab(Display* d, Window w) {
    Picture pic;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return pic;
    XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return pic;
    const auto channel = [](unsigned long v, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    pic.width = a.width;
    pic.height = a.height;
    pic.pixels.reserve(static_cast<size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            pic.pixels.push_back(
                {channel(v, image->red_mask), channel(v, image->green_mask), channel(v, image->blue_mask)});
        }
    XDestroyImage(image);
    return pic;
}

// The viewable window that process `pid` made (SDL names its windows'
// process in _NET_WM_PID), found among the windows titled `title`.
inline std::optional<Window> findWindowOf(Display* d, Window w, const char* title, pid_t pid) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            const Atom wmPid = XInternAtom(d, "_NET_WM_PID", False);
            bool mine = false;
            if (XGetWindowProperty(d, w, wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                    Success &&
                data) {
                mine = count == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
                XFree(data);
            }
            if (mine) return w;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    std::optional<Window> found;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = findWindowOf(d, children[i], title, pid);
        if (children) XFree(children);
    }
    return found;
}

inline void sendKey(Display* d, Window w, KeySym sym, int type, unsigned modifiers) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = d;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.subwindow = None;
    e.xkey.time = CurrentTime;
    e.xkey.same_screen = True;
    e.xkey.state = modifiers;
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
}

// A key pressed and let go; with `shifted`, Shift held down round it (the
// key's keysym is then the unshifted one: XK_1 for '!').
inline void typeKey(Display* d, Window w, KeySym sym, bool shifted = false) {
    if (shifted) sendKey(d, w, XK_Shift_L, KeyPress, 0);
    const unsigned state = shifted ? ShiftMask : 0;
    sendKey(d, w, sym, KeyPress, state);
    sendKey(d, w, sym, KeyRelease, state);
    if (shifted) sendKey(d, w, XK_Shift_L, KeyRelease, ShiftMask);
    XFlush(d);
}

inline void askToClose(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

// ---- finding the building in the picture -------------------------------

// Where the 640 x 350 screen should be: the largest 4:3 rectangle that fits,
// centred, the rest black.
struct Placement {
    double left, top, width, height;
    // The window column and row whose centres fall on a screen pixel's centre.
    double x(double screenX) const { return left + (screenX + 0.5) * width / 640.0 - 0.5; }
    double y(double screenY) const { return top + (screenY + 0.5) * height / 350.0 - 0.5; }
};

inline Placement expectedPlacement(int w, int h) {
    if (w * 3 > h * 4) return {(w - h * 4.0 / 3.0) / 2.0, 0.0, h * 4.0 / 3.0, double(h)};
    return {0.0, (h - w * 3.0 / 4.0) / 2.0, double(w), w * 3.0 / 4.0};
}

// How much of the building's light grey (AAAAAA) a window pixel shows; the
// smoothing blends it with black, never with a colour.
inline int greyLevel(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi - lo <= 24 ? (c.r + c.g + c.b) / 3 : 0;
}
inline bool isCyan(Rgb c) { return c.g >= 0x50 && c.b >= 0x50 && std::abs(c.g - c.b) < 0x30 && c.r < c.g - 0x30; }
inline bool isMagenta(Rgb c) { return c.r >= 0x50 && c.b >= 0x50 && std::abs(c.r - c.b) < 0x30 && c.g < c.r - 0x30; }
inline bool isBlack(Rgb c) { return std::max({c.r, c.g, c.b}) < 16; }

struct Run {
    double centre;  // weighted by the profile
    double peak;
};

// The stretches of a profile above a threshold.
inline std::vector<Run> runsOf(const std::vector<double>& profile, double threshold) {
    std::vector<Run> runs;
    for (size_t i = 0; i < profile.size();) {
        if (profile[i] < threshold) {
            ++i;
            continue;
        }
        double sum = 0, weighted = 0, peak = 0;
        for (; i < profile.size() && profile[i] >= threshold; ++i) {
            sum += profile[i];
            weighted += profile[i] * static_cast<double>(i);
            peak = std::max(peak, profile[i]);
        }
        runs.push_back({weighted / sum, peak});
    }
    return runs;
}

inline int nearest(double v) { return static_cast<int>(std::lround(v)); }

// The colour the window shows at the centre of screen pixel (x, y), as
// 0xRRGGBB; 0xFFFFFFFF when it cannot be had.
inline uint32_t windowColourAt(Display* d, Window w, double x, double y) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.width < 64 || a.height < 64) return 0xFFFFFFFF;
    const Placement at = expectedPlacement(a.width, a.height);
    XImage* image = XGetImage(d, w, nearest(at.x(x)), nearest(at.y(y)), 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    const unsigned long v = XGetPixel(image, 0, 0);
    const auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<uint32_t>(((v >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    const uint32_t rgb = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
    XDestroyImage(image);
    return rgb;
}

// Empty when the picture shows the building where it belongs, else what is wrong.
inline std::string buildingProblem(const Picture& pic) {
    if (pic.width < 64 || pic.height < 64) return "no picture";
    const Placement at = expectedPlacement(pic.width, pic.height);
    // A line one screen pixel wide may come out spread over two window pixels
    // when the picture is shown smaller than the screen: half its grey each.
    constexpr double kMinPeak = 0x40, kThreshold = 0x20, kTolerance = 1.5;

    // The floor lines: light grey rows across the hall left of the left shaft,
    // the roof at screen row 0, then one line every 50 rows down to row 349.
    std::vector<double> rows(pic.height, 0.0);
    const int x0 = nearest(at.x(50)), x1 = nearest(at.x(100));
    for (int y = 0; y < pic.height; ++y) {
        double sum = 0;
        for (int x = x0; x <= x1; ++x) sum += greyLevel(pic.at(x, y));
        rows[y] = sum / (x1 - x0 + 1);
    }
    const std::vector<Run> floors = runsOf(rows, kThreshold);
    const int lineRows[] = {0, 49, 99, 149, 199, 249, 299, 349};
    if (floors.size() != std::size(lineRows))
        return "found " + std::to_string(floors.size()) + " light grey floor lines, want 8";
    for (size_t i = 0; i < floors.size(); ++i) {
        const double want = at.y(lineRows[i]);
        if (std::abs(floors[i].centre - want) > kTolerance || floors[i].peak < kMinPeak)
            return "floor line " + std::to_string(i) + " at window row " + std::to_string(floors[i].centre) +
                   " (peak " + std::to_string(floors[i].peak) + "), want row " + std::to_string(want);
    }

    // The right wall: one light grey column at screen x 600, the only thing
    // right of the right shaft's lamp.
    std::vector<double> columns(pic.width, 0.0);
    const int y0 = nearest(at.y(110)), y1 = nearest(at.y(140));
    for (int x = nearest(at.x(540)); x < pic.width; ++x) {
        double sum = 0;
        for (int y = y0; y <= y1; ++y) sum += greyLevel(pic.at(x, y));
        columns[x] = sum / (y1 - y0 + 1);
    }
    const std::vector<Run> walls = runsOf(columns, kThreshold);
    if (walls.size() != 1)
        return "found " + std::to_string(walls.size()) + " columns right of the shafts, want the wall";
    if (std::abs(walls[0].centre - at.x(600)) > kTolerance || walls[0].peak < kMinPeak)
        return "right wall at window column " + std::to_string(walls[0].centre) + " (peak " +
               std::to_string(walls[0].peak) + "), want " + std::to_string(at.x(600));

    // The floor numbers in cyan at screen x 300 on every floor, and EXIT in
    // magenta by the way out at the bottom left.
    const auto count = [&](double sx0, double sx1, double sy0, double sy1, bool (*is)(Rgb)) {
        int n = 0;
        for (int y = nearest(at.y(sy0)); y <= nearest(at.y(sy1)); ++y)
            for (int x = nearest(at.x(sx0)); x <= nearest(at.x(sx1)); ++x) n += is(pic.at(x, y));
        return n;
    };
    for (int f = 0; f < 7; ++f)
        if (count(292, 314, 50 * f + 3, 50 * f + 46, isCyan) < 5)
            return "no cyan floor number on floor " + std::to_string(f);
    if (count(40, 120, 300, 348, isMagenta) < 10) return "no magenta EXIT at the bottom left";

    // Black bars where the window is wider or taller than 4:3.
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const bool outside = x < at.left - 1 || x > at.left + at.width || y < at.top - 1 || y > at.top + at.height;
            if (outside && !isBlack(pic.at(x, y)))
                return "window pixel " + std::to_string(x) + "," + std::to_string(y) +
                       " outside the picture is not black";
        }
    return "";
}

// Waits for the picture to show the building, typing a space now and then
// to get past the title and the instructions, each of which waits for a key.
// The tries are a guard against a hang; the building shows within seconds.
inline std::string waitForBuilding(Display* d, Window w) {
    std::string problem = "no picture yet";
    auto lastKey = std::chrono::steady_clock::now();
    for (int tries = 0; tries < 300; ++tries) {
        problem = buildingProblem(grab(d, w));
        if (problem.empty()) return problem;
        if (std::chrono::steady_clock::now() - lastKey > 1500ms) {
            typeKey(d, w, XK_space);
            lastKey = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(100ms);
    }
    return problem;
}

// ---- the program in its window ----------------------------------------

// The palette index a window pixel shows, or -1 for a blend of two.
inline int paletteIndexOf(Rgb c) {
    for (int i = 0; i < 16; ++i) {
        const uint32_t p = kEgaPalette[i];
        if (std::abs(c.r - int(p >> 16)) < 8 && std::abs(c.g - int((p >> 8) & 0xFF)) < 8 &&
            std::abs(c.b - int(p & 0xFF)) < 8)
            return i;
    }
    return -1;
}

// The palette index shown at the middle of screen pixel (x, y).
inline int screenColourAt(const Picture& pic, double x, double y) {
    const Placement at = expectedPlacement(pic.width, pic.height);
    return paletteIndexOf(pic.at(nearest(at.x(x)), nearest(at.y(y))));
}

// A rectangle of the screen, inclusive.
struct ScreenArea {
    int x0, x1, y0, y1;
};

// What the window shows of a region: how many of its pixels are lit (not
// black), and the leftmost lit column. Nothing when the window cannot be
// read (it has gone). One small read of the window, so that the grabs come
// as fast as the display hands them out.
struct Lit {
    int pixels = 0, left = -1;
};
inline std::optional<Lit> litPixels(Display* d, Window w, const ScreenArea& r) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.width < 64 || a.height < 64) return std::nullopt;
    const Placement at = expectedPlacement(a.width, a.height);
    const int left = std::max(0, nearest(at.x(r.x0))), top = std::max(0, nearest(at.y(r.y0)));
    const int right = std::min(a.width - 1, nearest(at.x(r.x1))), bottom = std::min(a.height - 1, nearest(at.y(r.y1)));
    XImage* image = XGetImage(d, w, left, top, right - left + 1, bottom - top + 1, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    const auto channel = [](unsigned long v, unsigned long mask) { return (v & mask) / (mask & (~mask + 1)); };
    Lit lit;
    for (int y = 0; y <= bottom - top; ++y)
        for (int x = 0; x <= right - left; ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            if (std::max({channel(v, image->red_mask), channel(v, image->green_mask), channel(v, image->blue_mask)}) <
                0x30)
                continue;
            ++lit.pixels;
            if (lit.left < 0 || x < lit.left) lit.left = x;
        }
    XDestroyImage(image);
    return lit;
}

// The program on a display of its own, its window found; with a window
// manager when the test needs one (fullscreen, minimising).
struct GameWindow {
    VirtualDisplay display;
    std::optional<Child> windowManager;
    std::optional<Child> game;
    Display* x = nullptr;
    std::optional<Window> window;

    explicit GameWindow(std::vector<std::string> args, int stderrFd = -1, bool managed = false,
                        const std::string& screen = "1280x1024x24", std::vector<std::string> env = {},
                        const char* binary = KELVORA_BINARY)
        : display(screen) {
        if (display.name().empty()) return;
        if (managed) {
            windowManager.emplace(std::vector<std::string>{KELVORA_OPENBOX},
                                  environmentWith({}, {"DISPLAY=" + display.name()}), -1, true);
            waitForWindowManager();
        }
        args.insert(args.begin(), binary);
        env.push_back("DISPLAY=" + display.name());
        game.emplace(args, environmentWith({"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, env), -1, false, -1, stderrFd);
        x = XOpenDisplay(display.name().c_str());
        if (x) window = waitForWindow(x);
        if (window) XSetInputFocus(x, *window, RevertToParent, CurrentTime);
    }
    ~GameWindow() {
        if (x) XCloseDisplay(x);
    }
    // Openbox says it manages the screen by owning WM_S0, but it maps new
    // windows only once it has finished starting: a window that asks to be
    // mapped before then is never mapped, and SDL waits for that for ever.
    // So a window of the test's own is mapped first, and waited for. The
    // tries are a guard against a hang; it starts in a fraction of a second.
    void waitForWindowManager() {
        Display* d = XOpenDisplay(display.name().c_str());
        if (!d) return;
        const Atom owner = XInternAtom(d, "WM_S0", False);
        for (int tries = 0; tries < 200 && XGetSelectionOwner(d, owner) == 0; ++tries)
            std::this_thread::sleep_for(25ms);
        const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
        XMapWindow(d, probe);
        XWindowAttributes a{};
        for (int tries = 0; tries < 200; ++tries) {
            XSync(d, False);
            if (XGetWindowAttributes(d, probe, &a) && a.map_state == IsViewable) break;
            std::this_thread::sleep_for(25ms);
        }
        XDestroyWindow(d, probe);
        XCloseDisplay(d);
    }
    std::string problem() const {
        if (display.name().empty()) return "Xvfb (" KELVORA_XVFB ") did not start";
        if (!x) return "cannot open display " + display.name();
        if (!window) return "no window titled KELVORA";
        return "";
    }
    Picture picture() const { return grab(x, *window); }
    // Closed the way a desktop closes it: the wait status.
    std::optional<int> close() {
        askToClose(x, *window);
        // Guard against a hang; closing takes a few milliseconds.
        return game->waitForExit(10000ms);
    }
};

// GoogleTest is included first (see above): the failure says how it ended.
inline testing::AssertionResult endedWithStatus0(const std::optional<int>& status) {
    if (!status) return testing::AssertionFailure() << "still running";
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << describeStatus(*status);
}

}  // namespace window_test
