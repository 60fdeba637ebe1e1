// The libretro core as a front end sees it: loaded with dlopen, driven a
// frame at a time through the pad and the keyboard as input_state reports
// them, its pictures and save states checked against the headless host
// playing the same keys, against itself run ahead, and against a second
// instance fed the same inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/paused_mark.h"
#include "hosts/headless/headless_host.h"
#include "libretro/front_end.h"
#include "programs/desktop/run.h"
#include "programs/libretro/core_session.h"
#include "programs/session/input_script.h"
#include "programs/session/key_names.h"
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
    FrameHashes hashes;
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
    end.hashes = frameHashes();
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

// The key of the front end's keyboard that types the keystroke, and
// whether Shift goes with it.
struct KeyPress {
    unsigned code;
    bool shift = false;
};

KeyPress keyFor(Keystroke k) {
    switch (k.scanCode) {
        case kScanUp:
            return {RETROK_UP};
        case kScanDown:
            return {RETROK_DOWN};
        case kScanLeft:
            return {RETROK_LEFT};
        case kScanRight:
            return {RETROK_RIGHT};
        default:
            break;
    }
    if (k.charCode == kKeyEsc) return {RETROK_ESCAPE};
    if (k.charCode == '\r') return {RETROK_RETURN};
    if (k.charCode == '!') return {RETROK_1, true};
    return {k.charCode};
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
        if (button >= 0 && !contextual && !(last_.pad & (1u << button))) {
            in.pad = 1u << button;
            ++byPad;
        } else {
            // Each key held for this frame, let go the next: a key held the
            // frame before cannot go down again yet.
            for (const Keystroke& k : keys) {
                const KeyPress p = keyFor(k);
                EXPECT_EQ(std::count(last_.keys.begin(), last_.keys.end(), p.code), 0)
                    << "key " << p.code << " twice in a row at read " << h.reads;
                in.keys.push_back(p.code);
                if (p.shift) in.keys.push_back(RETROK_LSHIFT);
                in.typed.push_back({true, p.code, k.charCode});
                in.typed.push_back({false, p.code, 0});
                ++byKeyboard;
            }
        }
        last_ = in;
        return in;
    }

    int byPad = 0, byKeyboard = 0;

private:
    InputScript script_;
    size_t next_ = 0;
    FrameInput last_;
};

class LibretroCore : public TempDirTest {};

TEST_F(LibretroCore, TellsTheFrontEndWhatItIs) {
    FrontEnd fe(kCore);
    EXPECT_TRUE(fe.noGameSupported);
    // Options of the newest interface: short labels, a sentence under each, a category.
    EXPECT_EQ(fe.optionsVersionUsed, 2u);
    ASSERT_EQ(fe.optionsDeclared.size(), 2u);
    EXPECT_EQ(fe.optionsDeclared[0].key, "kelvora_pause_key");
    EXPECT_EQ(fe.optionsDeclared[1].key, "kelvora_record");
    EXPECT_EQ(fe.categories, std::vector<std::string>{"game"});
    for (const FrontEnd::Option& o : fe.optionsDeclared) {
        EXPECT_LE(o.label.size(), 24u) << o.label;
        EXPECT_GT(o.info.size(), 30u) << o.key;
        EXPECT_EQ(o.category, "game");
        EXPECT_EQ(o.values.size(), 2u);
    }
    // One port, the RetroPad's.
    ASSERT_EQ(fe.portDevices.size(), 1u);
    EXPECT_EQ(fe.portDevices[0], std::vector<unsigned>{RETRO_DEVICE_JOYPAD});
    const retro_system_info info = fe.systemInfo();
    EXPECT_STREQ(info.library_name, "KELVORA");
    EXPECT_STREQ(info.valid_extensions, "keys");
    EXPECT_TRUE(info.need_fullpath);
    ASSERT_TRUE(fe.load());
    // The keyboard is read through input_state only: no callback to type past netplay.
    EXPECT_FALSE(fe.keyboardCallbackSet);
    // The game state as the memory map, where the memory views find it.
    ASSERT_EQ(fe.memoryMap.size(), 1u);
    EXPECT_EQ(fe.memoryMap[0].ptr, fe.memory(RETRO_MEMORY_SYSTEM_RAM));
    EXPECT_EQ(fe.memoryMap[0].len, sizeof(GameState));
    EXPECT_TRUE(fe.memoryMap[0].flags & RETRO_MEMDESC_SYSTEM_RAM);
    const retro_system_av_info av = fe.avInfo();
    EXPECT_EQ(av.geometry.base_width, 640u);
    EXPECT_EQ(av.geometry.base_height, 350u);
    EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
    EXPECT_DOUBLE_EQ(av.timing.fps, 60.0);
    EXPECT_DOUBLE_EQ(av.timing.sample_rate, 0.0);  // no sound
    EXPECT_EQ(fe.pixelFormat(), unsigned(RETRO_PIXEL_FORMAT_XRGB8888));
    EXPECT_EQ(fe.memorySize(RETRO_MEMORY_SYSTEM_RAM), sizeof(GameState));
}

// A front end of an older options interface gets the same options in it.
TEST_F(LibretroCore, OlderFrontEndsGetTheOptionsTheyKnow) {
    for (unsigned version : {1u, 0u}) {
        FrontEnd fe(kCore, true, version);
        EXPECT_EQ(fe.optionsVersionUsed, version);
        ASSERT_EQ(fe.optionsDeclared.size(), 2u);
        EXPECT_EQ(fe.optionsDeclared[0].key, "kelvora_pause_key");
        EXPECT_EQ(fe.optionsDeclared[1].key, "kelvora_record");
        if (version == 1) {
            EXPECT_EQ(fe.optionsDeclared[0].label, "Pause key and Start");
            EXPECT_GT(fe.optionsDeclared[0].info.size(), 30u);
            EXPECT_EQ(fe.optionsDeclared[0].values, (std::vector<std::string>{"enabled", "disabled"}));
        } else {
            EXPECT_EQ(fe.optionsDeclared[0].label, "Pause key and Start; enabled|disabled");
            EXPECT_EQ(fe.optionsDeclared[1].label, "Record Runs; disabled|enabled");
        }
    }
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
        fe.frame(player.inputFor(h, coreState(fe)));
    }
    EXPECT_GT(player.byPad, 100);
    EXPECT_GT(player.byKeyboard, 5);
    const StateHeader h = fe.header();
    const HeadlessEnd expected = headlessRun(kWonGame, path("trace.jsonl"));
    EXPECT_EQ(fe.picture(), asXrgb8888(expected.screen));
    EXPECT_EQ(h.screenHash, expected.hashes.screen);
    EXPECT_EQ(h.stateHash, expected.hashes.state);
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
    EXPECT_EQ(prompt.header.screenHash, atPrompt.hashes.screen);
    EXPECT_EQ(std::memcmp(&prompt.state, &atPrompt.state, sizeof(GameState)), 0);
    EXPECT_NE(std::count(atPrompt.screen.begin(), atPrompt.screen.end(), Colour::lightCyan), 0);
}

// Plays the won game's keys up to a read, and returns the inputs it gave.
std::vector<FrameInput> playUntil(FrontEnd& fe, ScriptPlayer& player, long read) {
    std::vector<FrameInput> given;
    for (StateHeader h = fe.header(); h.reads < read; h = fe.header()) {
        given.push_back(player.inputFor(h, coreState(fe)));
        fe.frame(given.back());
        if (given.size() > size_t(kFrameLimit)) break;
    }
    return given;
}

// A picture on show, hashed: the pictures of a long run would fill gigabytes.
uint64_t pictureHash(const std::vector<uint8_t>& picture) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(picture.data()), picture.size()));
}

std::vector<uint64_t> playFrames(FrontEnd& fe, const std::vector<FrameInput>& inputs) {
    std::vector<uint64_t> shown;
    for (const FrameInput& in : inputs) {
        fe.frame(in);
        shown.push_back(pictureHash(fe.picture()));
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
    std::vector<uint64_t> firstTime;
    for (StateHeader h = saved; h.reads < 2500; h = fe.header()) {
        onwards.push_back(player.inputFor(h, coreState(fe)));
        fe.frame(onwards.back());
        firstTime.push_back(pictureHash(fe.picture()));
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
        fe.frame(player.inputFor(h, coreState(fe)));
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

// Front ends load, unload and load again in one process: the second run
// starts from the very start, whatever the first left behind.
TEST_F(LibretroCore, LoadUnloadLoadStartsAfreshEachTime) {
    std::vector<uint64_t> runs[2];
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
    const std::vector<uint8_t> before = fe.picture();
    fe.frame({0, {RETROK_PAUSE}, {}});
    const StateHeader paused = fe.header();
    EXPECT_TRUE(paused.paused);
    // The picture says so, as the window does: the PAUSED box over the game.
    const auto pixel = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, &fe.picture()[4 * (size_t(y) * kScreenWidth + x)], 4);
        return p & 0xFFFFFF;
    };
    const MarkBox& box = kPausedMarkBox;
    EXPECT_EQ(pixel(box.left, box.top), kEgaPalette[Colour::white]);
    EXPECT_EQ(pixel(box.left + 1, box.top + 1), kEgaPalette[Colour::blue]);
    long whiteInside = 0;
    for (int y = box.top + 2; y < box.top + box.height - 2; ++y)
        for (int x = box.left + 2; x < box.left + box.width - 2; ++x)
            whiteInside += pixel(x, y) == kEgaPalette[Colour::white];
    EXPECT_GT(whiteInside, 40) << "the word's letters";
    EXPECT_NE(fe.picture(), before);
    const long shown = fe.pictures;
    for (int i = 0; i < 60; ++i) fe.frame();
    EXPECT_EQ(fe.pictures, shown) << "the paused picture is sent once";
    EXPECT_EQ(fe.header().stateHash, paused.stateHash);
    fe.frame({0, {RETROK_SPACE}, {}});  // ends the pause only
    EXPECT_NE(pixel(box.left + 1, box.top + 1), kEgaPalette[Colour::blue]) << "the mark is gone";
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
    fe.frame({0, {RETROK_PAUSE}, {}});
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
    EXPECT_EQ(replayed.hashes.screen, end.screenHash);
    EXPECT_EQ(replayed.hashes.state, end.stateHash);
    EXPECT_EQ(replayed.digest.reads, end.reads);
}

// A waiting screen's wait goes into the recording as long as it stood, in
// milliseconds of its frames, so that the window's replay holds it as long.
TEST_F(LibretroCore, ARecordingHoldsItsWaits) {
    {
        FrontEnd fe(kCore);
        fe.saveDirectory = dir;
        fe.options["kelvora_record"] = "enabled";
        ASSERT_TRUE(fe.load());
        for (int i = 0; i < 600 && fe.header().reads == 0; ++i) fe.frame();
        fe.frame({0, {RETROK_SPACE}, {}});  // the title gives way to the instructions
        for (int i = 0; i < 600 && !fe.header().waiting; ++i) fe.frame();
        ASSERT_TRUE(fe.header().waiting);
        for (int i = 0; i < 90; ++i) fe.frame();
        fe.frame({0, {RETROK_RETURN}, {}});
        for (int i = 0; i < 30; ++i) fe.frame();
        fe.unload();
    }
    std::vector<std::string> recordings;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) recordings.push_back(entry.path().string());
    ASSERT_EQ(recordings.size(), 1u);
    const InputScript recorded = loadInputScript(recordings[0]);
    ASSERT_EQ(recorded.waitMillis.size(), 1u) << fileText(recordings[0]);
    // It began in the frame the instructions were drawn and ended 91 frames later.
    EXPECT_EQ(recorded.waitMillis.begin()->second, (91 * 1000 + 30) / 60);
    const HeadlessEnd replayed = headlessRun(recordings[0], path("trace.jsonl"));
    EXPECT_GT(replayed.digest.reads, recorded.waitMillis.begin()->first);
}

// The won game played once, frame by frame: each frame's input and the
// picture on show after it.
struct PlainRun {
    std::vector<FrameInput> inputs;
    std::vector<uint64_t> pictures;
};

const PlainRun& wonGamePlainly() {
    static const PlainRun run = [] {
        PlainRun r;
        FrontEnd fe(kCore);
        EXPECT_TRUE(fe.load());
        ScriptPlayer player(kWonGame);
        for (StateHeader h = fe.header(); !player.atEnd(h) && r.inputs.size() < size_t(kFrameLimit); h = fe.header()) {
            r.inputs.push_back(player.inputFor(h, coreState(fe)));
            fe.frame(r.inputs.back());
            r.pictures.push_back(pictureHash(fe.picture()));
        }
        return r;
    }();
    return run;
}

class RunAhead : public ::testing::TestWithParam<int> {};

// Run-ahead as RetroArch runs it each frame: the frame itself hidden, a
// state of it, the frames ahead hidden, the last one shown, and the state
// put back. With the inputs that truly come, the picture shown at every
// frame is the plain run's as many frames on: a change drawn in a hidden
// frame is never lost.
TEST_P(RunAhead, ShowsThePlainRunsPictureAtEveryFrame) {
    const int ahead = GetParam();
    const PlainRun& plain = wonGamePlainly();
    ASSERT_GT(plain.inputs.size(), 5000u);
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load());
    const size_t n = plain.inputs.size();
    long restoresPlayed = 0;
    for (size_t t = 0; t + size_t(ahead) < n; ++t) {
        fe.frame(plain.inputs[t], false);
        const std::vector<uint8_t> state = fe.save();
        ASSERT_FALSE(state.empty()) << "frame " << t;
        for (int i = 1; i < ahead; ++i) fe.frame(plain.inputs[t + size_t(i)], false);
        fe.frame(plain.inputs[t + size_t(ahead)], true);
        ASSERT_EQ(pictureHash(fe.picture()), plain.pictures[t + size_t(ahead)])
            << "frame " << t << ", " << ahead << " ahead";
        ASSERT_TRUE(fe.restore(state)) << "frame " << t;
        restoresPlayed += fe.framesPlayedByLastRestore();
    }
    EXPECT_EQ(restoresPlayed, 0) << "each state comes back as it was kept, with no frame played again";
    EXPECT_GT(fe.dupes, 1000) << "a picture equal to the one on show is not sent again";
}

INSTANTIATE_TEST_SUITE_P(LibretroCore, RunAhead, ::testing::Values(1, 2, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Frames"; });

// The core's file copied, as RetroArch's second instance and netplay's
// other side load their own.
std::string coreCopy(const std::string& dir) {
    const std::string to = dir + "/kelvora_second_libretro.so";
    std::filesystem::copy_file(kCore, to, std::filesystem::copy_options::overwrite_existing);
    return to;
}

// Netplay's two sides: the same inputs by port, and only one side's player
// types (its keyboard callback would hear the keys). Both show the same
// picture and hold the same state at every frame; a side that joins late
// from the other's state goes on in step.
TEST_F(LibretroCore, TwoInstancesFedTheSameInputsStayInStep) {
    const PlainRun& plain = wonGamePlainly();
    FrontEnd typing(kCore);
    FrontEnd other(coreCopy(dir));
    ASSERT_TRUE(typing.load());
    ASSERT_TRUE(other.load());
    constexpr size_t kJoinAt = 2500;
    long typed = 0;
    for (size_t t = 0; t < plain.inputs.size(); ++t) {
        FrameInput quiet = plain.inputs[t];
        typed += !quiet.typed.empty();
        quiet.typed.clear();
        typing.frame(plain.inputs[t]);
        other.frame(quiet);
        ASSERT_EQ(typing.picture(), other.picture()) << "frame " << t;
        const std::vector<uint8_t> state = typing.save();
        ASSERT_EQ(state, other.save()) << "frame " << t;
        if (t == kJoinAt) {
            other.unload();
            ASSERT_TRUE(other.load());
            ASSERT_TRUE(other.restore(state));
            EXPECT_LT(other.framesPlayedByLastRestore(), 180);
            ASSERT_EQ(other.save(), state) << "the side that joined";
        }
    }
    EXPECT_GT(typed, 5);
    EXPECT_EQ(pictureHash(typing.picture()), plain.pictures.back());
}

// A state of the middle of play: mutated in each field of its header and a
// byte in each of its parts, it is refused before the game runs a frame of
// it, and the game goes on as it was.
struct Damage {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> apply;
    bool checksumRedone;  // as a forger would
};

template <typename T>
std::function<void(std::vector<uint8_t>&)> setField(size_t offset, T value) {
    return [=](std::vector<uint8_t>& s) { std::memcpy(&s[offset], &value, sizeof value); };
}

template <typename T>
std::function<void(std::vector<uint8_t>&)> addToField(size_t offset, T delta) {
    return [=](std::vector<uint8_t>& s) {
        T v;
        std::memcpy(&v, &s[offset], sizeof v);
        v = T(v + delta);
        std::memcpy(&s[offset], &v, sizeof v);
    };
}

std::vector<Damage> damages(const StateHeader& h) {
    std::vector<Damage> out;
    const auto numeric = [&](const char* name, size_t offset, size_t size) {
        const std::string n = name;
        const auto add = [&](const std::string& what, std::function<void(std::vector<uint8_t>&)> f) {
            for (bool redone : {false, true}) {
                // Appended piece by piece: GCC 12 at -O3 sees a false overlap in one long sum.
                std::string name = n;
                name.append(what).append(redone ? "Resummed" : "");
                out.push_back({name, f, redone});
            }
        };
        if (size == 8) {
            add("Huge", setField<int64_t>(offset, int64_t{1'000'000'000'000}));
            add("Negative", setField<int64_t>(offset, -1));
            add("OneMore", addToField<int64_t>(offset, 1));
            add("OneLess", addToField<int64_t>(offset, -1));
        } else if (size == 4) {
            add("Huge", setField<uint32_t>(offset, 0xFFFFFFF0u));
            add("Negative", setField<int32_t>(offset, -1));
            add("OneMore", addToField<uint32_t>(offset, 1));
            add("OneLess", addToField<uint32_t>(offset, uint32_t(-1)));
        } else {
            add("Huge", setField<uint8_t>(offset, 0xFF));
            add("OneMore", addToField<uint8_t>(offset, 1));
        }
    };
#define KELVORA_FIELD(f) numeric(#f, offsetof(StateHeader, f), sizeof(StateHeader::f))
    KELVORA_FIELD(format);
    KELVORA_FIELD(layout);
    KELVORA_FIELD(deviceBytes);
    KELVORA_FIELD(frames);
    KELVORA_FIELD(reads);
    KELVORA_FIELD(gameNumber);
    KELVORA_FIELD(tickNumber);
    KELVORA_FIELD(inRead);
    KELVORA_FIELD(waiting);
    KELVORA_FIELD(paused);
    KELVORA_FIELD(ended);
    KELVORA_FIELD(snapshotBytes);
    KELVORA_FIELD(snapshotFrame);
    KELVORA_FIELD(framesToPlay);
    KELVORA_FIELD(inputBytes);
    KELVORA_FIELD(inputCount);
    KELVORA_FIELD(contentHash);
    KELVORA_FIELD(screenHash);
    KELVORA_FIELD(stateHash);
#undef KELVORA_FIELD
    const size_t devices = sizeof(StateHeader), snapshot = devices + h.deviceBytes, inputs = snapshot + h.snapshotBytes,
                 rest = inputs + h.inputBytes;
    struct Part {
        const char* name;
        size_t at;
    };
    for (const Part& p :
         {Part{"Magic", 0}, Part{"Version", offsetof(StateHeader, version)},
          Part{"Checksum", offsetof(StateHeader, checksum)}, Part{"Devices", devices + 3},
          Part{"SnapshotStart", snapshot + 1}, Part{"SnapshotScreen", inputs - 40}, Part{"Inputs", inputs + 1},
          Part{"InputsEnd", rest - 1}, Part{"Zeros", rest + 100}, Part{"LastByte", kStateBytes - 1}})
        for (bool redone : {false, true})
            if (!redone || p.at != offsetof(StateHeader, checksum))
                out.push_back({std::string("ByteFlippedIn") + p.name + (redone ? "Resummed" : ""),
                               [at = p.at](std::vector<uint8_t>& s) { s[at] ^= 0x10; }, redone});
    out.push_back({"CutShort", [](std::vector<uint8_t>& s) { s.resize(s.size() - 1); }, false});
    out.push_back({"TenBytes", [](std::vector<uint8_t>& s) { s.resize(10); }, false});
    return out;
}

TEST_F(LibretroCore, ADamagedStateIsRefusedWithTheGameAsItWas) {
    const PlainRun& plain = wonGamePlainly();
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load());
    // Play to a state with a snapshot and inputs after it.
    std::vector<uint8_t> good;
    StateHeader h{};
    size_t t = 0;
    for (; t < 3000 && !(h.snapshotBytes > 0 && h.inputCount > 1 && h.framesToPlay > 10); ++t) {
        fe.frame(plain.inputs[t]);
        good = fe.save();
        std::memcpy(&h, good.data(), sizeof h);
    }
    ASSERT_LT(t, 3000u);
    const size_t savedAt = t;
    // Played on, to a frame the damaged states must not disturb.
    for (; t < savedAt + 100; ++t) fe.frame(plain.inputs[t]);
    const std::vector<uint8_t> now = fe.save();
    const std::vector<uint8_t> picture = fe.picture();
    for (const Damage& d : damages(h)) {
        std::vector<uint8_t> bad = good;
        d.apply(bad);
        if (d.checksumRedone && bad.size() == kStateBytes) {
            StateHeader b;
            std::memcpy(&b, bad.data(), sizeof b);
            b.checksum = stateChecksum(bad.data());
            std::memcpy(bad.data(), &b, sizeof b);
        }
        const size_t logged = fe.logLines.size();
        EXPECT_FALSE(fe.restore(bad)) << d.name;
        // Refused before anything ran, or when its replay went past what it claimed.
        const long played = fe.logLines.size() > logged ? fe.framesPlayedByLastRestore() : 0;
        EXPECT_LE(played, d.checksumRedone ? h.framesToPlay + 1 : 0) << d.name;
        ASSERT_EQ(fe.save(), now) << d.name << ": the game is not as it was";
    }
    EXPECT_EQ(fe.picture(), picture);
    // The good state still comes back, and the run goes on as the plain one.
    ASSERT_TRUE(fe.restore(good));
    for (t = savedAt; t < savedAt + 100; ++t) fe.frame(plain.inputs[t]);
    EXPECT_EQ(fe.save(), now);
    EXPECT_EQ(pictureHash(fe.picture()), plain.pictures[t - 1]);
}

// An hour of play by a monkey: the state is tens of kilobytes, and a fresh
// instance restores it by playing a few seconds of frames at most, and goes
// on exactly as the instance that made it.
TEST_F(LibretroCore, AFreshInstanceRestoresAnHourQuickly) {
    constexpr long kHour = 60L * 60 * 60;
    std::mt19937 random(26);
    const unsigned keys[] = {RETROK_LEFT, RETROK_RIGHT, RETROK_UP, RETROK_DOWN, RETROK_1,
                             RETROK_4,    RETROK_7,     RETROK_y,  RETROK_SPACE};
    const auto monkey = [&] {
        FrameInput in;
        if (random() % 8 == 0) in.keys.push_back(keys[random() % std::size(keys)]);
        return in;
    };
    FrontEnd made(kCore);
    ASSERT_TRUE(made.load());
    for (long f = 0; f < kHour; ++f) made.frame(monkey());
    EXPECT_EQ(made.stateSize(), kStateBytes);
    EXPECT_LE(kStateBytes, 64u * 1024) << "tens of kilobytes";
    const std::vector<uint8_t> state = made.save();
    ASSERT_FALSE(state.empty());
    StateHeader h;
    std::memcpy(&h, state.data(), sizeof h);
    EXPECT_EQ(h.frames, kHour);
    EXPECT_GT(h.gameNumber, 1);
    FrontEnd fresh(coreCopy(dir));
    ASSERT_TRUE(fresh.load());
    ASSERT_TRUE(fresh.restore(state));
    EXPECT_LE(fresh.framesPlayedByLastRestore(), 180);
    EXPECT_EQ(fresh.save(), state);
    for (int f = 0; f < 600; ++f) {
        const FrameInput in = monkey();
        made.frame(in);
        fresh.frame(in);
        ASSERT_EQ(made.save(), fresh.save()) << "frame " << f << " after the restore";
    }
    EXPECT_EQ(made.picture(), fresh.picture());
}

// A recording given as content plays into the game at its own pace, each
// wait held (a second each where it notes none), to where it ends: the
// headless host's screen and state there; then the game is the player's.
TEST_F(LibretroCore, ARecordingGivenAsContentPlaysToItsEnd) {
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load(kWonGame.c_str()));
    const auto told = [&](const std::string& what) {
        return std::any_of(fe.messages.begin(), fe.messages.end(),
                           [&](const std::string& m) { return m.find(what) != std::string::npos; });
    };
    long frames = 0, waited = 0;
    for (; frames < kFrameLimit && !told("played to its end"); ++frames) {
        waited += fe.header().waiting;
        // The player's keys wait while it plays.
        fe.frame({0, {frames % 2 ? RETROK_ESCAPE : RETROK_n}, {}});
    }
    ASSERT_TRUE(told("played to its end"))
        << "after " << frames << " frames, at read " << fe.header().reads << (fe.header().waiting ? ", waiting" : "");
    for (int i = 0; i < 30; ++i) fe.frame();
    const HeadlessEnd expected = headlessRun(kWonGame, path("trace.jsonl"));
    EXPECT_EQ(fe.picture(), asXrgb8888(expected.screen));
    EXPECT_EQ(fe.header().screenHash, expected.hashes.screen);
    EXPECT_EQ(fe.header().stateHash, expected.hashes.state);
    // The farewell flushes the key typed for it and waits: the next line's
    // key comes a second later, as the window holds a wait with no WAIT line.
    EXPECT_EQ(waited, 60);
    EXPECT_TRUE(fe.shutdownAsked);
    EXPECT_FALSE(told("went another way"));
}

TEST_F(LibretroCore, ARecordingThatGoesAnotherWaySaysWhereAndStops) {
    // A check line among the recording's lines, with hashes no run has.
    std::istringstream in(fileText(kWonGame));
    std::string text;
    int lineNumber = 0, checkLine = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!checkLine && !line.empty() && line[0] != '#' && std::stol(line) >= 1000) {
            text += "1000 CHECK 0123456789abcdef 0123456789abcdef\n";
            checkLine = lineNumber;
        }
        text += line + "\n";
    }
    write("astray.keys", text);
    FrontEnd fe(kCore);
    ASSERT_TRUE(fe.load(path("astray.keys").c_str()));
    for (long f = 0; f < kFrameLimit && fe.messages.empty(); ++f) fe.frame();
    ASSERT_EQ(fe.messages.size(), 1u);
    EXPECT_NE(
        fe.messages[0].find("went another way before its check at read 1000 (line " + std::to_string(checkLine) + ")"),
        std::string::npos)
        << fe.messages[0];
    const long reads = fe.header().reads;
    EXPECT_EQ(reads, 1000);
    // From here the recording gives no key: the game stays where it went.
    for (int i = 0; i < 300; ++i) fe.frame();
    EXPECT_EQ(fe.messages.size(), 1u);
}

struct RefusedContent {
    const char* name;
    const char* file;
    const char* text;
    const char* says;
};

class ContentRefused : public TempDirTest, public ::testing::WithParamInterface<RefusedContent> {};

// Anything but one of the game's recordings is refused, in words.
TEST_P(ContentRefused, InWords) {
    const RefusedContent& c = GetParam();
    write(c.file, c.text);
    FrontEnd fe(kCore);
    EXPECT_FALSE(fe.load(path(c.file).c_str()));
    ASSERT_EQ(fe.messages.size(), 1u);
    EXPECT_NE(fe.messages[0].find(c.says), std::string::npos) << fe.messages[0];
    // And without content the core starts as ever.
    ASSERT_TRUE(fe.load());
    for (int i = 0; i < 60; ++i) fe.frame();
    EXPECT_GT(fe.pictures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    LibretroCore, ContentRefused,
    ::testing::Values(RefusedContent{"AnotherKindOfFile", "notes.txt", "1 SPACE\n", "its own recordings (.keys files)"},
                      RefusedContent{"ABrokenRecording", "broken.keys", "1 SPACE\nthree LEFT\n", "broken.keys:2:"},
                      RefusedContent{"ARecordingGoingBackwards", "back.keys", "5 SPACE\n2 SPACE\n", "back.keys:2:"}),
    [](const auto& info) { return std::string(info.param.name); });

// RetroArch binds its arrow keys to the RetroPad's d-pad too: an arrow
// held on both at once types one keystroke, each on its own one each.
TEST_F(LibretroCore, AKeyComingAsPadAndKeyboardTypesOnce) {
    {
        FrontEnd fe(kCore);
        fe.saveDirectory = dir;
        fe.options["kelvora_record"] = "enabled";
        ASSERT_TRUE(fe.load());
        for (int i = 0; i < 600 && fe.header().reads == 0; ++i) fe.frame();
        fe.frame({1u << RETRO_DEVICE_ID_JOYPAD_UP, {RETROK_UP}, {}});
        fe.frame();
        fe.frame({0, {RETROK_DOWN}, {}});
        fe.frame({1u << RETRO_DEVICE_ID_JOYPAD_LEFT, {}, {}});
        fe.frame();
        fe.unload();
    }
    std::vector<std::string> recordings;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) recordings.push_back(entry.path().string());
    ASSERT_EQ(recordings.size(), 1u);
    std::vector<std::string> keys;
    for (const ScriptLine& line : loadInputScript(recordings[0]).lines)
        if (line.key) keys.push_back(scriptNameOf(*line.key).value_or("?"));
    EXPECT_EQ(keys, (std::vector<std::string>{"UP", "DOWN", "LEFT"}));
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
