// The libretro core's run of the game: the host that paces it, the pad and
// the keyboard turned into keystrokes, every input kept by frame for the
// save states, a recording given as content played into the game, and the
// run's own recording in the project's script format. One run at a time, as
// the game has one GameState. Called by the core's entry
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
#include "programs/session/input_script.h"
#include "programs/session/run_digest.h"

// The hashes a save state proves its frame by: the screen, and the game
// state with every service's, as they stand.
struct FrameHashes {
    uint64_t screen = 0, state = 0;
};
FrameHashes frameHashes();

class CoreSession {
public:
    using Log = std::function<void(const std::string&)>;

    // `log` for the front end's log, `debug` for its log's details; `tell`
    // for what the player must read (the front end shows it over the picture).
    CoreSession(Log log, Log debug, Log tell)
        : log_(std::move(log)), debug_(std::move(debug)), tell_(std::move(tell)) {}
    ~CoreSession() { stop(); }
    CoreSession(const CoreSession&) = delete;
    CoreSession& operator=(const CoreSession&) = delete;

    // A recording given as content, played into the game from its start
    // with its waits: throws UsageError when it cannot be read.
    void playRecording(const std::string& path);
    // The program from its start, every service and the game state as at
    // the start of the process.
    void start();
    // The run ends here: its recording is written, the program unwound.
    void stop();

    // One frame, with the pad's buttons held now (bit n for RetroPad button
    // n) and the keyboard's keys as they stand.
    void runFrame(uint32_t padHeld, const RetroKeyboard::Held& keyboard);
    // The picture after it for the front end, null when it shows the last one again.
    const void* present() { return host_.present(); }
    bool ended() const { return !host_.running(); }

    LibretroHost& host() { return host_; }

    // Whether the keyboard's Pause key pauses the game (the front end may
    // want the key for itself).
    void setPauseKeyPauses(bool on) { pauseKeyPauses_ = on; }
    // Where each run's recording goes, or none for no recording.
    void setRecordingFolder(std::optional<std::string> folder) { recordingFolder_ = std::move(folder); }

    // Save states: exact, checked whole before anything is touched, and of
    // one fixed size.
    size_t stateSize() const { return kStateSize; }
    bool serialize(void* data, size_t size);
    bool unserialize(const void* data, size_t size);
    static const size_t kStateSize;

private:
    struct Input {
        int64_t frame;
        Keystroke key;  // or the Pause key, {0, kPauseMark}
    };
    static constexpr uint8_t kPauseMark = 0xFF;

    // The devices' state, which a frame's inputs come from.
    struct Devices;
    // What is kept of the run where a tick ended: the bytes a state holds.
    struct Snapshot {
        int64_t frame = 0;
        std::vector<uint8_t> bytes;  // none: the run's start
        uint64_t hash = 0;
        size_t inputs = 0;                           // of inputs_, those of frames up to this one
        size_t recorded = 0, checks = 0, waits = 0;  // the recording's lines before it
    };
    // What a snapshot holds, read.
    struct Parts;
    // The run's history in this process, put aside while a state is tried.
    struct History;
    // The run as it stands at the end of a frame, kept in this process so
    // that a state of a recent frame (rewind, run-ahead) comes back by a
    // short replay from here rather than from its tick.
    struct Checkpoint;
    // A state read and checked, not yet played.
    struct Incoming;

    void keepCheckpoint(bool always);
    std::shared_ptr<Checkpoint> checkpointNow() const;
    void putBack(const Checkpoint& c);
    Parts worldNow() const;
    void putWorld(const Parts& p);
    bool checkState(const unsigned char* in, size_t size, Incoming& out) const;
    bool restoreInPlace(const Incoming& s);
    bool restoreFromSnapshot(const Incoming& s, const History& before);
    bool reached(const Incoming& s);
    bool playOn(const Incoming& s, size_t next, int64_t from, long played);
    void tickEnded();
    std::vector<uint8_t> packSnapshot() const;
    bool readSnapshot(const std::vector<uint8_t>& bytes, Parts& parts) const;
    void applySnapshot(const Parts& parts);
    History takeHistory();
    void putHistory(History&& h);

    void program();
    void goOnAfterTick();
    // A fresh run, without writing the recording of the one before.
    void begin();
    int64_t frameMicros(int64_t frame) const { return frame * LibretroHost::kFrameNanos / 1000; }
    // One frame of the run, live or played again: the recording given as
    // content goes on, then the frame's keys.
    bool step(const std::vector<Keystroke>& keys, bool pause);
    void onRead(long read);
    void writeRecording();
    FrameHashes hashesNow() const;
    Devices devices() const;
    void setDevices(const Devices& d);

    Log log_, debug_, tell_;
    LibretroHost host_;
    RetroKeyboard keyboard_;
    std::vector<Keystroke> pending_;  // from the keyboard and the pad, for this frame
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

    // The recording given as content, and how far it has played.
    std::optional<InputScript> content_;
    uint64_t contentHash_ = 0;
    struct Playing {
        uint64_t on = 0;  // whole words: a state holds its bytes
        uint64_t line = 0, check = 0;
    } playing_;

    std::vector<Input> inputs_;  // every input of the run in this process, by frame
    std::vector<Snapshot> snapshots_;
    int64_t framesToPlay_ = 0;  // since the latest snapshot
    RunDigester digester_;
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
    struct Wait {
        long read;
        int64_t millis;
    };
    std::vector<Wait> waits_;
    bool recordingDone_ = false;
    // The run came from a state made elsewhere: its start is not known here.
    bool startUnknown_ = false;
    long toldAt_ = -1;       // the frame the player was last told that no state can be made
    long framesPlayed_ = 0;  // by the last state restored, to reach its frame

    // The hashes of a frame, asked for again by every save state of it.
    struct HashesAt {
        long frames;
        long generation;
        FrameHashes hashes;
    };
    mutable std::optional<HashesAt> hashCache_;
    std::map<int64_t, std::shared_ptr<const Checkpoint>> checkpoints_;  // by frame
    long generation_ = 0;                                               // counts the runs begun and put back
};
