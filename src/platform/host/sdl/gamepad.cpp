/*
 * Opens SDL's game controllers and passes their buttons and left stick to pads_, keyed by SDL's
 * instance id. Automatic joystick updates are off, so after start() the pads' state is refreshed
 * by look(), and the events that come of it go through handle(). That returns true for the
 * controller events it deals with and false for the others, window events included.
 */
#include "platform/host/sdl/gamepad.h"

#include <cstdio>
#include <optional>

#include "system/user_files.h"

namespace {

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

// The controllers are closed while their subsystem still runs, and the subsystem is quit only if
// start() brought it up.
Gamepads::~Gamepads() {
    for (auto& [id, pad] : open_) SDL_GameControllerClose(pad.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::start(const std::string& mappings) {
    if (started_) return;
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // On failure started_ stays false, so look() does nothing and a later start() tries again.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // The game plays on with the keyboard.
        std::fprintf(stderr, "kelvora: no gamepads: %s\n", SDL_GetError());
        return;
    }
    started_ = true;
    // The mappings go in before the loop below opens the pads that are already plugged in.
    if (!mappings.empty() && fileExists(mappings) && SDL_GameControllerAddMappingsFromFile(mappings.c_str()) < 0)
        std::fprintf(stderr, "kelvora: %s: %s; the pads it names keep SDL's own mappings\n", mappings.c_str(),
                     SDL_GetError());
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

void Gamepads::look() {
    if (started_) SDL_GameControllerUpdate();
}

void Gamepads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // A device index shifts as pads come and go, so open_ is keyed by the instance id, which lasts
    // while the pad is connected.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (open_.count(id)) return;  // SDL tells of the pads there are at start too
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) open_[id] = {controller};
}

// Takes an instance id, where open() takes a device index: SDL's removed and added events carry
// these in the same field, which.
void Gamepads::close(SDL_JoystickID id) {
    const auto at = open_.find(id);
    if (at == open_.end()) return;
    // The entry is erased last because its controller is still needed for the closing call.
    pads_.unplugged(id);
    SDL_GameControllerClose(at->second.controller);
    open_.erase(at);
}

bool Gamepads::handle(const SDL_Event& event, int64_t nowMicros) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const std::optional<PadButton> button = padButtonOf(event.cbutton.button))
                pads_.button(event.cbutton.which, *button, event.type == SDL_CONTROLLERBUTTONDOWN, nowMicros);
            // A button without a PadButton, such as a shoulder, is also reported as handled.
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            const auto at = open_.find(event.caxis.which);
            if (at == open_.end()) return true;
            // Full right gives 32767 / 32767.0 = 1.0, but full left gives -32768 / 32767.0, a hair
            // beyond -1.
            const double value = event.caxis.value / 32767.0;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                at->second.x = value;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                at->second.y = value;
            else
                return true;
            // An event brings one axis only, so the other is the value stored from its last event.
            pads_.stick(event.caxis.which, at->second.x, at->second.y, nowMicros);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                event.window.event == SDL_WINDOWEVENT_HIDDEN)
                feed_.releaseAll();
            // Still false after the release, so the caller can act on the window event too.
            return false;
        default:
            return false;
    }
}
