// The Windows icon file of the game's icons: an .ico holding each PNG as it
// is (Windows takes PNG images inside an icon), in the order given.
//   png_to_ico OUT.ico ICON.png...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "converter.h"

namespace {

void put16(std::string& out, unsigned v) { out += char(v & 0xFF), out += char(v >> 8 & 0xFF); }
void put32(std::string& out, uint32_t v) { put16(out, v & 0xFFFF), put16(out, v >> 16); }

uint32_t big32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.ico ICON.png...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> pngs;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
            std::fprintf(stderr, "%s: %s: not a PNG file\n", argv[0], argv[i]);
            return 1;
        }
        pngs.push_back(std::move(bytes));
    }
    std::string ico;
    put16(ico, 0), put16(ico, 1), put16(ico, unsigned(pngs.size()));  // an icon, so many images
    uint32_t offset = uint32_t(6 + 16 * pngs.size());
    for (const std::string& png : pngs) {
        const uint32_t width = big32(png, 16), height = big32(png, 20);
        ico += char(width >= 256 ? 0 : width), ico += char(height >= 256 ? 0 : height);  // 0 stands for 256
        ico += char(0), ico += char(0);                                                  // no palette
        put16(ico, 1), put16(ico, 32);                                                   // planes, bits
        put32(ico, uint32_t(png.size())), put32(ico, offset);
        offset += uint32_t(png.size());
    }
    for (const std::string& png : pngs) ico += png;
    try {
        writeAtomically(argv[1], ico);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
