/*
 * Keeps the SDL controllers that are open, keyed by instance id, and turns their events into
 * button and stick reports for pads_, which was built on feed_. start() brings up SDL's controller
 * subsystem, reads the mappings file and opens the pads already there; after that handle() follows
 * pads as they come and go. Automatic updates are switched off, so look() has to be called
 * regularly for new pad input to arrive.
 */
#include "hosts/sdl/gamepad.h"

#include <cstdio>
#include <optional>

#include "system/start_file.h"

namespace {

// Goes by place: SDL's A is the bottom button, hence south. Buttons without a counterpart here,
// such as the shoulders, give nothing.
std::optional<PadButton> padButtonOf(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::south;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::east;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::west;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::north;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::right;
        default:
            return std::nullopt;
    }
}

}  // namespace

// The controllers are closed while their subsystem is still up; it is left only if start() entered
// it.
Gamepads::~Gamepads() {
    for (auto& [id, pad] : open_) SDL_GameControllerClose(pad.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A second call does nothing once the first has succeeded. After a failure started_ stays false,
// which also keeps look() from touching SDL.
void Gamepads::start(const std::string& mappings) {
    if (started_) return;
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // The game plays on with the keyboard.
        std::fprintf(stderr, "kelvora: no gamepads: %s\n", SDL_GetError());
        return;
    }
    started_ = true;
    // Must come before the pads are opened, as open() takes each pad's mapping from what is read
    // here.
    readMappings(mappings);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

// SDL's own reading of such a file takes time that grows with the square of
// its lines; read here, each pad plugged in gets its own line only.
void Gamepads::readMappings(const std::string& path) {
    if (path.empty()) return;
    const StartFile file = readStartFile(path, kLargestMappings);
    if (!file.problem.empty())
        std::fprintf(stderr, "kelvora: %s: %s; the pads keep SDL's own mappings\n", path.c_str(), file.problem.c_str());
    if (!file.text) return;
    mappingsPath_ = path;
    mappings_ = readPadMappings(*file.text, SDL_GetPlatform());
    const std::vector<PadMappingProblem>& problems = mappings_.problems;
    // With 8 bad lines, the first 5 are printed one by one and the message below counts the other
    // 3.
    for (size_t i = 0; i < problems.size() && i < kProblemsTold; ++i)
        std::fprintf(stderr, "kelvora: %s:%d: %s\n", path.c_str(), problems[i].line, problems[i].what.c_str());
    if (problems.size() > kProblemsTold)
        std::fprintf(stderr, "kelvora: %s: %zu more lines that are no mappings, ignored\n", path.c_str(),
                     problems.size() - kProblemsTold);
    mappings_.problems.clear();
}

// The file's mapping for the pad there, if it has one, before SDL opens it.
void Gamepads::map(int deviceIndex) {
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
    const auto found = mappings_.byPad.find(padKey(guid));
    if (found == mappings_.byPad.end()) return;
    // SDL returns 1 for a new mapping and 0 for an updated one; only -1 is a failure. The entry is
    // dropped in either case, so a bad line is reported once and not each time the pad returns.
    if (SDL_GameControllerAddMapping(found->second.line.c_str()) < 0)
        std::fprintf(stderr, "kelvora: %s:%d: SDL takes no mapping from it: %s\n", mappingsPath_.c_str(),
                     found->second.lineNumber, SDL_GetError());
    mappings_.byPad.erase(found);  // SDL keeps it from now on
}

void Gamepads::look() {
    if (started_) SDL_GameControllerUpdate();
}

void Gamepads::open(int deviceIndex) {
    // Comes before the question below, because the mapping may be what makes SDL see a game
    // controller in this device.
    map(deviceIndex);
    if (!SDL_IsGameController(deviceIndex)) return;
    // A device index is only a position in the current list and shifts as pads come and go; the
    // instance id stays with the pad while it is plugged in.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (open_.count(id)) return;  // SDL tells of the pads there are at start too
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) open_[id] = {controller};
}

void Gamepads::close(SDL_JoystickID id) {
    const auto at = open_.find(id);
    if (at == open_.end()) return;
    // Told while the pad is still in open_; the controller is closed before its entry, which holds
    // the only pointer to it, is erased.
    pads_.unplugged(id);
    SDL_GameControllerClose(at->second.controller);
    open_.erase(at);
}

bool Gamepads::handle(const SDL_Event& event, int64_t nowMicros) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            open(event.cdevice.which);
            return true;
        case SDL_JOYDEVICEADDED:
            // A pad only the mappings file names: SDL sees no game controller in it yet.
            open(event.jdevice.which);
            return true;
        // Here SDL's which is an instance id, while in the two added events above it is a device
        // index.
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const std::optional<PadButton> button = padButtonOf(event.cbutton.button))
                pads_.button(event.cbutton.which, *button, event.type == SDL_CONTROLLERBUTTONDOWN, nowMicros);
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            const auto at = open_.find(event.caxis.which);
            if (at == open_.end()) return true;
            // SDL's range is -32768 to 32767, so full right gives exactly 1 and full left a hair
            // beyond -1.
            const double value = event.caxis.value / 32767.0;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                at->second.x = value;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                at->second.y = value;
            else
                return true;
            // An event carries one axis only, so the other comes from its last stored value and
            // the stick is reported as a pair.
            pads_.stick(event.caxis.which, at->second.x, at->second.y, nowMicros);
            return true;
        }
        case SDL_WINDOWEVENT:
            // The answer stays false, so the host still handles the window event itself.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                event.window.event == SDL_WINDOWEVENT_HIDDEN)
                feed_.releaseAll();
            return false;
        default:
            return false;
    }
}
