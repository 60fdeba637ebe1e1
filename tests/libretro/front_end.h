// A libretro front end of our own for the tests: it loads the core with
// dlopen, answers the environment calls a front end such as RetroArch
// answers, and plays frames with the pad's buttons and the keyboard's keys
// held, as input_state reports them, and keys typed through the keyboard
// callback if the core asks for one. Two may stand at once, each with a
// core of its own file (as RetroArch's second instance copies the core).
#pragma once

#include <libretro.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "programs/libretro/libretro_state.h"

struct KeyEvent {
    bool down;
    unsigned keycode;
    uint32_t character;
};

// One frame's input: the pad's buttons held (bit n for button n), the
// keyboard's keys held (RETROK_* codes), and the events a keyboard callback
// would be told meanwhile.
struct FrameInput {
    uint32_t pad = 0;
    std::vector<unsigned> keys;
    std::vector<KeyEvent> typed;
};

class FrontEnd {
public:
    explicit FrontEnd(const std::string& corePath, bool takesXrgb8888 = true, unsigned optionsVersion = 2);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    bool load(const char* contentPath = nullptr);  // none: "Start Core"
    void unload();
    // One frame, shown or (run-ahead's) hidden from the player.
    void frame(const FrameInput& in, bool shown = true);
    void frame(uint32_t padHeld = 0) { frame(FrameInput{padHeld, {}, {}}); }

    // The picture on show, in the core's pixels (kept over a frame with none).
    const std::vector<uint8_t>& picture() const { return picture_; }
    unsigned pixelFormat() const { return format_; }
    long pictures = 0, dupes = 0;  // frames shown with a new picture, and without
    long hiddenPictures = 0;       // pictures sent from hidden frames
    bool shutdownAsked = false;
    bool noGameSupported = false;
    unsigned optionsVersionUsed = 0;  // the interface the core declared its options with
    struct Option {
        std::string key, label, info, category;
        std::vector<std::string> values;
    };
    std::vector<Option> optionsDeclared;
    std::vector<std::string> categories;
    std::map<std::string, std::string> options;
    std::string saveDirectory;
    std::vector<std::string> logLines;
    std::vector<std::string> messages;               // shown over the picture
    std::vector<std::vector<unsigned>> portDevices;  // the devices offered on each port
    std::vector<retro_memory_descriptor> memoryMap;
    bool keyboardCallbackSet = false;

    std::vector<uint8_t> save();
    bool restore(const std::vector<uint8_t>& state);
    StateHeader header();  // the state's header, for where the game stands
    retro_system_av_info avInfo();
    retro_system_info systemInfo();
    const void* memory(unsigned id);
    size_t memorySize(unsigned id);
    size_t stateSize();
    // The frames the core says it played to reach the last state restored.
    long framesPlayedByLastRestore() const;

    // Called from the core's callbacks.
    bool environment(unsigned cmd, void* data);
    void refresh(const void* data, unsigned width, unsigned height, size_t pitch);
    int16_t state(unsigned port, unsigned device, unsigned index, unsigned id) const;
    void poll();

private:
    template <typename F>
    void bind(F& f, const char* name);

    int slot_ = -1;
    void* library_ = nullptr;
    bool takesXrgb8888_;
    unsigned optionsVersion_;
    unsigned format_ = RETRO_PIXEL_FORMAT_0RGB1555;
    std::vector<uint8_t> picture_;
    std::vector<uint8_t> probe_;  // the state header() reads
    FrameInput input_;
    bool shown_ = true;
    retro_keyboard_event_t keyboard_ = nullptr;
    bool loaded_ = false;

    void (*init_)() = nullptr;
    void (*deinit_)() = nullptr;
    void (*setEnvironment_)(retro_environment_t) = nullptr;
    void (*setVideo_)(retro_video_refresh_t) = nullptr;
    void (*setAudio_)(retro_audio_sample_t) = nullptr;
    void (*setAudioBatch_)(retro_audio_sample_batch_t) = nullptr;
    void (*setPoll_)(retro_input_poll_t) = nullptr;
    void (*setState_)(retro_input_state_t) = nullptr;
    void (*systemInfo_)(retro_system_info*) = nullptr;
    void (*avInfo_)(retro_system_av_info*) = nullptr;
    bool (*loadGame_)(const retro_game_info*) = nullptr;
    void (*unloadGame_)() = nullptr;
    void (*run_)() = nullptr;
    size_t (*serializeSize_)() = nullptr;
    bool (*serialize_)(void*, size_t) = nullptr;
    bool (*unserialize_)(const void*, size_t) = nullptr;
    void* (*memoryData_)(unsigned) = nullptr;
    size_t (*memorySize_)(unsigned) = nullptr;
    unsigned (*apiVersion_)() = nullptr;
};
