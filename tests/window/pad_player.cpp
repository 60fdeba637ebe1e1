// A test's player with a gamepad in hand: it plays the keystrokes of a
// recording, read by read, on a virtual SDL joystick that the window's
// gamepads read as they read a real one, each key by the buttons that give
// it just then by the table of controls, every other direction on the left
// stick rather than the d-pad. It can unplug the pad and plug it
// back in, or be a pad SDL has no mapping for. A program of the tests only,
// linked with the window host; the game a player runs has no way to it.
//   kelvora_pad_player PLAN [--unplug-at READ --plug-at READ] [--end-at READ]
//                      [--unknown-pad] [game options]
//   kelvora_pad_player --unknown-pad-guid     the GUID SDL gives the unknown pad
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/common/controls.h"
#include "hosts/common/signals.h"
#include "hosts/common/window_host.h"
#include "programs/desktop/command_line.h"
#include "programs/desktop/run.h"
#include "programs/session/input_script.h"
#include "programs/session/usage_error.h"
#include "services/controls_state.h"
#include "services/process_end.h"

namespace {

// The pad's buttons as a virtual game controller numbers them.
constexpr SDL_GameControllerButton kSdlButton[kPadButtons] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,         SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

// The pad as SDL sees it: a game controller it maps by itself, or a
// joystick of a maker it has never heard of, which needs a mapping.
SDL_VirtualJoystickDesc padDescription(bool unknown) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = unknown ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.button_mask = (1u << desc.nbuttons) - 1;
    desc.axis_mask = (1u << desc.naxes) - 1;
    desc.vendor_id = unknown ? 0x1209 : 0;
    desc.product_id = unknown ? 0x4b56 : 0;
    desc.name = unknown ? "KELVORA unknown test pad" : "KELVORA test pad";
    return desc;
}

struct Move {
    PadButton button;
    bool down;
};

bool sameKey(Keystroke a, Keystroke b) { return a.charCode == b.charCode && a.scanCode == b.scanCode; }

// The presses that give exactly `wanted` now, found by trying them on a
// feed of its own: one button, or one held round another.
std::optional<std::vector<Move>> movesFor(Keystroke wanted) {
    std::vector<std::vector<Move>> tries;
    for (int a = 0; a < kPadButtons; ++a) {
        const auto pa = static_cast<PadButton>(a);
        if (pa == PadButton::start || pa == PadButton::back) continue;
        tries.push_back({{pa, true}, {pa, false}});
    }
    for (int a = 0; a < kPadButtons; ++a)
        for (int b = 0; b < kPadButtons; ++b) {
            const auto pa = static_cast<PadButton>(a), pb = static_cast<PadButton>(b);
            if (a == b || pa == PadButton::start || pb == PadButton::start || pa == PadButton::back ||
                pb == PadButton::back)
                continue;
            tries.push_back({{pa, true}, {pb, true}, {pb, false}, {pa, false}});
        }
    for (const std::vector<Move>& moves : tries) {
        std::vector<Keystroke> given;
        ControlFeed feed({[&](Keystroke k) { given.push_back(k); }, {}, {}});
        PadFeed pad(feed);
        for (const Move& m : moves) pad.button(0, m.button, m.down, 0);
        if (given.size() == 1 && sameKey(given[0], wanted)) return moves;
    }
    return std::nullopt;
}

class PadDriver : public Host {
public:
    struct Times {
        long unplugAt = -1, plugAt = -1, endAt = -1;
    };
    PadDriver(Host& inner, std::vector<ScriptLine> plan, Times times, bool unknown)
        : inner_(inner), plan_(std::move(plan)), times_(times), unknown_(unknown) {
        plug();
    }
    ~PadDriver() override { unplug(); }

    int16_t startMode() override { return inner_.startMode(); }
    bool displayAvailable() override { return inner_.displayAvailable(); }
    void modeChanged(int16_t mode) override { inner_.modeChanged(mode); }
    void beforeRead(long read) override {
        if (read == times_.endAt) throw ProcessEnd{0};
        if (read == times_.unplugAt) unplug();
        if (read == times_.plugAt) plug();
        playUpTo(read);
        inner_.beforeRead(read);
    }
    // The key that ends a flushing wait counts for the read after it.
    void awaitKeystroke(long read) override {
        playUpTo(read + 1);
        inner_.awaitKeystroke(read);
    }
    void holdWait(long read, int64_t realMicros) override { inner_.holdWait(read, realMicros); }
    void waitUntil(int64_t virtualMicros) override { inner_.waitUntil(virtualMicros); }
    void timeReached(int64_t virtualMicros) override { inner_.timeReached(virtualMicros); }
    void tickEnded(int game, int tick) override { inner_.tickEnded(game, tick); }
    HostReport report() const override { return inner_.report(); }
    void writeStdout(const char* text) override { inner_.writeStdout(text); }
    void consoleWrite(const char* text) override { inner_.consoleWrite(text); }
    TextCursorPosition textCursor() override { return inner_.textCursor(); }
    void clearTextPage() override { inner_.clearTextPage(); }

private:
    void plug() {
        const SDL_VirtualJoystickDesc desc = padDescription(unknown_);
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        if (device_ >= 0) stick_ = SDL_JoystickOpen(device_);
        if (!stick_) fail(std::string("no virtual pad: ") + SDL_GetError());
    }
    void unplug() {
        if (!stick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(stick_);
        SDL_JoystickClose(stick_);
        stick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    // The moves queue up as the pad's events; the host's next look at its
    // events (a millisecond on at most) takes them in, within this read.
    void playUpTo(long read) {
        bool moved = false;
        for (; next_ < plan_.size() && plan_[next_].read <= read; ++next_) {
            const ScriptLine& line = plan_[next_];
            if (!line.key) continue;  // END: the game ends by its own keys
            if (!stick_) fail("a key at read " + std::to_string(line.read) + " while the pad is unplugged");
            const std::optional<std::vector<Move>> moves = movesFor(*line.key);
            if (!moves) fail("no pad button gives the key at line " + std::to_string(line.lineNumber));
            // Every other direction the left stick gives rather than the d-pad.
            const bool byStick = moves->size() == 2 && isDirection(moves->front().button) && (directions_++ % 2);
            for (const Move& m : *moves) {
                if (byStick)
                    pushStick(m.button, m.down);
                else
                    SDL_JoystickSetVirtualButton(stick_, kSdlButton[static_cast<int>(m.button)], m.down ? 1 : 0);
                SDL_JoystickUpdate();
            }
            moved = true;
        }
        if (moved) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    static bool isDirection(PadButton b) {
        return b == PadButton::up || b == PadButton::down || b == PadButton::left || b == PadButton::right;
    }
    // The stick all the way over in a direction, or back in the middle.
    void pushStick(PadButton direction, bool down) {
        const bool across = direction == PadButton::left || direction == PadButton::right;
        const bool negative = direction == PadButton::left || direction == PadButton::up;
        const int16_t value = !down ? 0 : negative ? -32768 : 32767;
        SDL_JoystickSetVirtualAxis(stick_, across ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY, value);
    }
    [[noreturn]] static void fail(const std::string& why) {
        std::fprintf(stderr, "kelvora_pad_player: %s\n", why.c_str());
        std::exit(4);
    }

    Host& inner_;
    std::vector<ScriptLine> plan_;
    size_t next_ = 0;
    long directions_ = 0;
    Times times_;
    bool unknown_;
    int device_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc < 2) throw UsageError("usage: kelvora_pad_player PLAN [--unplug-at READ ...] [options]");
        if (std::string(argv[1]) == "--unknown-pad-guid") {
            if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) throw UsageError(SDL_GetError());
            const SDL_VirtualJoystickDesc desc = padDescription(true);
            const int device = SDL_JoystickAttachVirtualEx(&desc);
            char guid[33];
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), guid, sizeof guid);
            std::puts(guid);
            SDL_Quit();
            return 0;
        }
        const InputScript plan = loadInputScript(argv[1]);
        PadDriver::Times times;
        bool unknown = false;
        std::vector<std::string> rest;
        for (int i = 2; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--unknown-pad")
                unknown = true;
            else if ((a == "--unplug-at" || a == "--plug-at" || a == "--end-at") && i + 1 < argc)
                (a == "--unplug-at" ? times.unplugAt
                 : a == "--plug-at" ? times.plugAt
                                    : times.endAt) = std::stol(argv[++i]);
            else
                rest.push_back(a);
        }
        const CommandLine command = parseCommandLine(rest);
        RunPlan run = prepareRun(command.options);
        const std::unique_ptr<Host> window = makeWindowHost(command.options.window);
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) throw UsageError(SDL_GetError());
        int status = 0;
        {
            PadDriver driver(*window, plan.lines, times, unknown);
            installSignalHandlers();
            status = runGame(driver, run);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return status;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "kelvora_pad_player: %s\n", e.what());
        return e.status();
    }
}
