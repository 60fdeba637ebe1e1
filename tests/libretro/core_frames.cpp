// Plays the libretro core under the tests' own front end, frame by frame on a
// fixed table of inputs, and writes a hash of the picture shown after every
// frame: so that two builds of the core (two architectures) can be compared
// frame for frame, and a state one of them saved restored by the other. The
// state is only carried, never read: whatever its form, it must bring the
// same frames back.
//   core_frames CORE FRAMES OUT [--save-at N FILE] [--restore N FILE] [--rewind N COUNT]
// plays frames 1 to FRAMES and writes "FRAME HASH" lines to OUT;
//   --save-at N FILE   writes the state after frame N to FILE
//   --restore N FILE   starts from FILE, a state after frame N, and plays on
//                      from frame N + 1 (after one frame of its own, as a
//                      front end shows the core before a state is loaded)
//   --rewind N COUNT   saves a state after each of frames N to N + COUNT - 1
//                      and at the end goes back through them, the last
//                      first, playing one frame from each: its line
//                      "FRAME HASH" follows a line "rewind"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "libretro/front_end.h"

namespace {

// The inputs of a frame: through the title and the instructions, then every
// few frames a key held for the frame or a press of the pad drawn from a
// table, as a player walking, calling cars and choosing floors at random
// (never quitting).
FrameInput inputOf(long frame) {
    FrameInput in;
    if (frame == 30 || frame == 90) {
        in.keys = {RETROK_SPACE};
        return in;
    }
    if (frame < 120 || frame % 9 != 0) return in;
    uint64_t x = uint64_t(frame) * 0x9E3779B97F4A7C15u;  // a fixed draw for the frame
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 29;
    static const unsigned kKeys[] = {RETROK_LEFT, RETROK_RIGHT, RETROK_UP, RETROK_DOWN, RETROK_1,
                                     RETROK_4,    RETROK_7,     RETROK_y,  RETROK_SPACE};
    static const unsigned kButtons[] = {RETRO_DEVICE_ID_JOYPAD_LEFT, RETRO_DEVICE_ID_JOYPAD_RIGHT,
                                        RETRO_DEVICE_ID_JOYPAD_UP,   RETRO_DEVICE_ID_JOYPAD_DOWN,
                                        RETRO_DEVICE_ID_JOYPAD_B,    RETRO_DEVICE_ID_JOYPAD_Y};
    constexpr size_t kKeyCount = std::size(kKeys), kButtonCount = std::size(kButtons);
    const size_t pick = x % (kKeyCount + kButtonCount);
    if (pick < kKeyCount) {
        in.keys = {kKeys[pick]};
    } else {
        in.pad = 1u << kButtons[pick - kKeyCount];
    }
    return in;
}

uint64_t hashOf(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325u;  // FNV-1a
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3u;
    return h;
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "core_frames: %s\n", why.c_str());
    std::exit(1);
}

long number(const char* text) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (!*text || *end || n < 0) fail(std::string("not a frame number: ") + text);
    return n;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) fail("cannot write " + path);
}

// The hash of the picture on show, computed again only when a new one came.
class Shown {
public:
    explicit Shown(FrontEnd& fe) : fe_(fe) {}
    uint64_t hash() {
        if (fe_.pictures != seen_) {
            seen_ = fe_.pictures;
            hash_ = hashOf(fe_.picture());
        }
        return hash_;
    }

private:
    FrontEnd& fe_;
    long seen_ = -1;
    uint64_t hash_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) fail("usage: core_frames CORE FRAMES OUT [--save-at N FILE] [--restore N FILE] [--rewind N COUNT]");
    const long frames = number(argv[2]);
    long saveAt = -1, restoreAt = -1, rewindFrom = -1, rewindCount = 0;
    std::string saveFile, restoreFile;
    for (int i = 4; i < argc; i += 3) {
        const std::string option = argv[i];
        if (i + 2 >= argc) fail(option + " takes two arguments");
        if (option == "--save-at") {
            saveAt = number(argv[i + 1]);
            saveFile = argv[i + 2];
        } else if (option == "--restore") {
            restoreAt = number(argv[i + 1]);
            restoreFile = argv[i + 2];
        } else if (option == "--rewind") {
            rewindFrom = number(argv[i + 1]);
            rewindCount = number(argv[i + 2]);
        } else {
            fail("unknown option " + option);
        }
    }
    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) fail(std::string("cannot write ") + argv[3]);

    FrontEnd fe(argv[1]);
    if (!fe.load()) fail("the core did not start");
    Shown shown(fe);
    long frame = 0;
    if (restoreAt >= 0) {
        fe.frame();
        if (!fe.restore(readFile(restoreFile))) fail("the core refused the state " + restoreFile);
        frame = restoreAt;
    }
    std::vector<std::vector<uint8_t>> rewindStates;
    while (frame < frames) {
        ++frame;
        const FrameInput in = inputOf(frame);
        fe.frame(in);
        std::fprintf(out, "%ld %016llx\n", frame, static_cast<unsigned long long>(shown.hash()));
        if (frame == saveAt) writeFile(saveFile, fe.save());
        if (frame >= rewindFrom && frame < rewindFrom + rewindCount) rewindStates.push_back(fe.save());
        if (fe.shutdownAsked) fail("the game ended at frame " + std::to_string(frame));
    }
    if (rewindCount > 0) {
        if (long(rewindStates.size()) != rewindCount) fail("the run ended before the frames to rewind");
        std::fprintf(out, "rewind\n");
        for (long i = rewindCount; i-- > 0;) {
            if (!fe.restore(rewindStates[i]))
                fail("the core refused its own state of frame " + std::to_string(rewindFrom + i));
            const long next = rewindFrom + i + 1;
            const FrameInput in = inputOf(next);
            fe.frame(in);
            std::fprintf(out, "%ld %016llx\n", next, static_cast<unsigned long long>(shown.hash()));
        }
    }
    if (std::fclose(out) != 0) fail(std::string("cannot write ") + argv[3]);
    return 0;
}
