// The probe on X: in a child process, so that a software GL driver's threads
// and memory never load into the game's own.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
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

namespace {

class ChildProbe : public GpuProbe {
public:
    // Forked before the game's process opens the display; the child waits
    // for the word to go (or for the game to end, which closes the pipe)
    // before it opens its own, so that its driver loads while the game's
    // window already shows rather than beside its first picture.
    ChildProbe() {
        int ends[2], go[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        if (pipe2(go, O_CLOEXEC) != 0) {
            close(ends[0]);
            close(ends[1]);
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            close(ends[0]);
            close(go[1]);
            char word;
            while (read(go[0], &word, 1) < 0 && errno == EINTR) {
            }
            answerAndExit(ends[1]);
        }
        close(ends[1]);
        close(go[0]);
        if (child_ < 0) {
            close(ends[0]);
            close(go[1]);
            return;
        }
        from_ = ends[0];
        go_ = go[1];
        fcntl(from_, F_SETFL, fcntl(from_, F_GETFL) | O_NONBLOCK);
    }
    ~ChildProbe() override { finish(true); }
    ChildProbe(const ChildProbe&) = delete;
    ChildProbe& operator=(const ChildProbe&) = delete;

    std::optional<std::string> answer() override {
        if (from_ < 0) return name_;
        if (go_ >= 0) {
            // The first question: the child begins now.
            while (write(go_, "g", 1) < 0 && errno == EINTR) {
            }
            close(go_);
            go_ = -1;
            clock_gettime(CLOCK_MONOTONIC, &startedAt_);
        }
        char chunk[256];
        for (;;) {
            const ssize_t n = read(from_, chunk, sizeof chunk);
            if (n > 0) {
                name_.append(chunk, size_t(n));
                continue;
            }
            if (n == 0) break;  // the whole answer
            if (errno == EINTR) continue;
            if (errno != EAGAIN) break;
            if (millisSinceStart() < kProbeMillis) return std::nullopt;
            name_.clear();  // hung: treated as no accelerated renderer
            finish(true);
            return name_;
        }
        finish(false);
        return name_;
    }

private:
    long millisSinceStart() const {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (now.tv_sec - startedAt_.tv_sec) * 1000 + (now.tv_nsec - startedAt_.tv_nsec) / 1'000'000;
    }
    void finish(bool kill) {
        if (from_ >= 0) close(from_);
        if (go_ >= 0) close(go_);
        from_ = go_ = -1;
        if (child_ <= 0) return;
        if (kill) ::kill(child_, SIGKILL);
        while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }

    pid_t child_ = -1;
    int from_ = -1;
    int go_ = -1;  // the word to begin, not yet given
    timespec startedAt_{};
    std::string name_;
};

}  // namespace

std::unique_ptr<GpuProbe> startGpuProbe() { return std::make_unique<ChildProbe>(); }
