// The libretro core: KELVORA as RetroArch and the other libretro front ends
// load it, a core that starts without content ("Start Core" starts the
// game) or plays one of the game's own recordings given as content. The
// front end calls in once a frame; the run itself is the CoreSession's.
#include <libretro.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "programs/libretro/core_session.h"
#include "programs/session/usage_error.h"
#include "services/screen.h"
#include "services/version.h"
#include "state/game_state.h"

namespace {

// These callbacks are null until the front end hands them over through the retro_set_ functions
// below. The libretro API has it do so before the first retro_run, which is why they are called
// without a test; frontEndLog alone may stay null.
retro_environment_t environment;
retro_video_refresh_t showFrame;
retro_input_poll_t pollInput;
retro_input_state_t inputState;
retro_log_printf_t frontEndLog;
bool padBitmasks = false;
bool canDupe = false;
bool shutdownAsked = false;
// Holds a value from a successful retro_load_game until unload or deinit. The entry points the
// front end may call outside that span test it first.
std::optional<CoreSession> session;

// The text goes in as an argument, never as the format, so a percent sign in a path is printed as
// it stands.
void say(const std::string& text) {
    if (frontEndLog)
        frontEndLog(RETRO_LOG_INFO, "kelvora: %s\n", text.c_str());
    else
        std::fprintf(stderr, "kelvora: %s\n", text.c_str());
}

void sayDetail(const std::string& text) {
    if (frontEndLog) frontEndLog(RETRO_LOG_DEBUG, "kelvora: %s\n", text.c_str());
}

// What the player must read goes over the picture for a few seconds, and to
// the log; once, though run-ahead and rewind may bring its moment back.
std::string lastTold;
// Only the last text is remembered: A, A, B, A shows A, B and A again. The 240 is in frames, four
// seconds at the 60 a second that retro_get_system_av_info reports.
void tell(const std::string& text) {
    if (text == lastTold) return;
    lastTold = text;
    say(text);
    retro_message message{text.c_str(), 240};
    environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
}

// The choices that are the game's, not the front end's.
constexpr char kPauseKey[] = "kelvora_pause_key", kRecord[] = "kelvora_record";

// The front end finds the end of these tables by their null row, so a new row goes above it. An
// option's category must be a key listed here.
retro_core_option_v2_category kCategories[] = {
    {"game", "Game", "How the game's own keys and runs behave."},
    {nullptr, nullptr, nullptr},
};

// A key, its values and its default must stay the same in all three tables, and readOptions
// compares against these very strings. The older table takes its info texts from here by index, so
// the order of the rows matters too.
retro_core_option_v2_definition kOptionsV2[] = {
    {kPauseKey,
     "Pause key and Start",
     "Pause key and Start",
     "Pause the game until the next press, as the Pause key of the PC does. RetroArch's own pause (P) is apart.",
     nullptr,
     "game",
     {{"enabled", "On"}, {"disabled", "Off"}, {nullptr, nullptr}},
     "enabled"},
    {kRecord,
     "Record Runs",
     "Record Runs",
     "Write each run into the save folder as a recording (.keys) that the game and this core play back.",
     nullptr,
     "game",
     {{"disabled", "Off"}, {"enabled", "On"}, {nullptr, nullptr}},
     "disabled"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {{nullptr, nullptr}}, nullptr},
};
retro_core_options_v2 kOptions{kCategories, kOptionsV2};

// The same, for front ends of an older options interface.
retro_core_option_definition kOptionsV1[] = {
    {kPauseKey,
     "Pause key and Start",
     kOptionsV2[0].info,
     {{"enabled", "On"}, {"disabled", "Off"}, {nullptr, nullptr}},
     "enabled"},
    {kRecord,
     "Record Runs",
     kOptionsV2[1].info,
     {{"disabled", "Off"}, {"enabled", "On"}, {nullptr, nullptr}},
     "disabled"},
    {nullptr, nullptr, nullptr, {{nullptr, nullptr}}, nullptr},
};
// This oldest form has no field for a default: the first value after the semicolon is the default,
// so "enabled|disabled" starts on and "disabled|enabled" starts off.
constexpr retro_variable kOptionsV0[] = {
    {kPauseKey, "Pause key and Start; enabled|disabled"},
    {kRecord, "Record Runs; disabled|enabled"},
    {nullptr, nullptr},
};

// Tries the newest interface first and stops at the first call that is accepted. A front end
// reporting version 1 skips the first call and gets kOptionsV1; one that does not know the version
// query counts as 0 and gets the plain variables.
void declareOptions(retro_environment_t cb) {
    unsigned version = 0;
    if (!cb(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version)) version = 0;
    if (version >= 2 && cb(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &kOptions)) return;
    if (version >= 1 && cb(RETRO_ENVIRONMENT_SET_CORE_OPTIONS, kOptionsV1)) return;
    cb(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(kOptionsV0));
}

// Null when the front end does not know the key or has no value for it; callers then fall back on
// the default.
const char* option(const char* key) {
    retro_variable v{key, nullptr};
    return environment(RETRO_ENVIRONMENT_GET_VARIABLE, &v) ? v.value : nullptr;
}

// Needs a session. It runs before a run starts and again whenever the front end reports a change,
// so it hands over both settings in full each time.
void readOptions() {
    const char* pause = option(kPauseKey);
    // A missing value must act as the declared default: pausing is off only on an explicit
    // "disabled", while recording below is on only on an explicit "enabled".
    session->setPauseKeyPauses(!pause || std::strcmp(pause, "disabled") != 0);
    const char* record = option(kRecord);
    std::optional<std::string> folder;
    if (record && std::strcmp(record, "enabled") == 0) {
        const char* saves = nullptr;
        if (environment(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY, &saves) && saves && *saves)
            folder = saves;
        else
            say("no save folder to record in: the run is not recorded");
    }
    // An empty folder means no recording, either because the option is off or because the front
    // end named no save folder.
    session->setRecordingFolder(folder);
}

// What the pad's buttons do, for the front end's menus (the gamepad's table
// in hosts/common/controls.cpp, the buttons by their place).
constexpr retro_input_descriptor kPadDescriptors[] = {
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Walk left"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Walk right"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up: gem, call up; in a car, the floor above"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down: call down; in a car, the floor below"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Any key; yes (y)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Any key; no (n); in a car, floor 4 on release"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Any key; in a car, floor 1 on release"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Credits (!); in a car, floor 7 on release"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Any key; pause"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Give up (ESC): twice, or held"},
    {0, 0, 0, 0, nullptr},
};

// One player, one port: the RetroPad (the keyboard is read beside it).
constexpr retro_controller_description kPortDevices[] = {{"RetroPad", RETRO_DEVICE_JOYPAD}};
constexpr retro_controller_info kPorts[] = {{kPortDevices, 1}, {nullptr, 0}};

// The game state, for the front ends' memory views, cheats and achievements.
retro_memory_descriptor gameMemory[1];
retro_memory_map memoryMap{gameMemory, 1};

// Returns one bit per button, at the position of its libretro id. With B (id 0) and Start (id 3)
// held, the result is 1 | 8 = 9. Without bitmask support the same number is built by asking for
// each button in turn.
uint32_t padHeld() {
    if (padBitmasks) return static_cast<uint32_t>(inputState(0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK));
    uint32_t held = 0;
    for (unsigned b = 0; b < RetroPad::kButtonIds; ++b)
        if (inputState(0, RETRO_DEVICE_JOYPAD, 0, b)) held |= 1u << b;
    return held;
}

// Handed to the session as a function, so it looks up just the keys asked for. Its answers are
// those of the last pollInput.
bool keyHeld(unsigned keycode) { return inputState(0, RETRO_DEVICE_KEYBOARD, 0, keycode) != 0; }

// The size test comes first because the subtraction is unsigned and would wrap for a short name.
// For "run.keys" the comparison starts at 8 - 5 = 3. Upper and lower case differ.
bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" {

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

// The libretro API calls this before retro_init, so the callback is stored here for all later use.
// Support for starting without content must be announced here as well: it is what lets
// retro_load_game be called with null.
RETRO_API void retro_set_environment(retro_environment_t cb) {
    environment = cb;
    bool noGame = true;
    cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
    declareOptions(cb);
    cb(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, const_cast<retro_controller_info*>(kPorts));
    retro_log_callback log{};
    // A refused request leaves null here, and say then writes to stderr.
    frontEndLog = cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
}
RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { showFrame = cb; }
// The game has no sound: the sample rate of 0 says so, and no sample is sent.
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t) {}
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { pollInput = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { inputState = cb; }

RETRO_API void retro_init() { padBitmasks = environment(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, nullptr); }
RETRO_API void retro_deinit() { session.reset(); }

RETRO_API void retro_get_system_info(retro_system_info* info) {
    *info = {};
    info->library_name = "KELVORA";
    info->library_version = KELVORA_VERSION;
    // Its own recordings, read from their file.
    info->valid_extensions = "keys";
    // Makes the front end pass a path rather than the file's bytes; retro_load_game reads only
    // content->path.
    info->need_fullpath = true;
    info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
    *info = {};
    // Base and maximum are equal because each frame is sent at this one size.
    info->geometry.base_width = info->geometry.max_width = kScreenWidth;
    info->geometry.base_height = info->geometry.max_height = kScreenHeight;
    info->geometry.aspect_ratio = 4.0f / 3.0f;  // the monitor's picture, as the window shows it
    info->timing.fps = 60.0;
    info->timing.sample_rate = 0.0;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

// Builds a new session, gives it the recording if there is one, agrees on the picture format and
// the memory map, then starts the run. Each refusal empties the session again before returning
// false, so the other entry points see no game.
RETRO_API bool retro_load_game(const retro_game_info* content) {
    // Without this, loading the same unusable file a second time would fail with no message, as
    // tell drops a repeated text.
    lastTold.clear();
    session.emplace(say, sayDetail, tell);
    if (content && content->path) {
        const std::string path = content->path;
        if (!endsWith(path, ".keys")) {
            tell("KELVORA plays no content but its own recordings (.keys files): " + path + " is not one");
            session.reset();
            return false;
        }
        try {
            session->playRecording(path);
        } catch (const UsageError& e) {
            tell(std::string("KELVORA cannot play this recording: ") + e.what());
            session.reset();
            return false;
        }
    }
    // The session's host must draw in the format the front end accepted, since showFrame passes
    // bare bytes and a pitch. XRGB8888 is asked for first and RGB565 is the fallback.
    retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
    if (environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        session->host().setPixelFormat(PixelFormat::xrgb8888);
    } else {
        format = RETRO_PIXEL_FORMAT_RGB565;
        if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
            say("the front end takes neither XRGB8888 nor RGB565 pictures");
            session.reset();
            return false;
        }
        session->host().setPixelFormat(PixelFormat::rgb565);
    }
    environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(kPadDescriptors));
    gameMemory[0] = {};
    gameMemory[0].flags = RETRO_MEMDESC_SYSTEM_RAM;
    // This is the live game state, not a copy, so what a front end writes through the map changes
    // the running game.
    gameMemory[0].ptr = &game;
    gameMemory[0].len = sizeof game;
    gameMemory[0].addrspace = "GAME";
    environment(RETRO_ENVIRONMENT_SET_MEMORY_MAPS, &memoryMap);
    canDupe = false;
    if (!environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &canDupe)) canDupe = false;
    shutdownAsked = false;
    // The options go in before start, so that the first run already has its pause setting and
    // recording folder.
    readOptions();
    session->start();
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() { session.reset(); }

RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

// Starts again within the same session; the content is not loaded anew.
RETRO_API void retro_reset() {
    if (session) session->start();
}

RETRO_API void retro_run() {
    if (!session) return;
    bool updated = false;
    if (environment(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated) readOptions();
    // Must come before the session reads the pad and keys: libretro refreshes the input state only
    // when polled.
    pollInput();
    session->runFrame(padHeld(), keyHeld);
    // Run-ahead runs frames the player never sees: their picture waits for
    // the next frame that is shown.
    int enabled = 3;
    // Bit 0 asks for video and bit 1 for audio. A front end without this call wants both, hence 3.
    if (!environment(RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE, &enabled)) enabled = 3;
    if (enabled & 1) {
        const void* picture = session->present();
        LibretroHost& host = session->host();
        // A null picture tells the front end to repeat the last one, which it may be given only if
        // it said it can. Otherwise the last picture is sent again in full.
        if (!picture && !canDupe) picture = host.lastPicture();
        showFrame(picture, kScreenWidth, kScreenHeight, host.pitchBytes());
    }
    // The farewell ended the program: the front end closes the core.
    if (session->ended() && !shutdownAsked) {
        // Set so that the request goes out once, though the front end may run more frames before
        // it closes the core.
        shutdownAsked = true;
        environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    }
}

// With no session the size is 0, and the two calls below return false without touching the buffer.
RETRO_API size_t retro_serialize_size() { return session ? session->stateSize() : 0; }
RETRO_API bool retro_serialize(void* data, size_t size) { return session && session->serialize(data, size); }
RETRO_API bool retro_unserialize(const void* data, size_t size) { return session && session->unserialize(data, size); }

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

// Tests the same conditions as retro_get_memory_size, so a pointer and a nonzero size always come
// together.
RETRO_API void* retro_get_memory_data(unsigned id) {
    return session && id == RETRO_MEMORY_SYSTEM_RAM ? &game : nullptr;
}
RETRO_API size_t retro_get_memory_size(unsigned id) {
    return session && id == RETRO_MEMORY_SYSTEM_RAM ? sizeof game : 0;
}

}  // extern "C"
