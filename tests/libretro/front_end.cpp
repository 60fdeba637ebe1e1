#include "libretro/front_end.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

FrontEnd* current = nullptr;

bool RETRO_CALLCONV environmentCall(unsigned cmd, void* data) { return current->environment(cmd, data); }
void RETRO_CALLCONV refreshCall(const void* data, unsigned w, unsigned h, size_t pitch) {
    current->refresh(data, w, h, pitch);
}
void RETRO_CALLCONV audioCall(int16_t, int16_t) { throw std::logic_error("the core sent a sound"); }
size_t RETRO_CALLCONV audioBatchCall(const int16_t*, size_t) { throw std::logic_error("the core sent sound"); }
void RETRO_CALLCONV pollCall() { current->poll(); }
int16_t RETRO_CALLCONV stateCall(unsigned port, unsigned device, unsigned index, unsigned id) {
    return current->state(port, device, index, id);
}
void RETRO_CALLCONV logCall(retro_log_level, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    current->logLines.push_back(line);
}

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
void* openCore(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* symbolOf(void* core, const char* name) { return dlsym(core, name); }
void closeCore(void* core) { dlclose(core); }
std::string whyNoCore() { return dlerror(); }
#endif

}  // namespace

template <typename F>
void FrontEnd::bind(F& f, const char* name) {
    f = reinterpret_cast<F>(symbolOf(library_, name));
    if (!f) throw std::runtime_error(std::string("the core lacks ") + name);
}

FrontEnd::FrontEnd(const std::string& corePath, bool takesXrgb8888) : takesXrgb8888_(takesXrgb8888) {
    if (current) throw std::logic_error("one front end at a time");
    library_ = openCore(corePath);
    if (!library_) throw std::runtime_error(whyNoCore());
    current = this;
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
    setEnvironment_(environmentCall);
    init_();
    setVideo_(refreshCall);
    setAudio_(audioCall);
    setAudioBatch_(audioBatchCall);
    setPoll_(pollCall);
    setState_(stateCall);
}

FrontEnd::~FrontEnd() {
    if (loaded_) unload();
    deinit_();
    closeCore(library_);
    current = nullptr;
}

bool FrontEnd::load() {
    loaded_ = loadGame_(nullptr);
    return loaded_;
}

void FrontEnd::unload() {
    unloadGame_();
    loaded_ = false;
    keyboard_ = nullptr;
}

void FrontEnd::frame(uint32_t padHeld, const std::vector<KeyEvent>& keys) {
    padHeld_ = padHeld;
    keys_ = keys;
    run_();
}

void FrontEnd::poll() {
    for (const KeyEvent& k : keys_)
        if (keyboard_) keyboard_(k.down, k.keycode, k.character, 0);
    keys_.clear();
}

int16_t FrontEnd::state(unsigned port, unsigned device, unsigned, unsigned id) const {
    if (port != 0 || device != RETRO_DEVICE_JOYPAD) return 0;
    if (id == RETRO_DEVICE_ID_JOYPAD_MASK) return static_cast<int16_t>(padHeld_);
    return (padHeld_ >> id) & 1;
}

void FrontEnd::refresh(const void* data, unsigned width, unsigned height, size_t pitch) {
    if (!data) {
        ++dupes;
        return;
    }
    ++pictures;
    const size_t rowBytes = width * (format_ == RETRO_PIXEL_FORMAT_XRGB8888 ? 4 : 2);
    picture_.resize(rowBytes * height);
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(&picture_[y * rowBytes], static_cast<const uint8_t*>(data) + y * pitch, rowBytes);
}

bool FrontEnd::environment(unsigned cmd, void* data) {
    switch (cmd) {
        case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
            noGameSupported = *static_cast<const bool*>(data);
            return true;
        case RETRO_ENVIRONMENT_SET_VARIABLES:
            optionKeys.clear();
            for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v) optionKeys.push_back(v->key);
            return true;
        case RETRO_ENVIRONMENT_GET_VARIABLE: {
            auto* v = static_cast<retro_variable*>(data);
            const auto found = options.find(v->key);
            v->value = found == options.end() ? nullptr : found->second.c_str();
            return found != options.end();
        }
        case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
            *static_cast<bool*>(data) = false;
            return true;
        case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
            static_cast<retro_log_callback*>(data)->log = logCall;
            return true;
        case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: {
            const auto f = *static_cast<const retro_pixel_format*>(data);
            if (f == RETRO_PIXEL_FORMAT_XRGB8888 && !takesXrgb8888_) return false;
            format_ = f;
            return true;
        }
        case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
            keyboard_ = static_cast<const retro_keyboard_callback*>(data)->callback;
            return true;
        case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS:
            return true;
        case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
            *static_cast<const char**>(data) = saveDirectory.empty() ? nullptr : saveDirectory.c_str();
            return !saveDirectory.empty();
        case RETRO_ENVIRONMENT_SHUTDOWN:
            shutdownAsked = true;
            return true;
        default:
            return false;
    }
}

std::vector<uint8_t> FrontEnd::save() {
    std::vector<uint8_t> state(serializeSize_());
    if (!serialize_(state.data(), state.size())) state.clear();
    return state;
}

bool FrontEnd::restore(const std::vector<uint8_t>& state) { return unserialize_(state.data(), state.size()); }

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
