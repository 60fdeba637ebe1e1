// A save state carried from one build of the core to another: the same
// frames follow it in both. Run by the Windows build's tests with the Linux
// core and, under Wine, the Windows core.
//   state_exchange CORE save STATE PICTURES     plays the first stretch, saves
//                                               the state, plays the second
//   state_exchange CORE restore STATE PICTURES  restores the state, plays the
//                                               second stretch
// PICTURES gets one line a frame of the second stretch: the picture's digest.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "libretro/front_end.h"

namespace {

constexpr uint32_t kPressB = 1u << RETRO_DEVICE_ID_JOYPAD_B;
constexpr uint32_t kLeft = 1u << RETRO_DEVICE_ID_JOYPAD_LEFT, kRight = 1u << RETRO_DEVICE_ID_JOYPAD_RIGHT;

// Past the title and the instructions into the game, then walking.
uint32_t firstStretch(int frame) { return frame < 600 ? (frame % 40 < 2 ? kPressB : 0) : kLeft; }
uint32_t secondStretch(int frame) { return frame % 90 < 45 ? kRight : kLeft; }
constexpr int kFirstFrames = 720, kSecondFrames = 300;

uint64_t digest(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (const uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (std::string(argv[2]) != "save" && std::string(argv[2]) != "restore")) {
        std::fprintf(stderr, "usage: %s CORE save|restore STATE PICTURES\n", argv[0]);
        return 2;
    }
    const bool saving = std::string(argv[2]) == "save";
    FrontEnd frontEnd(argv[1]);
    if (!frontEnd.load()) {
        std::fprintf(stderr, "%s: the core did not start\n", argv[0]);
        return 1;
    }
    if (saving) {
        for (int f = 0; f < kFirstFrames; ++f) frontEnd.frame(firstStretch(f));
        const std::vector<uint8_t> state = frontEnd.save();
        std::ofstream(argv[3], std::ios::binary).write(reinterpret_cast<const char*>(state.data()), long(state.size()));
    } else {
        std::ifstream in(argv[3], std::ios::binary);
        const std::vector<uint8_t> state{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!frontEnd.restore(state)) {
            std::fprintf(stderr, "%s: %s: the state was refused\n", argv[0], argv[3]);
            return 1;
        }
    }
    std::ofstream pictures(argv[4], std::ios::binary);
    for (int f = 0; f < kSecondFrames; ++f) {
        frontEnd.frame(secondStretch(f));
        pictures << std::hex << digest(frontEnd.picture()) << '\n';
    }
    return pictures.good() ? 0 : 1;
}
