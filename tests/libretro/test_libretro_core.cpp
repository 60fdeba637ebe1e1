// The libretro core as a front end sees it: loaded with dlopen, driven a
// frame at a time through the pad and the keyboard callback, its pictures
// and save states checked against the headless host playing the same keys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "libretro/front_end.h"
#include "programs/desktop/run.h"
#include "programs/session/input_script.h"
#include "programs/session/run_digest.h"
#include "state/game_state.h"
#include "support/temp_dir.h"

namespace {

const std::string kCore = KELVORA_LIBRETRO_CORE;
const std::string kWonGame = std::string(KELVORA_TEST_DATA) + "/won_game.keys";
constexpr long kFrameLimit = 400'000;  // far beyond any run below

// The headless host's run of a script: where it ended.
struct HeadlessEnd {
    std::vector<uint8_t> screen;  // colour indices
    GameState state;
    RunDigest digest;
    std::string lastTraceLine;
};

struct DigestedHost : HeadlessHost {
    RunDigester digester;
    void tickEnded(int gameNumber, int tickNumber) override { digester.tickEnded(gameNumber, tickNumber); }
};

HeadlessEnd headlessRun(const std::string& script, const std::string& tracePath) {
    Options options;
    options.headless = true;
    options.keysPath = script;
    options.tracePath = tracePath;
    RunPlan plan = prepareRun(options);
    DigestedHost host;
    game = GameState{};  // as at the start of a process
    EXPECT_EQ(runGame(host, plan), 0);
    HeadlessEnd end;
    const auto& px = softwareScreen().pixel;
    end.screen.assign(&px[0][0], &px[0][0] + sizeof px);
    end.state = game;
    end.digest = host.digester.digest();
    std::istringstream trace(fileText(tracePath));
    for (std::string line; std::getline(trace, line);) end.lastTraceLine = line;
    return end;
}

std::vector<uint8_t> asXrgb8888(const std::vector<uint8_t>& indices) {
    std::vector<uint8_t> out(indices.size() * 4);
    for (size_t i = 0; i < indices.size(); ++i) std::memcpy(&out[4 * i], &kEgaPalette[indices[i]], 4);
    return out;
}

const GameState& coreState(FrontEnd& fe) { return *static_cast<const GameState*>(fe.memory(RETRO_MEMORY_SYSTEM_RAM)); }

// One frame's input as a front end gives it.
struct FrameInput {
    uint32_t pad = 0;
    std::vector<KeyEvent> keys;
};

KeyEvent press(Keystroke k) {
    switch (k.scanCode) {
        case kScanUp:
            return {true, RETROK_UP, 0};
        case kScanDown:
            return {true, RETROK_DOWN, 0};
        case kScanLeft:
            return {true, RETROK_LEFT, 0};
        case kScanRight:
            return {true, RETROK_RIGHT, 0};
        default:
            break;
    }
    if (k.charCode == kKeyEsc) return {true, RETROK_ESCAPE, 0};
    if (k.charCode == '\r') return {true, RETROK_RETURN, 0};
    return {true, k.charCode, k.charCode};
}

// The pad's button that gives the keystroke outside a car whatever the game
// asks, if one does: the d-pad's (the other buttons' meaning depends on the
// screen, which the core keeps to itself).
int padButtonFor(Keystroke k) {
    struct Entry {
        Keystroke key;
        int button;
    };
    static const Entry kEntries[] = {{{0, kScanUp}, RETRO_DEVICE_ID_JOYPAD_UP},
                                     {{0, kScanDown}, RETRO_DEVICE_ID_JOYPAD_DOWN},
                                     {{0, kScanLeft}, RETRO_DEVICE_ID_JOYPAD_LEFT},
                                     {{0, kScanRight}, RETRO_DEVICE_ID_JOYPAD_RIGHT}};
    for (const Entry& e : kEntries)
        if (e.key.charCode == k.charCode && e.key.scanCode == k.scanCode) return e.button;
    return -1;
}

// Plays a script's keys into the core, each in the frame in which the game
// comes to the read it is for: through the pad where a button gives it (and
// was not held the frame before), else through the keyboard callback.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const std::string& path) : script_(loadInputScript(path)) {}

    long endRead() const { return script_.lines.back().read; }
    // Where the headless replay stops: before the END's read, or where the
    // program ended on its own.
    bool atEnd(const StateHeader& h) const { return (h.reads == endRead() && h.inRead) || h.ended; }

    FrameInput inputFor(const StateHeader& h, const GameState& state) {
        std::vector<Keystroke> keys;
        for (; next_ < script_.lines.size() && script_.lines[next_].key; ++next_) {
            const long read = script_.lines[next_].read;
            // A wait that flushed the buffer takes the next line's key, as
            // the headless replay gives it.
            const bool flushed = h.waiting && read == h.reads + 1 && keys.empty();
            const bool due = (h.reads == read - 1 && !h.inRead) || (h.reads == read && h.inRead) || flushed;
            if (flushed) {
                keys.push_back(*script_.lines[next_++].key);
                break;
            }
            if (!due) {
                EXPECT_GT(read, h.reads) << "the game went past read " << read << " before its key came";
                break;
            }
            keys.push_back(*script_.lines[next_].key);
        }
        FrameInput in;
        const bool riding = state.playerInLeftCar || state.playerInRightCar;
        const int button = keys.size() == 1 ? padButtonFor(keys[0]) : -1;
        const bool contextual =
            riding && (button == RETRO_DEVICE_ID_JOYPAD_UP || button == RETRO_DEVICE_ID_JOYPAD_DOWN);
        if (button >= 0 && !contextual && !(lastPad_ & (1u << button))) {
            in.pad = 1u << button;
            ++byPad;
        } else {
            for (const Keystroke& k : keys) {
                KeyEvent down = press(k);
                in.keys.push_back(down);
                in.keys.push_back({false, down.keycode, 0});
                ++byKeyboard;
            }
        }
        lastPad_ = in.pad;
        return in;
    }

    int byPad = 0, byKeyboard = 0;

private:
    InputScript script_;
    size_t next_ = 0;
    uint32_t lastPad_ = 0;
};

class LibretroCore : public TempDirTest {};

TEST_F(LibretroCore, TellsTheFrontEndWhatItIs) {
    FrontEnd fe(kCore);
    EXPECT_TRUE(fe.noGameSupported);
    EXPECT_EQ(fe.optionKeys, (std::vector<std::string>{"kelvora_pause_key", "kelvora_record"}));
    const retro_system_info info = fe.systemInfo();
    EXPECT_STREQ(info.library_name, "KELVORA");
    EXPECT_STREQ(info.valid_extensions, "");
    ASSERT_TRUE(fe.load());
    const retro_system_av_info av = fe.avInfo();
    EXPECT_EQ(av.geometry.base_width, 640u);
    EXPECT_EQ(av.geometry.base_height, 350u);
    EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
    EXPECT_DOUBLE_EQ(av.timing.fps, 60.0);
    EXPECT_DOUBLE_EQ(av.timing.sample_rate, 0.0);  // no sound
    EXPECT_EQ(fe.pixelFormat(), unsigned(RETRO_PIXEL_FORMAT_XRGB8888));
    EXPECT_EQ(fe.memorySize(RETRO_MEMORY_SYSTEM_RAM), sizeof(GameState));
}

// The won game's keys up to a read, and END there.
std::string scriptUpTo(long read) {
    std::istringstream in(fileText(kWonGame));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] == '#' || std::stol(line) < read) out += line + "\n";
    return out + std::to_string(read) + " END\n";
}

// The recorded won game, played into the core through the pad and the
// keyboard: at the win's prompt and at the end, the headless host's screen
// and state.
TEST_F(LibretroCore, TheWonGameThroughThePadAndKeyboardEndsAsHeadless) {
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load());
    ScriptPlayer player(kWonGame);
    long frames = 0;
    struct Seen {
        int64_t read = 0;
        std::vector<uint8_t> picture;
        StateHeader header;
        GameState state;
    } prompt;
    for (StateHeader h = fe.header(); !player.atEnd(h); h = fe.header()) {
        ASSERT_LT(++frames, kFrameLimit);
        if (h.waiting && h.reads > 4000 && !prompt.read) prompt = {h.reads, fe.picture(), h, coreState(fe)};
        const FrameInput in = player.inputFor(h, coreState(fe));
        fe.frame(in.pad, in.keys);
    }
    EXPECT_GT(player.byPad, 100);
    EXPECT_GT(player.byKeyboard, 5);
    const StateHeader h = fe.header();
    const HeadlessEnd expected = headlessRun(kWonGame, path("trace.jsonl"));
    EXPECT_EQ(fe.picture(), asXrgb8888(expected.screen));
    EXPECT_EQ(h.screenHash, expected.digest.screen);
    EXPECT_EQ(h.stateHash, expected.digest.state);
    EXPECT_EQ(h.reads, expected.digest.reads);
    EXPECT_EQ(std::memcmp(&coreState(fe), &expected.state, sizeof(GameState)), 0);
    const std::string tickOfTrace =
        "{\"game\":" + std::to_string(h.gameNumber) + ",\"tick\":" + std::to_string(h.tickNumber) + ",";
    EXPECT_EQ(expected.lastTraceLine.rfind(tickOfTrace, 0), 0u) << expected.lastTraceLine;
    // The farewell ended the program: the front end is asked to close the core.
    EXPECT_TRUE(fe.shutdownAsked);
    EXPECT_GT(fe.dupes, 1000);  // the waits and pauses show nothing new

    // The farewell leaves a black screen: the win's prompt, the first wait
    // after the play, shows the building as headless has it there.
    ASSERT_GT(prompt.read, 0);
    write("prompt.keys", scriptUpTo(prompt.read));
    const HeadlessEnd atPrompt = headlessRun(path("prompt.keys"), path("prompt.jsonl"));
    EXPECT_EQ(prompt.picture, asXrgb8888(atPrompt.screen));
    EXPECT_EQ(prompt.header.screenHash, atPrompt.digest.screen);
    EXPECT_EQ(std::memcmp(&prompt.state, &atPrompt.state, sizeof(GameState)), 0);
    EXPECT_NE(std::count(atPrompt.screen.begin(), atPrompt.screen.end(), Colour::lightCyan), 0);
}

// Plays the won game's keys up to a read, and returns the inputs it gave.
std::vector<FrameInput> playUntil(FrontEnd& fe, ScriptPlayer& player, long read) {
    std::vector<FrameInput> given;
    for (StateHeader h = fe.header(); h.reads < read; h = fe.header()) {
        given.push_back(player.inputFor(h, coreState(fe)));
        fe.frame(given.back().pad, given.back().keys);
        if (given.size() > size_t(kFrameLimit)) break;
    }
    return given;
}

std::vector<std::vector<uint8_t>> playFrames(FrontEnd& fe, const std::vector<FrameInput>& inputs) {
    std::vector<std::vector<uint8_t>> shown;
    for (const FrameInput& in : inputs) {
        fe.frame(in.pad, in.keys);
        shown.push_back(fe.picture());
    }
    return shown;
}

// A state saved mid-game, restored after playing on, plays the same inputs
// to the same frames: the same tick, screen and random numbers.
TEST_F(LibretroCore, AStateRestoredPlaysTheSameFramesAgain) {
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load());
    ScriptPlayer player(kWonGame);
    playUntil(fe, player, 1500);
    const std::vector<uint8_t> state = fe.save();
    ASSERT_EQ(state.size(), kStateBytes);
    const StateHeader saved = fe.header();
    std::vector<FrameInput> onwards;
    std::vector<std::vector<uint8_t>> firstTime;
    for (StateHeader h = saved; h.reads < 2500; h = fe.header()) {
        onwards.push_back(player.inputFor(h, coreState(fe)));
        fe.frame(onwards.back().pad, onwards.back().keys);
        firstTime.push_back(fe.picture());
    }
    const StateHeader reached = fe.header();
    ASSERT_TRUE(fe.restore(state));
    const StateHeader back = fe.header();
    EXPECT_EQ(back.frames, saved.frames);
    EXPECT_EQ(back.stateHash, saved.stateHash);
    EXPECT_EQ(back.screenHash, saved.screenHash);
    const auto secondTime = playFrames(fe, onwards);
    ASSERT_EQ(secondTime.size(), firstTime.size());
    for (size_t i = 0; i < firstTime.size(); ++i) ASSERT_EQ(secondTime[i], firstTime[i]) << "frame " << i;
    EXPECT_EQ(fe.header().stateHash, reached.stateHash);
}

// Rewind as RetroArch does it: a state every frame, then back one frame at
// a time. Each comes back exact, and a step back costs a short replay.
TEST_F(LibretroCore, RewindGoesBackFrameByFrame) {
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load());
    ScriptPlayer player(kWonGame);
    playUntil(fe, player, 1000);
    std::vector<std::vector<uint8_t>> states;
    std::vector<StateHeader> headers;
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < 240; ++i) {
        const StateHeader h = fe.header();
        const FrameInput in = player.inputFor(h, coreState(fe));
        fe.frame(in.pad, in.keys);
        states.push_back(fe.save());
        headers.push_back(fe.header());
        pictures.push_back(fe.picture());
    }
    for (size_t i = states.size(); i-- > 0;) {
        ASSERT_TRUE(fe.restore(states[i])) << "frame " << i;
        const StateHeader back = fe.header();
        ASSERT_EQ(back.frames, headers[i].frames);
        ASSERT_EQ(back.stateHash, headers[i].stateHash) << "frame " << i;
        ASSERT_EQ(back.screenHash, headers[i].screenHash) << "frame " << i;
    }
    // The front end shows the state's picture whole on the next frame.
    fe.frame();
    EXPECT_GT(fe.pictures, 0);
}

// A state taken to another run of the core (the front end restarted) puts
// the game back to the same frame.
TEST_F(LibretroCore, AStateRestoresInAFreshRun) {
    std::vector<uint8_t> state;
    StateHeader saved{};
    {
        FrontEnd fe(kCore);
        ASSERT_TRUE(fe.load());
        ScriptPlayer player(kWonGame);
        playUntil(fe, player, 800);
        state = fe.save();
        saved = fe.header();
    }
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load());
    fe.frame();
    ASSERT_TRUE(fe.restore(state));
    const StateHeader back = fe.header();
    EXPECT_EQ(back.frames, saved.frames);
    EXPECT_EQ(back.reads, saved.reads);
    EXPECT_EQ(back.stateHash, saved.stateHash);
    EXPECT_EQ(back.screenHash, saved.screenHash);
}

TEST_F(LibretroCore, ADamagedStateIsRefusedAndTheGameGoesOn) {
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load());
    for (int i = 0; i < 100; ++i) fe.frame();
    std::vector<uint8_t> state = fe.save();
    const StateHeader before = fe.header();
    std::vector<uint8_t> other = state;
    other[0] ^= 1;
    EXPECT_FALSE(fe.restore(other));
    other = state;
    StateHeader h;
    std::memcpy(&h, other.data(), sizeof h);
    h.inputBytes = uint32_t(kStateBytes);
    std::memcpy(other.data(), &h, sizeof h);
    EXPECT_FALSE(fe.restore(other));
    EXPECT_FALSE(fe.restore(std::vector<uint8_t>(10)));
    EXPECT_EQ(fe.header().stateHash, before.stateHash);
}

// Front ends load, unload and load again in one process: the second run
// starts from the very start, whatever the first left behind.
TEST_F(LibretroCore, LoadUnloadLoadStartsAfreshEachTime) {
    std::vector<std::vector<uint8_t>> runs[2];
    std::vector<FrameInput> inputs;
    FrontEnd fe(kCore);
    for (auto& shown : runs) {
        ASSERT_TRUE(fe.load());
        if (inputs.empty()) {
            ScriptPlayer player(kWonGame);
            inputs = playUntil(fe, player, 400);
            fe.unload();
            ASSERT_TRUE(fe.load());
        }
        shown = playFrames(fe, inputs);
        fe.unload();
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(LibretroCore, ShowsRgb565WhereXrgb8888IsRefused) {
    FrontEnd fe(kCore, false);
    ASSERT_TRUE(fe.load());
    EXPECT_EQ(fe.pixelFormat(), unsigned(RETRO_PIXEL_FORMAT_RGB565));
    for (int i = 0; i < 120; ++i) fe.frame();
    ASSERT_EQ(fe.picture().size(), 640u * 350u * 2u);
    // The title's "K" in light cyan (0x55FFFF) at its stem.
    bool cyan = false;
    for (size_t i = 0; i < fe.picture().size(); i += 2) {
        uint16_t p;
        std::memcpy(&p, &fe.picture()[i], 2);
        cyan |= p == ((0x55 >> 3) << 11 | (0xFF >> 2) << 5 | (0xFF >> 3));
    }
    EXPECT_TRUE(cyan);
}

// At a waiting screen nothing changes, and no picture is sent.
TEST_F(LibretroCore, AWaitingScreenSendsNoPictures) {
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load());
    fe.frame(1u << RETRO_DEVICE_ID_JOYPAD_START);  // the title gives way to the instructions
    for (int i = 0; i < 600 && !fe.header().waiting; ++i) fe.frame();
    ASSERT_TRUE(fe.header().waiting);
    const long pictures = fe.pictures;
    for (int i = 0; i < 120; ++i) fe.frame();
    EXPECT_EQ(fe.pictures, pictures);
}

// The Pause key stops the game's time until the next key, which goes no
// further; with the option off the key does nothing.
TEST_F(LibretroCore, ThePauseKeyPausesUntilTheNextKey) {
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load());
    for (int i = 0; i < 200; ++i) fe.frame();  // the title glows
    fe.frame(0, {{true, RETROK_PAUSE, 0}, {false, RETROK_PAUSE, 0}});
    const StateHeader paused = fe.header();
    EXPECT_TRUE(paused.paused);
    for (int i = 0; i < 60; ++i) fe.frame();
    EXPECT_EQ(fe.header().stateHash, paused.stateHash);
    fe.frame(0, {{true, ' ', ' '}, {false, ' ', 0}});  // ends the pause only
    for (int i = 0; i < 60; ++i) fe.frame();
    EXPECT_FALSE(fe.header().paused);
    EXPECT_NE(fe.header().stateHash, paused.stateHash);
    EXPECT_EQ(fe.header().reads > paused.reads + 10, true) << "the title goes on polling";
    EXPECT_EQ(coreState(fe).gameActive, 1);
    EXPECT_FALSE(fe.header().waiting);  // still the title: the Space went no further

    fe.options["kelvora_pause_key"] = "disabled";
    fe.unload();
    ASSERT_TRUE(fe.load());
    for (int i = 0; i < 200; ++i) fe.frame();
    fe.frame(0, {{true, RETROK_PAUSE, 0}, {false, RETROK_PAUSE, 0}});
    EXPECT_FALSE(fe.header().paused);
}

// A run recorded by the core replays headless to where the core stood.
TEST_F(LibretroCore, ARecordedRunReplaysHeadless) {
    StateHeader end{};
    {
        FrontEnd fe(kCore);
        fe.saveDirectory = dir;
        fe.options["kelvora_record"] = "enabled";
        ASSERT_TRUE(fe.load());
        ScriptPlayer player(kWonGame);
        playUntil(fe, player, 1200);
        for (int i = 0; i < 7; ++i) fe.frame();  // and stops between reads
        end = fe.header();
        fe.unload();
    }
    std::vector<std::string> recordings;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) recordings.push_back(entry.path().string());
    ASSERT_EQ(recordings.size(), 1u);
    const HeadlessEnd replayed = headlessRun(recordings[0], path("trace.jsonl"));
    EXPECT_EQ(replayed.digest.screen, end.screenHash);
    EXPECT_EQ(replayed.digest.reads, end.reads);
}

#if !defined(_WIN32)
// A FIFO where the next recording would go is passed over, not waited on:
// the recording takes the next free name and the unload returns.
TEST_F(LibretroCore, AFifoAtTheRecordingsNameIsPassedOver) {
    FrontEnd fe(kCore);
    fe.saveDirectory = dir;
    fe.options["kelvora_record"] = "enabled";
    ASSERT_TRUE(fe.load());
    ScriptPlayer player(kWonGame);
    playUntil(fe, player, 100);
    const StateHeader end = fe.header();
    // The names of this second and the next few, as the recording stamps them.
    std::vector<std::string> fifos;
    for (std::time_t t = std::time(nullptr), last = t + 5; t <= last; ++t) {
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
        fifos.push_back(path(std::string("kelvora-") + stamp + ".keys"));
        ASSERT_EQ(mkfifo(fifos.back().c_str(), 0644), 0);
    }
    alarm(60);  // a guard against the hang, not a time limit
    fe.unload();
    alarm(0);
    std::vector<std::string> recordings;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) recordings.push_back(entry.path().string());
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_TRUE(recordings[0].ends_with("-2.keys")) << recordings[0];
    for (const std::string& fifo : fifos) EXPECT_TRUE(std::filesystem::is_fifo(fifo)) << fifo;
    EXPECT_EQ(headlessRun(recordings[0], path("trace.jsonl")).digest.reads, end.reads);
}
#else
// Windows has no FIFOs to put at a recording's name.
TEST_F(LibretroCore, AFifoAtTheRecordingsNameIsPassedOver_NoFifosOnWindows) { GTEST_SKIP() << "Windows has no FIFOs"; }
#endif

}  // namespace
