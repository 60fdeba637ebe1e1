// How long the window takes to show its first lit picture: the program is
// started, and the X display is looked at every half millisecond until a
// window of the game's title holds a pixel that is not black. Prints the
// milliseconds from the start of the process to that picture.
//   kelvora_first_picture KELVORA [ARGUMENTS...]     (DISPLAY set)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace {

Window findTitled(Display* d, Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool same = std::strcmp(name, title) == 0;
        XFree(name);
        if (same) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = findTitled(d, children[i], title);
    if (children) XFree(children);
    return found;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Whether a few rows across the window's middle hold a lit pixel: the
// title's letters form there first.
bool lit(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
    XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    bool any = false;
    for (int y = 0; y < a.height && !any; y += 2)
        for (int x = 0; x < a.width && !any; x += 2) any = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return any;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvora_first_picture KELVORA [ARGUMENTS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "kelvora_first_picture: no display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::perror("kelvora_first_picture");
        return 1;
    }
    Window w = 0;
    double ms = -1;
    while (Clock::now() - start < std::chrono::seconds(10)) {
        if (!w) w = findTitled(d, DefaultRootWindow(d), "KELVORA");
        if (w && lit(d, w)) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(d);
    if (ms < 0) {
        std::fprintf(stderr, "kelvora_first_picture: no lit picture in 10 s\n");
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
