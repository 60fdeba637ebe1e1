// The desktop's gamepads, through SDL's game-controller API: SDL's own
// mappings, those of SDL_GAMECONTROLLERCONFIG (SDL reads it itself) and of a
// gamecontrollerdb.txt beside the settings file, and pads plugged in and out
// while the game runs. Their buttons and left stick mean what the table of
// controls says (hosts/common/controls.h). The SDL host feeds its events
// through here.
// Used within the window host.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "hosts/common/controls.h"
#include "hosts/common/pad_mappings.h"

class Gamepads {
public:
    explicit Gamepads(ControlFeed::Sinks sinks) : feed_(std::move(sinks)), pads_(feed_) {}
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Once SDL is up: reads the mappings of the file (when there is one
    // there: a regular file, bounded, never waited on) and opens the pads
    // there are.
    void start(const std::string& mappingsPath);
    // The pads' events: true when the event was one. A window that loses
    // the focus or is minimised lets go of what the pads held.
    bool handle(const SDL_Event& event, int64_t nowMicros);
    // The repeats and a held ESC: due() and nextDueAt().
    ControlFeed& feed() { return feed_; }
    // Left to itself, SDL looks at the pads every millisecond of a wait,
    // which costs a twentieth of a core while the game waits for a key: the
    // host looks, before it takes the events, and waits no longer than
    // longestWaitMs() while a pad is there (a pad plugged in is noticed at
    // the host's next look).
    void look();
    int longestWaitMs(int ms) const { return open_.empty() ? ms : std::min(ms, kLookMs); }

private:
    struct Pad {
        SDL_GameController* controller;
        double x = 0, y = 0;  // the left stick
    };
    void readMappings(const std::string& path);
    void map(int deviceIndex);
    void open(int deviceIndex);
    void close(SDL_JoystickID id);

    static constexpr int kLookMs = 10;
    // SDL's own file of every pad known is under a megabyte.
    static constexpr size_t kLargestMappings = 4 << 20;
    // A file of many bad lines is no mappings file: the first few say so.
    static constexpr size_t kProblemsTold = 5;
    ControlFeed feed_;
    PadFeed pads_;
    std::map<SDL_JoystickID, Pad> open_;
    PadMappings mappings_;  // the file's lines for pads not yet seen
    std::string mappingsPath_;
    bool started_ = false;
};
