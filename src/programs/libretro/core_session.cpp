#include "programs/libretro/core_session.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>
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
// The run is kept for the save states where a tick ends a second or more
// after the tick kept last: a state plays at most the frames since.
constexpr int64_t kSnapshotEvery = 60;
// Quick states: one every half second for the last half minute, then one
// every half minute for the last hour, and those the front end asked for
// last (run-ahead goes back to them every frame). A state of any frame in
// between comes back by replaying from the one before it.
constexpr int64_t kNearEvery = 30, kNearSpan = 30 * 60, kFarEvery = 1800;
constexpr size_t kFarKept = 120, kAskedKept = 4;
// Far beyond any run: a state claiming more frames is not one of ours.
constexpr int64_t kMostFrames = int64_t{1} << 40;
// A wait of a recording with no WAIT line at all, as the window holds it.
constexpr int64_t kUnnotedWaitMillis = 1000;

// A quick hash of 64-bit words in four lanes, for the states' checksums and
// the frames' hashes: a state is checked whole every time it comes back.
struct WordHash {
    uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    static uint64_t mix(uint64_t h, uint64_t w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 32);
    }
    void add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 32; p += 32, n -= 32)
            for (int i = 0; i < 4; ++i) {
                uint64_t w;
                std::memcpy(&w, p + 8 * i, 8);
                lane[i] = mix(lane[i], w);
            }
        for (; n > 0; ++p, --n) lane[0] = mix(lane[0], *p);
    }
    void add(int64_t v) { lane[1] = mix(lane[1], uint64_t(v)); }
    uint64_t value() const {
        uint64_t h = lane[0];
        for (int i = 1; i < 4; ++i) h = mix(h * 31, lane[i]);
        return mix(h, 0x94D049BB133111EBull);
    }
};

uint64_t hashOf(const void* data, size_t n) {
    WordHash h;
    h.add(data, n);
    h.add(int64_t(n));
    return h.value();
}

void putVarint(std::vector<uint8_t>& out, uint64_t v) {
    for (; v >= 0x80; v >>= 7) out.push_back(static_cast<uint8_t>(v | 0x80));
    out.push_back(static_cast<uint8_t>(v));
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

// The bytes of a T that hold its members, not the gaps the compiler left
// between them: default construction writes every member and no gap, so a
// byte that comes out the same over zeros and over ones is a member's.
template <typename T>
std::array<uint8_t, sizeof(T)> memberBytes() {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    alignas(T) unsigned char zeros[sizeof(T)], ones[sizeof(T)];
    std::memset(zeros, 0, sizeof zeros);
    std::memset(ones, 0xFF, sizeof ones);
    new (zeros) T;
    new (ones) T;
    std::array<uint8_t, sizeof(T)> mask{};
    for (size_t i = 0; i < sizeof(T); ++i) mask[i] = zeros[i] == ones[i] ? 0xFF : 0;
    return mask;
}

// A T as a state holds it: its members' bytes, its gaps zero, so that the
// same run makes the same state in any process. Every member of a T with
// gaps has a default, so that memberBytes finds them.
template <typename T>
void putRaw(std::vector<uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    if constexpr (std::has_unique_object_representations_v<T>) {
        out.insert(out.end(), p, p + sizeof v);  // no gaps
    } else {
        static const std::array<uint8_t, sizeof(T)> mask = memberBytes<T>();
        for (size_t i = 0; i < sizeof(T); ++i) out.push_back(p[i] & mask[i]);
    }
}

// The services' snapshots whose members have no defaults, member by member.
void putKeyboard(std::vector<uint8_t>& out, const KeyboardSnapshot& k) {
    for (const Keystroke& key : k.slot) {
        out.push_back(key.charCode);
        out.push_back(key.scanCode);
    }
    for (const int64_t v : {int64_t{k.head}, int64_t{k.count}, int64_t{k.reads}, int64_t{k.phase}, int64_t{k.waiting}})
        putRaw(out, v);
}

bool getInt(const unsigned char*& in, const unsigned char* end, int64_t& v);

bool getKeyboard(const unsigned char*& in, const unsigned char* end, KeyboardSnapshot& k) {
    for (Keystroke& key : k.slot) {
        if (end - in < 2) return false;
        key = {in[0], in[1]};
        in += 2;
    }
    int64_t head, count, reads, phase, waiting;
    if (!getInt(in, end, head) || !getInt(in, end, count) || !getInt(in, end, reads) || !getInt(in, end, phase) ||
        !getInt(in, end, waiting) || waiting < 0 || waiting > 1 || reads < 0)
        return false;
    k.head = int(head);
    k.count = int(count);
    k.reads = long(reads);
    k.phase = int(phase);
    k.waiting = waiting == 1;
    return head == k.head && count == k.count && phase == k.phase;
}

template <typename T>
bool getRaw(const unsigned char*& in, const unsigned char* end, T& v) {
    if (size_t(end - in) < sizeof v) return false;
    std::memcpy(&v, in, sizeof v);
    in += sizeof v;
    return true;
}

bool getInt(const unsigned char*& in, const unsigned char* end, int64_t& v) { return getRaw(in, end, v); }

// The screen, row by row: a row as the one above it, as runs of a colour,
// or as its pixels two to a byte, whichever is shortest. A run byte holds
// the colour and the run's length up to 15; a length byte of 0 is followed
// by the length.
enum RowKind : uint8_t { kSameRow, kRunRow, kPackedRow };

void packScreen(std::vector<uint8_t>& out) {
    const SoftwareScreen& screen = softwareScreen();
    std::vector<uint8_t> runs;
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* row = screen.pixel[y];
        if (y > 0 && std::memcmp(row, screen.pixel[y - 1], kScreenWidth) == 0) {
            out.push_back(kSameRow);
            continue;
        }
        runs.clear();
        for (int x = 0; x < kScreenWidth;) {
            int n = 1;
            while (x + n < kScreenWidth && row[x + n] == row[x]) ++n;
            if (n < 16) {
                runs.push_back(static_cast<uint8_t>(n << 4 | row[x]));
            } else {
                runs.push_back(row[x]);
                putVarint(runs, uint64_t(n));
            }
            x += n;
        }
        if (runs.size() < kScreenWidth / 2) {
            out.push_back(kRunRow);
            out.insert(out.end(), runs.begin(), runs.end());
        } else {
            out.push_back(kPackedRow);
            for (int x = 0; x < kScreenWidth; x += 2) out.push_back(static_cast<uint8_t>(row[x] << 4 | row[x + 1]));
        }
    }
}

bool unpackScreen(const unsigned char*& in, const unsigned char* end, uint8_t (*pixel)[kScreenWidth]) {
    for (int y = 0; y < kScreenHeight; ++y) {
        uint8_t kind;
        if (!getRaw(in, end, kind)) return false;
        uint8_t* row = pixel[y];
        if (kind == kSameRow) {
            if (y == 0) return false;
            std::memcpy(row, pixel[y - 1], kScreenWidth);
        } else if (kind == kRunRow) {
            for (int x = 0; x < kScreenWidth;) {
                uint8_t b;
                if (!getRaw(in, end, b)) return false;
                uint64_t n = b >> 4;
                if (n == 0 && (!getVarint(in, end, n) || n < 16)) return false;
                if (n > uint64_t(kScreenWidth - x)) return false;
                std::memset(row + x, b & 0x0F, n);
                x += int(n);
            }
        } else if (kind == kPackedRow) {
            if (end - in < kScreenWidth / 2) return false;
            for (int x = 0; x < kScreenWidth; x += 2, ++in) {
                row[x] = *in >> 4;
                row[x + 1] = *in & 0x0F;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool sameKey(Keystroke a, Keystroke b) { return a.charCode == b.charCode && a.scanCode == b.scanCode; }

}  // namespace

uint64_t stateChecksum(const void* data) {
    const auto* state = static_cast<const unsigned char*>(data);
    StateHeader h;
    std::memcpy(&h, state, sizeof h);
    h.checksum = 0;
    WordHash sum;
    sum.add(&h, sizeof h);
    sum.add(state + sizeof h, kStateBytes - sizeof h);
    return sum.value();
}

FrameHashes frameHashes() {
    FrameHashes h;
    const SoftwareScreen& screen = softwareScreen();
    h.screen = hashOf(screen.pixel, sizeof screen.pixel);
    WordHash state;
    state.add(&game, sizeof game);
    state.add(int64_t{readsStarted()});
    state.add(int64_t{randomNumbersDrawn()});
    state.add(virtualNanos());
    state.add(int64_t{loopCount().game});
    state.add(int64_t{loopCount().tick});
    // The services' state beside the game's: what is waiting in the
    // keyboard buffer, where the drawing stands, what the controls are told.
    const KeyboardSnapshot k = keyboardSnapshot();
    for (int i = 0; i < k.count; ++i) {
        const Keystroke key = k.slot[(k.head + i) % kKeyboardBufferSize];
        state.add(int64_t{key.charCode} << 8 | key.scanCode);
    }
    state.add(int64_t{k.count} << 8 | k.phase << 1 | k.waiting);
    const GraphicsState& g = graphicsState();
    for (const int64_t v :
         {int64_t{g.mode}, int64_t{g.colour}, int64_t{g.x}, int64_t{g.y}, int64_t{g.textRow}, int64_t{g.textColumn}})
        state.add(v);
    state.add(&g.world, sizeof g.world);
    state.add(int64_t{randomSnapshot().state});
    state.add(int64_t(controlsContext().asked) << 8 | uint8_t(controlsContext().carFloor));
    h.state = state.value();
    return h;
}

// Held in a state as its bytes: no byte of it may be left to chance, so that
// two sides of netplay make the same state of the same run.
struct CoreSession::Devices {
    RetroPad pad;
    uint32_t unused = 0;
    ControlFeed::State controls;
    RetroKeyboard keyboard;
};
static_assert(std::is_trivially_copyable_v<RetroPad> && std::is_trivially_copyable_v<ControlFeed::State> &&
              std::is_trivially_copyable_v<RetroKeyboard>);

const size_t CoreSession::kStateSize = kStateBytes;

struct CoreSession::Parts {
    GameState state;
    GraphicsState graphics;
    KeyboardSnapshot keyboard;
    ClockSnapshot clock;
    RandomSnapshot random;
    LoopCount loop;
    ControlsContext controls;
    LibretroHost::Pace pace;
    RunDigester digester;
    Devices devices;
    Playing playing;
    std::vector<uint8_t> screen;  // its rows one after another
};

struct CoreSession::Checkpoint {
    int64_t frames;
    size_t inputs, snapshots;  // of the run's inputs and snapshots, those up to this frame
    Coroutine::Snapshot coroutine;
    Parts world;
    int64_t framesToPlay;
    size_t recorded, checks, waits;
    bool asked = false;                 // kept because the front end asked for a state of it
    std::optional<FrameHashes> hashes;  // known when it was asked for
};

namespace {
// What a state's layout depends on, as this build lays it out.
constexpr uint32_t layoutOf(size_t devices) {
    return uint32_t(sizeof(StateHeader) * 131 + sizeof(GameState) * 17 + sizeof(GraphicsState) * 7 +
                    sizeof(KeyboardSnapshot) * 5 + sizeof(LibretroHost::Pace) * 3 + sizeof(RunDigester) + devices);
}
}  // namespace

struct CoreSession::Incoming {
    StateHeader header;
    Devices devices;
    std::vector<uint8_t> snapshot;
    uint64_t snapshotHash;
    std::unique_ptr<Parts> parts;  // read only when the run goes on from the snapshot
    std::vector<Input> inputs;
};

struct CoreSession::History {
    std::vector<Input> inputs;
    std::vector<Snapshot> snapshots;
    std::vector<Recorded> recorded;
    std::vector<Check> checks;
    std::vector<Wait> waits;
    std::map<int64_t, std::shared_ptr<const Checkpoint>> checkpoints;
    bool startUnknown;
};

CoreSession::History CoreSession::takeHistory() {
    return {std::move(inputs_), std::move(snapshots_),   std::move(recorded_), std::move(checks_),
            std::move(waits_),  std::move(checkpoints_), startUnknown_};
}

void CoreSession::putHistory(History&& h) {
    inputs_ = std::move(h.inputs);
    snapshots_ = std::move(h.snapshots);
    recorded_ = std::move(h.recorded);
    checks_ = std::move(h.checks);
    waits_ = std::move(h.waits);
    checkpoints_ = std::move(h.checkpoints);
    startUnknown_ = h.startUnknown;
}

CoreSession::Devices CoreSession::devices() const {
    Devices d;
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.pad = pad_;
    d.controls = controls_.state();
    d.keyboard = keyboard_;
    return d;
}

void CoreSession::setDevices(const Devices& d) {
    pad_ = d.pad;
    controls_.restore(d.controls);
    keyboard_ = d.keyboard;
}

CoreSession::Parts CoreSession::worldNow() const {
    Parts p;
    p.state = game;
    const auto& px = softwareScreen().pixel;
    p.screen.assign(&px[0][0], &px[0][0] + sizeof px);
    p.graphics = graphicsState();
    p.keyboard = keyboardSnapshot();
    p.clock = clockSnapshot();
    p.random = randomSnapshot();
    p.loop = loopCount();
    p.controls = controlsContext();
    p.pace = host_.pace();
    p.digester = digester_;
    p.devices = devices();
    p.playing = playing_;
    return p;
}

// The game's world but its screen, which each caller puts back its own way.
void CoreSession::putWorld(const Parts& p) {
    game = p.state;
    graphicsState() = p.graphics;
    restoreKeyboard(p.keyboard);
    restoreClock(p.clock);
    restoreRandom(p.random);
    setLoopCount(p.loop);
    tellControls(p.controls);
    host_.setPace(p.pace);
    digester_ = p.digester;
    setDevices(p.devices);
    playing_ = p.playing;
}

std::shared_ptr<CoreSession::Checkpoint> CoreSession::checkpointNow() const {
    auto c = std::make_shared<Checkpoint>();
    c->frames = host_.pace().frames;
    c->inputs = inputs_.size();
    c->snapshots = snapshots_.size();
    if (host_.coroutine()) host_.coroutine()->save(c->coroutine);
    c->world = worldNow();
    c->framesToPlay = framesToPlay_;
    c->recorded = recorded_.size();
    c->checks = checks_.size();
    c->waits = waits_.size();
    return c;
}

// Everything of the run as the checkpoint has it, on the coroutine it was
// taken from.
void CoreSession::putBack(const Checkpoint& c) {
    host_.coroutine()->restore(c.coroutine);
    // Only the rows that differ are compared with the picture on show again.
    SoftwareScreen& screen = softwareScreen();
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* row = &c.world.screen[size_t(y) * kScreenWidth];
        if (std::memcmp(screen.pixel[y], row, kScreenWidth) == 0) continue;
        std::memcpy(screen.pixel[y], row, kScreenWidth);
        screen.rowWritten[y] = true;
    }
    ++screen.changes;
    putWorld(c.world);
    framesToPlay_ = c.framesToPlay;
    inputs_.resize(c.inputs);
    snapshots_.resize(c.snapshots);
    recorded_.resize(c.recorded);
    checks_.resize(c.checks);
    waits_.resize(c.waits);
    pending_.clear();
    pausePending_ = false;
    ++generation_;
    if (c.hashes) hashCache_ = HashesAt{c.frames, generation_, *c.hashes};
}

void CoreSession::keepCheckpoint(bool asked) {
    const int64_t at = host_.pace().frames;
    if (!host_.coroutine() || (!asked && at % kNearEvery != 0)) return;
    if (const auto found = checkpoints_.find(at); found != checkpoints_.end()) {
        if (asked && !found->second->asked) {
            auto c = std::make_shared<Checkpoint>(*found->second);
            c->asked = true;
            c->hashes = hashesNow();
            found->second = std::move(c);
        }
        return;
    }
    std::shared_ptr<Checkpoint> c = checkpointNow();
    c->asked = asked;
    if (asked) c->hashes = hashesNow();
    checkpoints_[at] = std::move(c);
    size_t far = 0, askedKept = 0;
    for (auto it = checkpoints_.rbegin(); it != checkpoints_.rend();) {
        const int64_t f = it->first;
        const bool near = f > at - kNearSpan && f % kNearEvery == 0;
        const bool farOne = f % kFarEvery == 0 && ++far <= kFarKept;
        const bool keptAsked = it->second->asked && ++askedKept <= kAskedKept;
        if (near || farOne || keptAsked)
            ++it;
        else
            it = std::make_reverse_iterator(checkpoints_.erase(std::next(it).base()));
    }
}

void CoreSession::program() {
    try {
        mainRoutine();
    } catch (const ProcessEnd&) {
    } catch (const std::exception& e) {
        log_(std::string("the game stopped: ") + e.what());
    }
}

void CoreSession::goOnAfterTick() {
    try {
        playGames(true);
    } catch (const ProcessEnd&) {
    } catch (const std::exception& e) {
        log_(std::string("the game stopped: ") + e.what());
    }
}

void CoreSession::playRecording(const std::string& path) {
    content_ = loadInputScript(path);
    const std::string text = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    contentHash_ = hashOf(text.data(), text.size()) | 1;
}

void CoreSession::begin() {
    host_.stop();
    game = GameState{};
    inputs_.clear();
    snapshots_.assign(1, Snapshot{});
    snapshots_[0].hash = hashOf(nullptr, 0);
    framesToPlay_ = 0;
    recorded_.clear();
    checks_.clear();
    waits_.clear();
    digester_ = RunDigester{};
    setDevices({});
    pending_.clear();
    pausePending_ = false;
    playing_ = Playing{};
    playing_.on = content_.has_value();
    startUnknown_ = false;
    checkpoints_.clear();  // of the stack that is gone
    ++generation_;
    setKeystrokeObserver([this](long read, Keystroke k) { recorded_.push_back({read, k}); });
    host_.onTickEnded = [this](int gameNumber, int tickNumber) {
        digester_.tickEnded(gameNumber, tickNumber);
        tickEnded();
    };
    host_.onRead = [this](long read) { onRead(read); };
    host_.onWaited = [this](long read, long frames) {
        waits_.push_back({read, std::min<int64_t>(kLongestWaitMillis, (int64_t(frames) * 1000 + 30) / 60)});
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

void CoreSession::tickEnded() {
    if (host_.pace().frames - snapshots_.back().frame < kSnapshotEvery) return;
    Snapshot s;
    s.frame = host_.pace().frames;
    s.bytes = packSnapshot();
    s.hash = hashOf(s.bytes.data(), s.bytes.size());
    s.inputs = inputs_.size();
    s.recorded = recorded_.size();
    s.checks = checks_.size();
    s.waits = waits_.size();
    snapshots_.push_back(std::move(s));
    framesToPlay_ = 0;
}

void CoreSession::onRead(long read) {
    if (read % kCheckEvery == 0) checks_.push_back({read, RunDigester{}.digest()});
    if (!playing_.on) return;
    const InputScript& script = *content_;
    for (; playing_.check < script.checks.size() && script.checks[playing_.check].read <= read; ++playing_.check) {
        const ScriptCheck& c = script.checks[playing_.check];
        if (c.read != read) continue;
        const RunDigest now = RunDigester{}.digest();
        if (now.screen != c.screen || now.state != c.state) {
            tell_("The recording went another way before its check at read " + std::to_string(c.read) + " (line " +
                  std::to_string(c.lineNumber) + "): it stops here, and the game is yours");
            playing_.on = false;
            return;
        }
    }
    for (; playing_.line < script.lines.size() && script.lines[playing_.line].read <= read; ++playing_.line) {
        const ScriptLine& line = script.lines[playing_.line];
        if (!line.key) {
            tell_("The recording has played to its end: the game is yours");
            playing_.on = false;
            return;
        }
        pushKeystroke(*line.key);
    }
}

bool CoreSession::step(const std::vector<Keystroke>& keys, bool pause) {
    // A recording's waiting read: its key comes once the wait has stood as
    // long as it did, whatever read it names.
    const LibretroHost::Pace& pace = host_.pace();
    if (playing_.on && pace.waiting && !pace.paused && waitingKeystrokes() == 0) {
        const InputScript& script = *content_;
        const long read = readsStarted();
        const auto wait = script.waitMillis.find(read);
        const int64_t millis = wait != script.waitMillis.end() ? wait->second
                               : script.waitMillis.empty()     ? kUnnotedWaitMillis
                                                               : 0;
        if ((pace.frames + 1 - pace.waitBegan) * 1000 >= millis * 60 && playing_.line < script.lines.size()) {
            const ScriptLine& line = script.lines[playing_.line];
            if (line.key) {
                pushKeystroke(*line.key);
                ++playing_.line;
            } else {
                tell_("The recording has played to its end: the game is yours");
                playing_.on = false;
            }
        }
    }
    const size_t before = snapshots_.size();
    const bool ran = host_.runFrame(keys, pause);
    if (ran && snapshots_.size() == before) ++framesToPlay_;
    return ran;
}

void CoreSession::runFrame(uint32_t padHeld, const RetroKeyboard::Held& keyboard) {
    const int64_t frame = host_.pace().frames + 1;
    const int64_t now = frameMicros(frame);
    const auto sink = [this](Keystroke k) { pending_.push_back(k); };
    if (keyboard_.poll(keyboard, now, sink) == RetroKeyboard::Event::pause && pauseKeyPauses_) pausePending_ = true;
    // A key the front end binds to the RetroPad as well (its arrows, by
    // default) comes from both at once: it types once.
    const size_t typed = pending_.size();
    pad_.update(padHeld, now, pads_);
    controls_.due(now);
    for (size_t i = typed; i < pending_.size();) {
        const auto same = std::find_if(pending_.begin(), pending_.begin() + long(typed),
                                       [&](Keystroke k) { return sameKey(k, pending_[i]); });
        if (same == pending_.begin() + long(typed))
            ++i;
        else
            pending_.erase(pending_.begin() + long(i));
    }
    // While a recording plays, the player's keys wait: only a pause goes in.
    if (playing_.on && !host_.pace().paused) pending_.clear();
    for (const Keystroke& k : pending_) inputs_.push_back({frame, k});
    if (pausePending_) inputs_.push_back({frame, {0, kPauseMark}});
    step(pending_, pausePending_);
    pending_.clear();
    pausePending_ = false;
    keepCheckpoint(false);
    if (ended() && playing_.on) {
        tell_("The recording has played to its end");
        playing_.on = false;
    }
    if (ended() && !recordingDone_) writeRecording();
}

// Plays the inputs from `next` on, frames `from` to the state's own, as the
// frames were played: false when the game ran more frames than the state
// says it did.
bool CoreSession::playOn(const Incoming& s, size_t next, int64_t from, long played) {
    std::vector<Keystroke> keys;
    for (int64_t f = from; f <= s.header.frames;) {
        // Frames with no input while the game stands still pass at once.
        const int64_t nextInput = next < s.inputs.size() ? s.inputs[next].frame : s.header.frames + 1;
        const LibretroHost::Pace& pace = host_.pace();
        const bool still = !playing_.on && (pace.paused || (pace.waiting && waitingKeystrokes() == 0) || ended());
        if (still && nextInput > f) {
            LibretroHost::Pace p = pace;
            const int64_t n = nextInput - f;
            p.frames += long(n);
            if (!p.paused && !ended()) p.frameEnd += n * LibretroHost::kFrameNanos;
            host_.setPace(p);
            f = nextInput;
            continue;
        }
        keys.clear();
        bool pause = false;
        for (; next < s.inputs.size() && s.inputs[next].frame == f; ++next) {
            const Keystroke k = s.inputs[next].key;
            if (k.charCode == 0 && k.scanCode == kPauseMark)
                pause = true;
            else
                keys.push_back(k);
            inputs_.push_back(s.inputs[next]);
        }
        const size_t before = snapshots_.size();
        if (step(keys, pause) && snapshots_.size() == before && ++played > s.header.framesToPlay) return false;
        ++framesPlayed_;
        keepCheckpoint(false);
        ++f;
    }
    return true;
}

FrameHashes CoreSession::hashesNow() const {
    if (!hashCache_ || hashCache_->frames != host_.pace().frames || hashCache_->generation != generation_)
        hashCache_ = HashesAt{host_.pace().frames, generation_, frameHashes()};
    return hashCache_->hashes;
}

std::vector<uint8_t> CoreSession::packSnapshot() const {
    std::vector<uint8_t> out;
    out.reserve(8192);
    putRaw(out, game);
    putRaw(out, graphicsState());
    putKeyboard(out, keyboardSnapshot());
    putRaw(out, clockSnapshot());
    putRaw(out, int64_t{randomSnapshot().state});
    putRaw(out, int64_t{randomSnapshot().drawn});
    putRaw(out, loopCount());
    putRaw(out, controlsContext());
    putRaw(out, host_.pace());
    putRaw(out, digester_);
    putRaw(out, devices());
    putRaw(out, playing_);
    packScreen(out);
    return out;
}

// Reads a snapshot whole, and checks that it is a place the game stands in
// where a tick ends: inside a frame of a running game.
bool CoreSession::readSnapshot(const std::vector<uint8_t>& bytes, Parts& p) const {
    const unsigned char* in = bytes.data();
    const unsigned char* const end = in + bytes.size();
    int64_t randomState = 0, randomDrawn = 0;
    p.screen.resize(size_t(kScreenWidth) * kScreenHeight);
    const bool whole = getRaw(in, end, p.state) && getRaw(in, end, p.graphics) && getKeyboard(in, end, p.keyboard) &&
                       getRaw(in, end, p.clock) && getInt(in, end, randomState) && getInt(in, end, randomDrawn) &&
                       randomState >= 0 && randomState <= int64_t{UINT32_MAX} && randomDrawn >= 0 &&
                       getRaw(in, end, p.loop) && getRaw(in, end, p.controls) && getRaw(in, end, p.pace) &&
                       getRaw(in, end, p.digester) && getRaw(in, end, p.devices) && getRaw(in, end, p.playing) &&
                       unpackScreen(in, end, reinterpret_cast<uint8_t(*)[kScreenWidth]>(p.screen.data())) && in == end;
    p.random = {uint32_t(randomState), long(randomDrawn)};
    const KeyboardSnapshot& k = p.keyboard;
    return whole && k.count >= 0 && k.count <= kKeyboardBufferSize && k.head >= 0 && k.head < kKeyboardBufferSize &&
           k.phase >= 0 && k.phase <= 2 && !p.pace.paused && !p.pace.waiting && p.pace.frames > 0 &&
           (!p.playing.on || content_) &&
           (!content_ || (p.playing.line <= content_->lines.size() && p.playing.check <= content_->checks.size()));
}

void CoreSession::applySnapshot(const Parts& p) {
    startPlatform(host_);
    std::memcpy(softwareScreen().pixel, p.screen.data(), sizeof softwareScreen().pixel);
    putWorld(p);
    host_.screenReplaced();
}

bool CoreSession::serialize(void* data, size_t size) {
    if (size < kStateBytes || !host_.coroutine()) return false;
    const Snapshot& snap = snapshots_.back();
    std::vector<uint8_t> inputs;
    int64_t lastFrame = snap.frame;
    for (size_t i = snap.inputs; i < inputs_.size(); ++i) {
        putVarint(inputs, uint64_t(inputs_[i].frame - lastFrame));
        lastFrame = inputs_[i].frame;
        inputs.push_back(inputs_[i].key.charCode);
        inputs.push_back(inputs_[i].key.scanCode);
    }
    const size_t used = sizeof(StateHeader) + sizeof(Devices) + snap.bytes.size() + inputs.size();
    if (used > kStateBytes || framesToPlay_ > kMostFramesToPlay) {
        const std::string why = used > kStateBytes
                                    ? "a save state cannot hold the " + std::to_string(inputs_.size() - snap.inputs) +
                                          " keys typed since the game last moved"
                                    : "a save state cannot hold more than an hour without play";
        log_(why);
        // Rewind asks every frame: the player is told once in a while.
        if (toldAt_ < 0 || host_.pace().frames - toldAt_ > 600) {
            toldAt_ = host_.pace().frames;
            tell_("KELVORA cannot make a save state here: " + why);
        }
        return false;
    }
    auto* out = static_cast<unsigned char*>(data);
    std::memset(out, 0, kStateBytes);
    StateHeader h{};
    std::memcpy(h.magic, kStateMagic, sizeof h.magic);
    h.format = kStateFormat;
    std::strncpy(h.version, KELVORA_VERSION, sizeof h.version - 1);
    h.layout = layoutOf(sizeof(Devices));
    h.deviceBytes = sizeof(Devices);
    const LibretroHost::Pace& pace = host_.pace();
    h.frames = pace.frames;
    h.reads = readsStarted();
    h.gameNumber = loopCount().game;
    h.tickNumber = loopCount().tick;
    h.inRead = pace.inRead;
    h.waiting = pace.waiting;
    h.paused = pace.paused;
    h.ended = ended();
    h.snapshotBytes = uint32_t(snap.bytes.size());
    h.snapshotFrame = snap.frame;
    h.framesToPlay = framesToPlay_;
    h.inputBytes = uint32_t(inputs.size());
    h.inputCount = uint32_t(inputs_.size() - snap.inputs);
    h.contentHash = contentHash_;
    const FrameHashes hashes = hashesNow();
    h.screenHash = hashes.screen;
    h.stateHash = hashes.state;
    unsigned char* p = out + sizeof h;
    std::vector<uint8_t> d;
    putRaw(d, devices());
    std::memcpy(p, d.data(), d.size());
    p += d.size();
    if (!snap.bytes.empty()) std::memcpy(p, snap.bytes.data(), snap.bytes.size());
    p += snap.bytes.size();
    if (!inputs.empty()) std::memcpy(p, inputs.data(), inputs.size());
    std::memcpy(out, &h, sizeof h);
    h.checksum = stateChecksum(out);
    std::memcpy(out, &h, sizeof h);
    // The front end may come back to this very frame (run-ahead does, every frame).
    keepCheckpoint(true);
    return true;
}

bool CoreSession::checkState(const unsigned char* in, size_t size, Incoming& s) const {
    StateHeader& h = s.header;
    if (size < sizeof h) {
        log_("not a save state: " + std::to_string(size) + " bytes");
        return false;
    }
    std::memcpy(&h, in, sizeof h);
    char version[sizeof h.version] = {};
    std::strncpy(version, KELVORA_VERSION, sizeof version - 1);
    if (std::memcmp(h.magic, kStateMagic, sizeof h.magic) != 0 || h.format != kStateFormat) {
        log_("not a save state of this core");
        return false;
    }
    if (std::memcmp(h.version, version, sizeof version) != 0 || h.layout != layoutOf(sizeof(Devices))) {
        log_("a save state of another version of the game");
        return false;
    }
    if (size < kStateBytes) {
        log_("a save state cut short: " + std::to_string(size) + " bytes of " + std::to_string(kStateBytes));
        return false;
    }
    const auto damaged = [&](const std::string& what) {
        log_("a damaged save state: " + what);
        return false;
    };
    if (stateChecksum(in) != h.checksum) return damaged("its checksum does not match");
    const uint64_t room = kStateBytes - sizeof h;
    if (h.deviceBytes != sizeof(Devices) || uint64_t(h.snapshotBytes) + h.inputBytes > room - sizeof(Devices))
        return damaged("its parts do not fit in it");
    if (h.frames < 0 || h.frames > kMostFrames || h.snapshotFrame < 0 || h.snapshotFrame > h.frames ||
        (h.snapshotBytes == 0) != (h.snapshotFrame == 0) || h.framesToPlay < 0 || h.framesToPlay > kMostFramesToPlay ||
        h.framesToPlay > h.frames - h.snapshotFrame + (h.snapshotFrame == 0))
        return damaged("its frames do not add up");
    if (h.reads < 0 || h.gameNumber < 0 || h.tickNumber < 0 || h.inRead > 1 || h.waiting > 1 || h.paused > 1 ||
        h.ended > 1 || (h.waiting && !h.inRead))
        return damaged("where it stands is no place the game stands");
    if (h.contentHash != contentHash_) {
        log_(h.contentHash ? "a save state of a recording's replay, not of the game loaded now"
                           : "a save state of the game played, not of the recording loaded now");
        return false;
    }
    const unsigned char* p = in + sizeof h;
    std::memcpy(&s.devices, p, sizeof s.devices);
    p += sizeof s.devices;
    s.snapshot.assign(p, p + h.snapshotBytes);
    s.snapshotHash = hashOf(s.snapshot.data(), s.snapshot.size());
    p += h.snapshotBytes;
    const unsigned char* const end = p + h.inputBytes;
    if (!s.devices.pad.plausible() || !s.devices.keyboard.plausible())
        return damaged("its pad or keyboard holds keys there are not");
    // Nothing but zeros after its parts.
    if (std::any_of(end, in + kStateBytes, [](unsigned char b) { return b != 0; }))
        return damaged("something stands after its parts");
    s.inputs.clear();
    if (h.inputCount > h.inputBytes / 3) return damaged("its inputs do not add up");
    s.inputs.reserve(h.inputCount);
    int64_t frame = h.snapshotFrame;
    while (p < end) {
        uint64_t delta = 0;
        if (!getVarint(p, end, delta) || end - p < 2 || delta > uint64_t(h.frames - frame) ||
            (delta == 0 && s.inputs.empty()))
            return damaged("its inputs do not add up");
        frame += int64_t(delta);
        s.inputs.push_back({frame, {p[0], p[1]}});
        p += 2;
    }
    if (s.inputs.size() != h.inputCount) return damaged("its inputs do not add up");
    return true;
}

// The latest quick state of the same run at or before the state's frame:
// the run goes on from there. What the replay would cut from the history is
// kept until the state has proved itself.
bool CoreSession::restoreInPlace(const Incoming& s) {
    const StateHeader& h = s.header;
    for (auto it = checkpoints_.upper_bound(h.frames); it != checkpoints_.begin();) {
        const std::shared_ptr<const Checkpoint> c = (--it)->second;
        if (c->snapshots == 0 || c->snapshots > snapshots_.size()) continue;
        const Snapshot& snap = snapshots_[c->snapshots - 1];
        if (snap.frame != h.snapshotFrame || snap.hash != s.snapshotHash || c->frames < h.snapshotFrame) continue;
        // The state's inputs up to the checkpoint are the run's.
        const size_t mine = c->inputs - snap.inputs;
        const auto upTo = std::partition_point(s.inputs.begin(), s.inputs.end(),
                                               [&](const Input& in) { return in.frame <= c->frames; });
        if (size_t(upTo - s.inputs.begin()) != mine || c->inputs > inputs_.size() ||
            !std::equal(s.inputs.begin(), upTo, inputs_.begin() + long(snap.inputs),
                        [](const Input& a, const Input& b) { return a.frame == b.frame && sameKey(a.key, b.key); }))
            continue;
        const std::vector<Input> inputs(inputs_.begin() + long(c->inputs), inputs_.end());
        const std::vector<Snapshot> snapshots(snapshots_.begin() + long(c->snapshots), snapshots_.end());
        const std::vector<Recorded> recorded(recorded_.begin() + long(c->recorded), recorded_.end());
        const std::vector<Check> checks(checks_.begin() + long(c->checks), checks_.end());
        const std::vector<Wait> waits(waits_.begin() + long(c->waits), waits_.end());
        std::map<int64_t, std::shared_ptr<const Checkpoint>> later(std::next(it), checkpoints_.end());
        putBack(*c);
        checkpoints_.erase(std::next(it), checkpoints_.end());
        if (playOn(s, mine, c->frames + 1, c->framesToPlay) && reached(s)) return true;
        // Not the run's after all: its history as it was (the caller puts the run back).
        putBack(*c);
        inputs_.insert(inputs_.end(), inputs.begin(), inputs.end());
        for (const Snapshot& k : snapshots) snapshots_.push_back(k);
        recorded_.insert(recorded_.end(), recorded.begin(), recorded.end());
        checks_.insert(checks_.end(), checks.begin(), checks.end());
        waits_.insert(waits_.end(), waits.begin(), waits.end());
        checkpoints_.merge(later);
        return false;
    }
    return false;
}

// The state's own tick (or the start of the run), on a coroutine of its own.
// The history before is put aside in `before`.
bool CoreSession::restoreFromSnapshot(const Incoming& s, const History& before) {
    const StateHeader& h = s.header;
    if (h.snapshotBytes == 0) {
        begin();
        return playOn(s, 0, 1, 0) && reached(s);
    }
    // The same run's snapshot, if this process still knows it: the
    // recording goes on from there.
    const auto known = std::find_if(before.snapshots.begin(), before.snapshots.end(), [&](const Snapshot& snap) {
        return snap.frame == h.snapshotFrame && snap.hash == s.snapshotHash;
    });
    if (known != before.snapshots.end()) {
        snapshots_.assign(before.snapshots.begin(), std::next(known));
        inputs_.assign(before.inputs.begin(), before.inputs.begin() + long(known->inputs));
        recorded_.assign(before.recorded.begin(), before.recorded.begin() + long(known->recorded));
        checks_.assign(before.checks.begin(), before.checks.begin() + long(known->checks));
        waits_.assign(before.waits.begin(), before.waits.begin() + long(known->waits));
        startUnknown_ = before.startUnknown;
    } else {
        Snapshot snap;
        snap.frame = h.snapshotFrame;
        snap.bytes = s.snapshot;
        snap.hash = s.snapshotHash;
        snapshots_.assign(1, std::move(snap));
        inputs_.clear();
        recorded_.clear();
        checks_.clear();
        waits_.clear();
        startUnknown_ = true;
    }
    checkpoints_.clear();  // of another stack
    ++generation_;
    applySnapshot(*s.parts);
    framesToPlay_ = 0;
    pending_.clear();
    pausePending_ = false;
    host_.goOnFrom(host_.pace(), [this] { goOnAfterTick(); });
    return playOn(s, 0, h.snapshotFrame + 1, 0) && reached(s);
}

bool CoreSession::reached(const Incoming& s) {
    setDevices(s.devices);
    const StateHeader& h = s.header;
    const LibretroHost::Pace& pace = host_.pace();
    const FrameHashes now = hashesNow();
    return now.screen == h.screenHash && now.state == h.stateHash && readsStarted() == h.reads &&
           loopCount().game == h.gameNumber && loopCount().tick == h.tickNumber && framesToPlay_ == h.framesToPlay &&
           pace.frames == h.frames && pace.inRead == bool(h.inRead) && pace.waiting == bool(h.waiting) &&
           pace.paused == bool(h.paused) && ended() == bool(h.ended);
}

bool CoreSession::unserialize(const void* data, size_t size) {
    framesPlayed_ = 0;
    auto s = std::make_unique<Incoming>();
    if (!checkState(static_cast<const unsigned char*>(data), size, *s)) return false;
    // The very frame kept when the front end asked for its state (run-ahead
    // comes back to it every frame): its hashes are known, so it cannot
    // come out otherwise.
    if (const auto exact = checkpoints_.find(s->header.frames); exact != checkpoints_.end() && exact->second->hashes) {
        const Checkpoint& c = *exact->second;
        const StateHeader& h = s->header;
        const bool same =
            c.snapshots > 0 && c.snapshots <= snapshots_.size() &&
            snapshots_[c.snapshots - 1].frame == h.snapshotFrame &&
            snapshots_[c.snapshots - 1].hash == s->snapshotHash &&
            c.inputs - snapshots_[c.snapshots - 1].inputs == s->inputs.size() &&
            std::equal(s->inputs.begin(), s->inputs.end(), inputs_.begin() + long(snapshots_[c.snapshots - 1].inputs),
                       [](const Input& a, const Input& b) { return a.frame == b.frame && sameKey(a.key, b.key); }) &&
            c.hashes->screen == h.screenHash && c.hashes->state == h.stateHash && c.world.keyboard.reads == h.reads &&
            c.world.loop.game == h.gameNumber && c.world.loop.tick == h.tickNumber &&
            c.framesToPlay == h.framesToPlay && c.world.pace.inRead == bool(h.inRead) &&
            c.world.pace.waiting == bool(h.waiting) && c.world.pace.paused == bool(h.paused) &&
            c.coroutine.finished == bool(h.ended);
        if (same) {
            putBack(c);
            checkpoints_.erase(std::next(exact), checkpoints_.end());
            setDevices(s->devices);
            debug_("restored the state of frame " + std::to_string(h.frames) + ", 0 frames played");
            return true;
        }
    }
    // The run as it stands is kept aside until the state has proved itself.
    const std::shared_ptr<Checkpoint> aside = checkpointNow();
    if (restoreInPlace(*s)) {
        keepCheckpoint(true);
        debug_("restored the state of frame " + std::to_string(s->header.frames) + ", " +
               std::to_string(framesPlayed_) + " frames played");
        return true;
    }
    if (!s->snapshot.empty()) {
        s->parts = std::make_unique<Parts>();
        if (!readSnapshot(s->snapshot, *s->parts)) {
            log_("a damaged save state: the game it holds cannot be read");
            putBack(*aside);
            return false;
        }
    }
    History before = takeHistory();
    std::unique_ptr<Coroutine> kept = host_.takeCoroutine();
    const ClockSnapshot clockBefore = clockSnapshot();
    if (restoreFromSnapshot(*s, before)) {
        // The run before ends here; the services stay as the state left them.
        const std::shared_ptr<Checkpoint> reached = checkpointNow();
        std::unique_ptr<Coroutine> now = host_.takeCoroutine();
        host_.putCoroutine(std::move(kept));
        host_.stop();
        host_.putCoroutine(std::move(now));
        putBack(*reached);
        setKeystrokeObserver([this](long read, Keystroke k) { recorded_.push_back({read, k}); });
        keepCheckpoint(true);
        debug_("restored the state of frame " + std::to_string(s->header.frames) +
               (s->header.snapshotBytes ? " from its tick, " : " from the start, ") + std::to_string(framesPlayed_) +
               " frames played");
        return true;
    }
    // Refused: the run kept aside comes back as it was.
    host_.stop();
    restoreClock(clockBefore);
    host_.putCoroutine(std::move(kept));
    putHistory(std::move(before));
    installHost(host_);
    setKeystrokeObserver([this](long read, Keystroke k) { recorded_.push_back({read, k}); });
    putBack(*aside);
    log_("the save state's run did not come out as it was saved (" + std::to_string(framesPlayed_) +
         " frames played): the game goes on as it was");
    return false;
}

void CoreSession::writeRecording() {
    recordingDone_ = true;
    if (!recordingFolder_ || readsStarted() == 0) return;
    if (startUnknown_) {
        log_("the run is not recorded: it goes on from a save state made elsewhere, whose start is not known here");
        return;
    }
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
        size_t check = 0, wait = 0;
        const auto notesUpTo = [&](long read) {
            for (;;) {
                const bool c = check < checks_.size() && checks_[check].read <= read;
                const bool w = wait < waits_.size() && waits_[wait].read <= read;
                if (c && (!w || checks_[check].read <= waits_[wait].read)) {
                    recorder.check(checks_[check].read, checks_[check].digest);
                    ++check;
                } else if (w) {
                    recorder.wait(waits_[wait].read, waits_[wait].millis);
                    ++wait;
                } else {
                    return;
                }
            }
        };
        for (const Recorded& r : recorded_) {
            notesUpTo(r.read);
            recorder.keystroke(r.read, r.key);
        }
        // Where the run stopped: inside a read, or some game time after the last began.
        const LibretroHost::Pace& pace = host_.pace();
        const long reads = readsStarted();
        const long endRead = pace.inRead ? reads : reads + 1;
        notesUpTo(endRead);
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
