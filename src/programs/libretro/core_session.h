// The libretro core's run of the game: the host that paces it, the pad and
// the keyboard turned into keystrokes, every input kept by frame for the
// save states, and the recording in the project's script format. One run at
// a time, as the game has one GameState. Called by the core's entry
// (programs/libretro/libretro_main.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/libretro/libretro_host.h"
#include "hosts/libretro/retro_keyboard.h"
#include "hosts/libretro/retropad.h"
#include "programs/session/run_digest.h"

class CoreSession {
public:
    using Log = std::function<void(const std::string&)>;

    explicit CoreSession(Log log) : log_(std::move(log)) {}
    ~CoreSession() { stop(); }
    CoreSession(const CoreSession&) = delete;
    CoreSession& operator=(const CoreSession&) = delete;

    // The program from its start, every service and the game state as at
    // the start of the process.
    void start();
    // The run ends here: its recording is written, the program unwound.
    void stop();

    // The front end's keyboard callback.
    void keyboardEvent(bool down, unsigned keycode, uint32_t character);
    // One frame, with the pad's buttons held now (bit n for RetroPad button n).
    void runFrame(uint32_t padHeld);
    bool ended() const { return !host_.running(); }

    LibretroHost& host() { return host_; }

    // Whether the keyboard's Pause key pauses the game (the front end may
    // want the key for itself).
    void setPauseKeyPauses(bool on) { pauseKeyPauses_ = on; }
    // Where each run's recording goes, or none for no recording.
    void setRecordingFolder(std::optional<std::string> folder) { recordingFolder_ = std::move(folder); }

    // Save states: exact, and of one fixed size.
    size_t stateSize() const;
    bool serialize(void* data, size_t size) const;
    bool unserialize(const void* data, size_t size);

private:
    struct Input {
        int64_t frame;
        Keystroke key;  // or the Pause key, {0, kPauseMark}
    };
    static constexpr uint8_t kPauseMark = 0xFF;

    // The run as it stands at the end of a frame, kept in this process so
    // that a state of a recent frame (rewind, run-ahead) comes back by a
    // short replay from here rather than from the start.
    struct Checkpoint;
    void keepCheckpoint(size_t inputs);
    bool restoreCheckpoint(const std::vector<Input>& inputs, int64_t frames);
    void playInputs(const std::vector<Input>& inputs, size_t next, int64_t from, int64_t to);

    void program();
    // A fresh run, without writing the recording of the one before: the
    // same run goes on from an earlier frame.
    void begin();
    RunDigest digest() const;
    int64_t frameMicros(int64_t frame) const { return frame * LibretroHost::kFrameNanos / 1000; }
    void writeRecording();
    // Plays the inputs from the start of a fresh run to the end of `frames`.
    void replay(const std::vector<Input>& inputs, int64_t frames);
    void play(std::vector<Keystroke>& keys, bool pause);

    Log log_;
    LibretroHost host_;
    RetroKeyboard keyboard_;
    std::vector<Keystroke> pending_;  // from the keyboard callback and the pad, for the next frame
    bool pausePending_ = false;
    bool pauseKeyPauses_ = true;
    RetroPad pad_;
    // The pad's buttons do what they do on a pad in the window; its Start
    // pauses as the Pause key does, and while paused a press only goes on.
    ControlFeed controls_{{[this](Keystroke k) { pending_.push_back(k); },
                           [this] {
                               if (pauseKeyPauses_) pausePending_ = true;
                           },
                           [this] {
                               if (!host_.pace().paused) return false;
                               pausePending_ = true;
                               return true;
                           }}};
    PadFeed pads_{controls_};
    std::optional<std::string> recordingFolder_;

    std::vector<Input> inputs_;  // every input of the run, by frame
    RunDigester digester_;
    int lastGame_ = 0, lastTick_ = 0;
    struct Recorded {
        long read;
        Keystroke key;
    };
    std::vector<Recorded> recorded_;  // the keystrokes by the read they came before
    struct Check {
        long read;
        RunDigest digest;
    };
    std::vector<Check> checks_;
    bool recordingDone_ = false;

    // The digest of a frame, asked for again by every save state of it.
    struct DigestAt {
        long frames;
        long generation;
        RunDigest digest;
    };
    mutable std::optional<DigestAt> digestCache_;
    std::map<int64_t, std::shared_ptr<const Checkpoint>> checkpoints_;  // by frame
    long generation_ = 0;                                               // counts the runs begun
};
