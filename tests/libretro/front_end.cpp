/*
 * Loads a libretro core as a shared library and plays the front end for it, so that a test can
 * drive it frame by frame. The constructor takes a slot, binds the core's functions and hands over
 * that slot's callbacks. After load(), frame() sets the input and runs the core once; during the
 * run the core calls back through the slot into poll, state, refresh and environment, which answer
 * it and keep what it said and showed in the object's fields. The destructor takes all this down
 * in turn and frees the slot for another front end.
 */
#include "libretro/front_end.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// The core's callbacks carry no pointer back: each of the two front ends
// that may stand at once has callbacks of its own.
constexpr int kSlots = 2;
// Null marks a free slot. The callbacks follow their pointer unchecked, so it must stand for as
// long as the core may call.
FrontEnd* slots[kSlots] = {};

// The slot number is a template argument, so each slot gets functions with addresses of their own,
// which stand in for the pointer the callbacks lack.
template <int S>
struct Calls {
    static bool RETRO_CALLCONV environment(unsigned cmd, void* data) { return slots[S]->environment(cmd, data); }
    static void RETRO_CALLCONV refresh(const void* data, unsigned w, unsigned h, size_t pitch) {
        slots[S]->refresh(data, w, h, pitch);
    }
    static void RETRO_CALLCONV poll() { slots[S]->poll(); }
    static int16_t RETRO_CALLCONV state(unsigned port, unsigned device, unsigned index, unsigned id) {
        return slots[S]->state(port, device, index, id);
    }
    static void RETRO_CALLCONV log(retro_log_level, const char* format, ...) {
        // A longer message is cut to 1023 characters and the closing NUL.
        char line[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        slots[S]->logLines.push_back(line);
    }
};

struct SlotCalls {
    retro_environment_t environment;
    retro_video_refresh_t refresh;
    retro_input_poll_t poll;
    retro_input_state_t state;
    retro_log_printf_t log;
};
// The row is the slot number, so raising kSlots needs a new row here too: without one its
// callbacks would be null.
const SlotCalls kCalls[kSlots] = {
    {Calls<0>::environment, Calls<0>::refresh, Calls<0>::poll, Calls<0>::state, Calls<0>::log},
    {Calls<1>::environment, Calls<1>::refresh, Calls<1>::poll, Calls<1>::state, Calls<1>::log},
};

// Both audio callbacks are registered with the core, yet a call to either counts as a failure: the
// core is expected to be silent.
void RETRO_CALLCONV audioCall(int16_t, int16_t) { throw std::logic_error("the core sent a sound"); }
size_t RETRO_CALLCONV audioBatchCall(const int16_t*, size_t) { throw std::logic_error("the core sent sound"); }

std::string text(const char* s) { return s ? s : ""; }

// The core as a front end loads it: dlopen, or LoadLibrary on Windows.
#if defined(_WIN32)
void* openCore(const std::string& path) {
    const std::wstring wide(path.begin(), path.end());  // the tests' paths are ASCII
    return LoadLibraryW(wide.c_str());
}
void* symbolOf(void* core, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(core), name));
}
void closeCore(void* core) { FreeLibrary(static_cast<HMODULE>(core)); }
std::string whyNoCore() { return "LoadLibrary failed with error " + std::to_string(GetLastError()); }
#else
// RTLD_NOW makes an unresolved function fail here and not in the middle of a run; RTLD_LOCAL keeps
// the retro_ names of one core from being found by another.
void* openCore(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* symbolOf(void* core, const char* name) { return dlsym(core, name); }
void closeCore(void* core) { dlclose(core); }
// To be asked right after the failed open: dlerror gives an error once and then null, from which
// no string can be made.
std::string whyNoCore() { return dlerror(); }
#endif

}  // namespace

// The cast takes its type from the field, and nothing checks it against the core's function: field
// and name must be paired correctly by hand.
template <typename F>
void FrontEnd::bind(F& f, const char* name) {
    f = reinterpret_cast<F>(symbolOf(library_, name));
    if (!f) throw std::runtime_error(std::string("the core lacks ") + name);
}

FrontEnd::FrontEnd(const std::string& corePath, bool takesXrgb8888, unsigned optionsVersion)
    : takesXrgb8888_(takesXrgb8888), optionsVersion_(optionsVersion) {
    for (int i = 0; i < kSlots && slot_ < 0; ++i)
        if (!slots[i]) slot_ = i;
    if (slot_ < 0) throw std::logic_error("two front ends at most");
    library_ = openCore(corePath);
    if (!library_) throw std::runtime_error(whyNoCore());
    // Claimed only once the library is open, so a failed open leaves the slot free, and before the
    // core gets its callbacks, since it may call environment from within retro_set_environment.
    slots[slot_] = this;
    bind(init_, "retro_init");
    bind(deinit_, "retro_deinit");
    bind(setEnvironment_, "retro_set_environment");
    bind(setVideo_, "retro_set_video_refresh");
    bind(setAudio_, "retro_set_audio_sample");
    bind(setAudioBatch_, "retro_set_audio_sample_batch");
    bind(setPoll_, "retro_set_input_poll");
    bind(setState_, "retro_set_input_state");
    bind(systemInfo_, "retro_get_system_info");
    bind(avInfo_, "retro_get_system_av_info");
    bind(loadGame_, "retro_load_game");
    bind(unloadGame_, "retro_unload_game");
    bind(run_, "retro_run");
    bind(serializeSize_, "retro_serialize_size");
    bind(serialize_, "retro_serialize");
    bind(unserialize_, "retro_unserialize");
    bind(memoryData_, "retro_get_memory_data");
    bind(memorySize_, "retro_get_memory_size");
    bind(apiVersion_, "retro_api_version");
    if (apiVersion_() != RETRO_API_VERSION) throw std::runtime_error("another libretro API version");
    // In the order RetroArch calls them.
    setEnvironment_(kCalls[slot_].environment);
    init_();
    setVideo_(kCalls[slot_].refresh);
    setAudio_(audioCall);
    setAudioBatch_(audioBatchCall);
    setPoll_(kCalls[slot_].poll);
    setState_(kCalls[slot_].state);
}

FrontEnd::~FrontEnd() {
    if (loaded_) unload();
    // The core may still log or ask something while it shuts down, so the slot is cleared last;
    // the library closes only after the final call into it.
    deinit_();
    closeCore(library_);
    slots[slot_] = nullptr;
}

bool FrontEnd::load(const char* contentPath) {
    // With content, the core gets only the path and no bytes, so it has to read the file itself.
    // Without, it gets a null pointer and not an empty struct.
    retro_game_info content{contentPath, nullptr, 0, nullptr};
    loaded_ = loadGame_(contentPath ? &content : nullptr);
    return loaded_;
}

void FrontEnd::unload() {
    unloadGame_();
    loaded_ = false;
    // The callback came from the game just unloaded; poll must not type into it until the core
    // sets one again.
    keyboard_ = nullptr;
}

void FrontEnd::frame(const FrameInput& in, bool shown) {
    input_ = in;
    shown_ = shown;
    run_();
    // Hiding lasts for one run only. During it refresh keeps no picture, and the core is told that
    // neither video nor audio is wanted.
    shown_ = true;
}

void FrontEnd::poll() {
    for (const KeyEvent& k : input_.typed)
        if (keyboard_) keyboard_(k.down, k.keycode, k.character, 0);
    // Typed keys are events, so a second poll in the same frame must not deliver them again;
    // without a keyboard callback they are dropped. Held keys stay in input_ for state to report.
    input_.typed.clear();
}

int16_t FrontEnd::state(unsigned port, unsigned device, unsigned, unsigned id) const {
    if (port != 0) return 0;
    if (device == RETRO_DEVICE_KEYBOARD)
        return std::find(input_.keys.begin(), input_.keys.end(), id) != input_.keys.end();
    if (device != RETRO_DEVICE_JOYPAD) return 0;
    // The mask hands over all buttons at once, the last line one of them: with pad 16, the mask
    // gives 16, id 4 gives 1 and id 5 gives 0.
    if (id == RETRO_DEVICE_ID_JOYPAD_MASK) return static_cast<int16_t>(input_.pad);
    return (input_.pad >> id) & 1;
}

void FrontEnd::refresh(const void* data, unsigned width, unsigned height, size_t pitch) {
    if (!shown_) {
        hiddenPictures += data != nullptr;
        return;
    }
    // Null means the last picture stands, which the core may send because GET_CAN_DUPE is answered
    // with true. picture_ keeps its bytes.
    if (!data) {
        ++dupes;
        return;
    }
    ++pictures;
    // Rows are stored without the padding the pitch may add, so equal pictures have equal bytes.
    // At 320 pixels of 2 bytes and a pitch of 1024, row 1 is read from byte 1024 and stored at
    // byte 640.
    const size_t rowBytes = width * (format_ == RETRO_PIXEL_FORMAT_XRGB8888 ? 4 : 2);
    picture_.resize(rowBytes * height);
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(&picture_[y * rowBytes], static_cast<const uint8_t*>(data) + y * pitch, rowBytes);
}

// False tells the core that a request is not supported, so that it falls back to something else;
// commands not listed here get that answer.
bool FrontEnd::environment(unsigned cmd, void* data) {
    switch (cmd) {
        case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
            noGameSupported = *static_cast<const bool*>(data);
            return true;
        case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
            *static_cast<unsigned*>(data) = optionsVersion_;
            return true;
        case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
            // Refused whenever the test chose an older options version, even if the core never
            // asked which one is supported.
            if (optionsVersion_ < 2) return false;
            const auto* o = static_cast<const retro_core_options_v2*>(data);
            optionsVersionUsed = 2;
            optionsDeclared.clear();
            categories.clear();
            // The category list may be missing altogether, hence the null check; each list ends at
            // an entry whose key or value is null.
            for (auto* c = o->categories; c && c->key; ++c) categories.push_back(c->key);
            for (auto* d = o->definitions; d->key; ++d) {
                Option option{d->key, text(d->desc), text(d->info), text(d->category_key), {}};
                for (auto* v = d->values; v->value; ++v) option.values.push_back(v->value);
                optionsDeclared.push_back(option);
            }
            return true;
        }
        case RETRO_ENVIRONMENT_SET_CORE_OPTIONS: {
            if (optionsVersion_ < 1) return false;
            optionsVersionUsed = 1;
            optionsDeclared.clear();
            for (auto* d = static_cast<const retro_core_option_definition*>(data); d->key; ++d) {
                Option option{d->key, text(d->desc), text(d->info), "", {}};
                for (auto* v = d->values; v->value; ++v) option.values.push_back(v->value);
                optionsDeclared.push_back(option);
            }
            return true;
        }
        case RETRO_ENVIRONMENT_SET_VARIABLES:
            optionsVersionUsed = 0;
            optionsDeclared.clear();
            // This oldest form packs the description and the choices into one string, which is
            // kept whole in the description's place, with no values split out.
            for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v)
                optionsDeclared.push_back({v->key, text(v->value), "", "", {}});
            return true;
        case RETRO_ENVIRONMENT_GET_VARIABLE: {
            auto* v = static_cast<retro_variable*>(data);
            const auto found = options.find(v->key);
            // The pointer leads into the options map, so it holds only while that entry is left
            // alone. An option the test did not set gives null and false, leaving the core to its
            // default.
            v->value = found == options.end() ? nullptr : found->second.c_str();
            return found != options.end();
        }
        case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
            *static_cast<bool*>(data) = false;
            return true;
        case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
            static_cast<retro_log_callback*>(data)->log = kCalls[slot_].log;
            return true;
        case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: {
            const auto f = *static_cast<const retro_pixel_format*>(data);
            // After a refusal format_ stays as it was, and refresh goes on sizing its rows by it.
            if (f == RETRO_PIXEL_FORMAT_XRGB8888 && !takesXrgb8888_) return false;
            format_ = f;
            return true;
        }
        case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
            keyboard_ = static_cast<const retro_keyboard_callback*>(data)->callback;
            keyboardCallbackSet = true;
            return true;
        case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        // The return value is the whole answer: true promises that state serves the joypad mask.
        case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS:
            return true;
        case RETRO_ENVIRONMENT_GET_CAN_DUPE:
            *static_cast<bool*>(data) = true;
            return true;
        case RETRO_ENVIRONMENT_GET_AUDIO_VIDEO_ENABLE:
            *static_cast<int*>(data) = shown_ ? 3 : 0;
            return true;
        case RETRO_ENVIRONMENT_SET_MESSAGE:
            messages.push_back(static_cast<const retro_message*>(data)->msg);
            return true;
        case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO: {
            portDevices.clear();
            for (auto* p = static_cast<const retro_controller_info*>(data); p->types; ++p) {
                portDevices.emplace_back();
                for (unsigned i = 0; i < p->num_types; ++i) portDevices.back().push_back(p->types[i].id);
            }
            return true;
        }
        case RETRO_ENVIRONMENT_SET_MEMORY_MAPS: {
            const auto* map = static_cast<const retro_memory_map*>(data);
            // The descriptors are copied, but the addresses in them still point into the core's
            // own memory.
            memoryMap.assign(map->descriptors, map->descriptors + map->num_descriptors);
            return true;
        }
        case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
            *static_cast<const char**>(data) = saveDirectory.empty() ? nullptr : saveDirectory.c_str();
            return !saveDirectory.empty();
        case RETRO_ENVIRONMENT_SHUTDOWN:
            // Only noted: the core stays loaded, and the caller has to look at the flag after a
            // frame.
            shutdownAsked = true;
            return true;
        default:
            return false;
    }
}

std::vector<uint8_t> FrontEnd::save() {
    std::vector<uint8_t> state(serializeSize_());
    // An empty vector is how a caller learns that the core refused to save.
    if (!serialize_(state.data(), state.size())) state.clear();
    return state;
}

bool FrontEnd::restore(const std::vector<uint8_t>& state) { return unserialize_(state.data(), state.size()); }

size_t FrontEnd::stateSize() { return serializeSize_(); }

// Reads the number out of the newest log line, so it must be asked before the core logs anything
// else. From a line ending in "12 frames played" it walks back from the space over 2 and 1 and
// returns 12; a last line without those words gives 0.
long FrontEnd::framesPlayedByLastRestore() const {
    if (logLines.empty()) return 0;
    const std::string& line = logLines.back();
    const size_t played = line.find(" frames played");
    if (played == std::string::npos) return 0;
    size_t start = played;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(line[start - 1]))) --start;
    return std::stol(line.substr(start, played - start));
}

// Takes a fresh state and copies its first bytes out. The header is all zeros if the core refuses
// or its state is shorter than a header.
StateHeader FrontEnd::header() {
    StateHeader h{};
    probe_.resize(serializeSize_());
    if (serialize_(probe_.data(), probe_.size()) && probe_.size() >= sizeof h) std::memcpy(&h, probe_.data(), sizeof h);
    return h;
}

retro_system_av_info FrontEnd::avInfo() {
    retro_system_av_info info{};
    avInfo_(&info);
    return info;
}

retro_system_info FrontEnd::systemInfo() {
    retro_system_info info{};
    systemInfo_(&info);
    return info;
}

const void* FrontEnd::memory(unsigned id) { return memoryData_(id); }
size_t FrontEnd::memorySize(unsigned id) { return memorySize_(id); }
