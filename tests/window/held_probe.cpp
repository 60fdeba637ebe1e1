// The window with a question of its graphics card that the test answers: at
// a read of its choosing, or never. The window host asks it as the
// program's own probe is asked; at the end this says on stderr how often it
// was asked and how many pictures the window had put up by its answer, and
// how many it put up while it held each waiting screen of a replay. A
// program of the tests only, linked with the window host.
//   kelvora_held_probe never|READ ANSWER [game options]
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/signals.h"
#include "hosts/sdl/sdl_host.h"
#include "programs/desktop/command_line.h"
#include "programs/desktop/run.h"
#include "programs/session/usage_error.h"
#include "services/keyboard_state.h"

namespace {

struct Questions {
    long answerAt = -1;  // the read from which the answer is in; never below 0
    std::string answer;
    Host* window = nullptr;
    long asked = 0;
    long picturesBeforeAnswer = -1;  // -1: not answered
};

class HeldProbe : public GpuProbe {
public:
    explicit HeldProbe(Questions& q) : q_(q) {}
    std::optional<std::string> answer() override {
        ++q_.asked;
        if (q_.answerAt < 0 || readsStarted() < q_.answerAt) return std::nullopt;
        if (q_.picturesBeforeAnswer < 0) q_.picturesBeforeAnswer = q_.window ? q_.window->report().pictures : 0;
        return q_.answer;
    }

private:
    Questions& q_;
};

// The window as the game sees it, counting the pictures it puts up while
// it holds a waiting screen.
class WaitWatcher : public Host {
public:
    explicit WaitWatcher(Host& inner) : inner_(inner) {}
    int16_t startMode() override { return inner_.startMode(); }
    bool displayAvailable() override { return inner_.displayAvailable(); }
    void modeChanged(int16_t mode) override { inner_.modeChanged(mode); }
    void beforeRead(long read) override { inner_.beforeRead(read); }
    void awaitKeystroke(long read) override { inner_.awaitKeystroke(read); }
    void holdWait(long read, int64_t realMicros) override {
        const long before = inner_.report().pictures;
        inner_.holdWait(read, realMicros);
        std::fprintf(stderr, "held read %ld for %lld ms: %ld pictures\n", read,
                     static_cast<long long>(realMicros / 1000), inner_.report().pictures - before);
    }
    void waitUntil(int64_t virtualMicros) override { inner_.waitUntil(virtualMicros); }
    void timeReached(int64_t virtualMicros) override { inner_.timeReached(virtualMicros); }
    void tickEnded(int game, int tick) override { inner_.tickEnded(game, tick); }
    HostReport report() const override { return inner_.report(); }
    void writeStdout(const char* text) override { inner_.writeStdout(text); }
    void consoleWrite(const char* text) override { inner_.consoleWrite(text); }
    TextCursorPosition textCursor() override { return inner_.textCursor(); }
    void clearTextPage() override { inner_.clearTextPage(); }

private:
    Host& inner_;
};

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc < 3) throw UsageError("usage: kelvora_held_probe never|READ ANSWER [options]");
        Questions q;
        q.answerAt = std::string(argv[1]) == "never" ? -1 : std::stol(argv[1]);
        q.answer = argv[2];
        const CommandLine command = parseCommandLine(std::vector<std::string>(argv + 3, argv + argc));
        RunPlan run = prepareRun(command.options);
        long started = 0;
        const std::unique_ptr<Host> window = makeSdlHost(command.options.window, [&] {
            ++started;
            return std::make_unique<HeldProbe>(q);
        });
        q.window = window.get();
        installSignalHandlers();
        WaitWatcher watched(*window);
        const int status = runGame(watched, run);
        std::fprintf(stderr, "held probe: started %ld, asked %ld, pictures before the answer %ld, pictures %ld, %s\n",
                     started, q.asked, q.picturesBeforeAnswer, window->report().pictures,
                     window->report().presenter.c_str());
        return status;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "kelvora_held_probe: %s\n", e.what());
        return e.status();
    }
}
