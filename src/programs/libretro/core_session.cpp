#include "programs/libretro/core_session.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <exception>
#include <type_traits>

#include "programs/libretro/libretro_state.h"
#include "programs/session/recorder.h"
#include "programs/session/usage_error.h"
#include "services/clock_state.h"
#include "services/controls_state.h"
#include "services/graphics_state.h"
#include "services/keyboard_state.h"
#include "services/platform.h"
#include "services/process_end.h"
#include "services/random_state.h"
#include "services/screen.h"
#include "services/version.h"
#include "shell/game_loop.h"
#include "state/game_state.h"
#include "system/output_file.h"

namespace {

// A recording notes the screen and the game state this often, in reads, as
// the desktop's do.
constexpr long kCheckEvery = 1000;

// Quick states: one every half second for the last half minute, then one
// every half minute for the last hour. A state of any frame in between comes
// back by replaying from the one before it, at most half a minute of play.
constexpr int64_t kNearEvery = 30, kNearSpan = 30 * 60, kFarEvery = 1800;
constexpr size_t kFarKept = 120;

static_assert(std::is_trivially_copyable_v<RetroPad> && std::is_trivially_copyable_v<ControlFeed::State> &&
              std::is_trivially_copyable_v<RetroKeyboard>);
constexpr size_t kDeviceBytes = sizeof(RetroPad) + sizeof(ControlFeed::State) + sizeof(RetroKeyboard);

void putVarint(unsigned char*& out, uint64_t v) {
    for (; v >= 0x80; v >>= 7) *out++ = static_cast<unsigned char>(v | 0x80);
    *out++ = static_cast<unsigned char>(v);
}

bool getVarint(const unsigned char*& in, const unsigned char* end, uint64_t& v) {
    v = 0;
    for (int shift = 0; in < end && shift < 64; shift += 7) {
        const unsigned char b = *in++;
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

}  // namespace

struct CoreSession::Checkpoint {
    int64_t frames;
    size_t inputs;  // of the run's inputs, those of frames up to this one
    Coroutine::Snapshot coroutine;
    GameState state;
    std::vector<uint8_t> screen;
    GraphicsState graphics;
    KeyboardSnapshot keyboard;
    ClockSnapshot clock;
    RandomSnapshot random;
    LoopCount loop;
    ControlsContext controls;
    LibretroHost::Pace pace;
    RunDigester digester;
    int lastGame, lastTick;
    size_t recorded, checks;
};

void CoreSession::keepCheckpoint(size_t inputs) {
    const int64_t at = host_.pace().frames;
    if (at % kNearEvery != 0 || !host_.coroutine()) return;
    auto c = std::make_shared<Checkpoint>();
    c->frames = at;
    c->inputs = inputs;
    host_.coroutine()->save(c->coroutine);
    c->state = game;
    const auto& px = softwareScreen().pixel;
    c->screen.assign(&px[0][0], &px[0][0] + sizeof px);
    c->graphics = graphicsState();
    c->keyboard = keyboardSnapshot();
    c->clock = clockSnapshot();
    c->random = randomSnapshot();
    c->loop = loopCount();
    c->controls = controlsContext();
    c->pace = host_.pace();
    c->digester = digester_;
    c->lastGame = lastGame_;
    c->lastTick = lastTick_;
    c->recorded = recorded_.size();
    c->checks = checks_.size();
    checkpoints_[at] = std::move(c);
    size_t far = 0;
    for (auto it = checkpoints_.begin(); it != checkpoints_.end();) {
        const bool near = it->first > at - kNearSpan;
        if (!near && it->first % kFarEvery != 0) {
            it = checkpoints_.erase(it);
            continue;
        }
        far += !near;
        ++it;
    }
    for (; far > kFarKept; --far) checkpoints_.erase(checkpoints_.begin());
}

// The latest quick state at or before the frame whose inputs are the
// state's own: the run goes on from there.
bool CoreSession::restoreCheckpoint(const std::vector<Input>& inputs, int64_t frames) {
    const auto byFrame = [](const Input& in, int64_t f) { return in.frame <= f; };
    for (auto it = checkpoints_.upper_bound(frames); it != checkpoints_.begin();) {
        const Checkpoint& c = *(--it)->second;
        const auto end =
            std::partition_point(inputs.begin(), inputs.end(), [&](const Input& in) { return byFrame(in, c.frames); });
        const size_t n = static_cast<size_t>(end - inputs.begin());
        const auto same = [](const Input& a, const Input& b) {
            return a.frame == b.frame && a.key.charCode == b.key.charCode && a.key.scanCode == b.key.scanCode;
        };
        if (n != c.inputs || n > inputs_.size() || !std::equal(inputs.begin(), end, inputs_.begin(), same)) continue;
        host_.coroutine()->restore(c.coroutine);
        game = c.state;
        SoftwareScreen& screen = softwareScreen();
        std::memcpy(screen.pixel, c.screen.data(), sizeof screen.pixel);
        std::fill(std::begin(screen.rowWritten), std::end(screen.rowWritten), true);
        ++screen.changes;
        graphicsState() = c.graphics;
        restoreKeyboard(c.keyboard);
        restoreClock(c.clock);
        restoreRandom(c.random);
        setLoopCount(c.loop);
        tellControls(c.controls);
        host_.setPace(c.pace);
        digester_ = c.digester;
        lastGame_ = c.lastGame;
        lastTick_ = c.lastTick;
        recorded_.resize(c.recorded);
        checks_.resize(c.checks);
        checkpoints_.erase(std::next(it), checkpoints_.end());
        ++generation_;
        pending_.clear();
        pausePending_ = false;
        playInputs(inputs, n, c.frames + 1, frames);
        inputs_ = inputs;
        return true;
    }
    return false;
}

void CoreSession::program() {
    try {
        mainRoutine();
    } catch (const ProcessEnd&) {
    } catch (const std::exception& e) {
        log_(std::string("the game stopped: ") + e.what());
    }
}

void CoreSession::begin() {
    host_.stop();
    game = GameState{};
    inputs_.clear();
    recorded_.clear();
    checks_.clear();
    digester_ = RunDigester{};
    lastGame_ = lastTick_ = 0;
    pad_ = RetroPad{};
    controls_.restore({});
    keyboard_ = RetroKeyboard{};
    pending_.clear();
    pausePending_ = false;
    checkpoints_.clear();  // of the stack that is gone
    ++generation_;
    setKeystrokeObserver([this](long read, Keystroke k) { recorded_.push_back({read, k}); });
    host_.onTickEnded = [this](int gameNumber, int tickNumber) {
        digester_.tickEnded(gameNumber, tickNumber);
        lastGame_ = gameNumber;
        lastTick_ = tickNumber;
    };
    host_.onRead = [this](long read) {
        if (read % kCheckEvery == 0) checks_.push_back({read, RunDigester{}.digest()});
    };
    host_.start([this] { program(); });
    // Before the first frame's keys enter the buffer.
    startPlatform(host_);
}

void CoreSession::start() {
    stop();
    begin();
    recordingDone_ = false;
}

void CoreSession::stop() {
    if (!host_.coroutine()) return;
    if (!recordingDone_) writeRecording();
    host_.stop();
    setKeystrokeObserver(nullptr);
}

void CoreSession::keyboardEvent(bool down, unsigned keycode, uint32_t character) {
    const int64_t now = frameMicros(host_.pace().frames + 1);
    const RetroKeyboard::Event e =
        keyboard_.handle(down, keycode, character, now, [this](Keystroke k) { pending_.push_back(k); });
    if (e == RetroKeyboard::Event::pause && pauseKeyPauses_) pausePending_ = true;
}

void CoreSession::runFrame(uint32_t padHeld) {
    const int64_t frame = host_.pace().frames + 1;
    const int64_t now = frameMicros(frame);
    const auto sink = [this](Keystroke k) { pending_.push_back(k); };
    pad_.update(padHeld, now, pads_);
    controls_.due(now);
    keyboard_.repeatDue(now, sink);
    for (const Keystroke& k : pending_) inputs_.push_back({frame, k});
    if (pausePending_) inputs_.push_back({frame, {0, kPauseMark}});
    host_.runFrame(pending_, pausePending_);
    pending_.clear();
    pausePending_ = false;
    keepCheckpoint(inputs_.size());
    if (ended() && !recordingDone_) writeRecording();
}

void CoreSession::replay(const std::vector<Input>& inputs, int64_t frames) {
    begin();
    playInputs(inputs, 0, 1, frames);
    inputs_ = inputs;
}

void CoreSession::playInputs(const std::vector<Input>& inputs, size_t next, int64_t from, int64_t to) {
    // Nobody sees the frames played again; the last is shown whole.
    host_.setShowing(false);
    std::vector<Keystroke> keys;
    for (int64_t f = from; f <= to; ++f) {
        keys.clear();
        bool pause = false;
        for (; next < inputs.size() && inputs[next].frame == f; ++next) {
            const Keystroke k = inputs[next].key;
            if (k.charCode == 0 && k.scanCode == kPauseMark)
                pause = true;
            else
                keys.push_back(k);
        }
        host_.runFrame(keys, pause);
        keepCheckpoint(next);
    }
    host_.setShowing(true);
    host_.showWhole();
}

RunDigest CoreSession::digest() const {
    if (!digestCache_ || digestCache_->frames != host_.pace().frames || digestCache_->generation != generation_)
        digestCache_ = DigestAt{host_.pace().frames, generation_, digester_.digest()};
    return digestCache_->digest;
}

size_t CoreSession::stateSize() const { return kStateBytes; }

bool CoreSession::serialize(void* data, size_t size) const {
    if (size < kStateBytes) return false;
    auto* out = static_cast<unsigned char*>(data);
    StateHeader h{};
    std::memcpy(h.magic, kStateMagic, sizeof h.magic);
    h.format = kStateFormat;
    std::strncpy(h.version, KELVORA_VERSION, sizeof h.version - 1);
    const LibretroHost::Pace& pace = host_.pace();
    h.frames = pace.frames;
    h.reads = readsStarted();
    h.gameNumber = lastGame_;
    h.tickNumber = lastTick_;
    h.inRead = pace.inRead;
    h.waiting = pace.waiting;
    h.paused = pace.paused;
    h.ended = ended();
    h.deviceBytes = kDeviceBytes;
    const RunDigest d = digest();
    h.screenHash = d.screen;
    h.stateHash = d.state;

    unsigned char* p = out + sizeof h;
    std::memcpy(p, &pad_, sizeof pad_);
    std::memcpy(p + sizeof pad_, &controls_.state(), sizeof(ControlFeed::State));
    std::memcpy(p + sizeof pad_ + sizeof(ControlFeed::State), &keyboard_, sizeof keyboard_);
    p += kDeviceBytes;
    // Each input at most ten bytes of frame and two of key.
    const unsigned char* const end = out + kStateBytes;
    int64_t lastFrame = 0;
    for (const Input& in : inputs_) {
        if (end - p < 12) {
            log_("the save state cannot hold this run's " + std::to_string(inputs_.size()) + " inputs");
            return false;
        }
        putVarint(p, uint64_t(in.frame - lastFrame));
        lastFrame = in.frame;
        *p++ = in.key.charCode;
        *p++ = in.key.scanCode;
    }
    h.inputBytes = static_cast<uint32_t>(p - (out + sizeof h + kDeviceBytes));
    std::memcpy(out, &h, sizeof h);
    std::memset(p, 0, size_t(out + size - p));
    return true;
}

bool CoreSession::unserialize(const void* data, size_t size) {
    if (size < sizeof(StateHeader)) return false;
    const auto* in = static_cast<const unsigned char*>(data);
    StateHeader h;
    std::memcpy(&h, in, sizeof h);
    char version[sizeof h.version] = {};
    std::strncpy(version, KELVORA_VERSION, sizeof version - 1);
    if (std::memcmp(h.magic, kStateMagic, sizeof h.magic) != 0 || h.format != kStateFormat) {
        log_("not a save state of this core");
        return false;
    }
    if (std::memcmp(h.version, version, sizeof version) != 0) {
        log_("a save state of another version of the game");
        return false;
    }
    if (h.deviceBytes != kDeviceBytes || h.frames < 0 || sizeof h + kDeviceBytes + h.inputBytes > size) {
        log_("a damaged save state");
        return false;
    }
    // Every input checked before the run is touched.
    std::vector<Input> inputs;
    const unsigned char* p = in + sizeof h + kDeviceBytes;
    const unsigned char* const end = p + h.inputBytes;
    int64_t frame = 0;
    while (p < end) {
        uint64_t delta = 0;
        if (!getVarint(p, end, delta) || end - p < 2 || delta > uint64_t(h.frames - frame) ||
            (delta == 0 && inputs.empty())) {
            log_("a damaged save state");
            return false;
        }
        frame += int64_t(delta);
        inputs.push_back({frame, {p[0], p[1]}});
        p += 2;
    }
    if (!restoreCheckpoint(inputs, h.frames)) replay(inputs, h.frames);
    std::memcpy(&pad_, in + sizeof h, sizeof pad_);
    ControlFeed::State held;
    std::memcpy(&held, in + sizeof h + sizeof pad_, sizeof held);
    controls_.restore(held);
    std::memcpy(&keyboard_, in + sizeof h + sizeof pad_ + sizeof held, sizeof keyboard_);
    host_.showWhole();
    const RunDigest d = digest();
    if (d.screen != h.screenHash || d.state != h.stateHash || readsStarted() != h.reads) {
        log_("the save state's run did not come out as it was saved");
        return false;
    }
    return true;
}

void CoreSession::writeRecording() {
    recordingDone_ = true;
    if (!recordingFolder_ || readsStarted() == 0) return;
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    // Never over a recording already there.
    std::string path;
    for (int n = 1;; ++n) {
        // Appended piece by piece: GCC 12 at -O3 sees a false overlap in one long sum.
        path = *recordingFolder_;
        path.append("/kelvora-").append(stamp);
        if (n > 1) path.append("-").append(std::to_string(n));
        path.append(".keys");
        if (!nameTaken(path)) break;
    }
    try {
        Recorder recorder(checkedOutput(path));
        if (!recorder.file().open() || !recorder.file().putInPlace()) {
            log_(path + ": the recording cannot be written");
            return;
        }
        recorder.begin();
        size_t check = 0;
        for (const Recorded& r : recorded_) {
            for (; check < checks_.size() && checks_[check].read <= r.read; ++check)
                recorder.check(checks_[check].read, checks_[check].digest);
            recorder.keystroke(r.read, r.key);
        }
        for (; check < checks_.size(); ++check) recorder.check(checks_[check].read, checks_[check].digest);
        // Where the run stopped: inside a read, or some game time after the last began.
        const LibretroHost::Pace& pace = host_.pace();
        const long reads = readsStarted();
        const long endRead = pace.inRead ? reads : reads + 1;
        recorder.check(endRead, RunDigester{}.digest());
        if (!recorder.finish(endRead,
                             pace.inRead ? std::nullopt : std::optional<int64_t>(virtualNanos() - pace.readBegan)))
            log_(path + ": the recording could not be written completely");
        else
            log_("recorded the run in " + path);
    } catch (const UsageError& e) {
        log_(e.what());
    }
}
