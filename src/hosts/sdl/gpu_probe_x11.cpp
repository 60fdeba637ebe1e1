// The probe on X: in a child process, so that a software GL driver's threads
// and memory never load into the game's own.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "hosts/sdl/gpu_probe.h"

namespace {

// A driver that takes longer than this to start is no driver to draw with.
constexpr int kProbeMillis = 5000;

// The child only asks; whatever X says back, it leaves quietly, never
// through Xlib's own handler, which would end it with exit() and run the
// parent's exit-time code in the copy.
int leaveOnXError(Display*, XErrorEvent*) { _exit(0); }
int leaveOnXConnectionLoss(Display*) { _exit(0); }

[[noreturn]] void answerAndExit(int out) {
    XSetErrorHandler(leaveOnXError);
    XSetIOErrorHandler(leaveOnXConnectionLoss);
    std::string name;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN))
            if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED))
                name = rendererName(renderer);
    const char* p = name.data();
    for (size_t left = name.size(); left > 0;) {
        const ssize_t n = write(out, p, left);
        if (n <= 0) break;
        p += n;
        left -= size_t(n);
    }
    // Straight out: the child shares the parent's buffered output and files.
    _exit(0);
}

}  // namespace

std::string probeAcceleratedRenderer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        answerAndExit(pipeEnds[1]);
    }
    close(pipeEnds[1]);
    std::string name;
    if (child > 0) {
        pollfd in{pipeEnds[0], POLLIN, 0};
        char chunk[256];
        for (;;) {
            const int ready = poll(&in, 1, kProbeMillis);
            if (ready < 0 && errno == EINTR) continue;  // a signal: the run ends at the next read
            if (ready <= 0) {
                kill(child, SIGKILL);  // hung: treated as no accelerated renderer
                name.clear();
                break;
            }
            const ssize_t n = read(pipeEnds[0], chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            name.append(chunk, size_t(n));
        }
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    close(pipeEnds[0]);
    return name;
}
