// The program's icon, drawn by the game itself: the player cheering beside a
// gem, on the black of the game's screen, in the monitor's 4:3 shape. Writes
// OUT/hicolor/NxN/apps/kelvora.png for the desktop's sizes, OUT/web/kelvora-N.png
// for the page's manifest (with kelvora-maskable-N.png, the same drawing
// inside the circle a launcher may cut it to, kelvora-apple-touch.png for
// iOS's home screen, and the building as screenshots for an app store's
// page), and OUT/window_icon.cpp, the 64 x 64 picture the window shows.
//   make_icons OUT
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/common/palette_rows.h"
#include "hosts/headless/headless_host.h"
#include "hosts/sdl/window_icon.h"
#include "scene/building.h"
#include "scene/figures.h"
#include "services/graphics.h"
#include "services/platform.h"
#include "services/screen.h"
#include "state/game_state.h"

namespace {

// The part of the screen the icon shows: 32 columns by 24 rows, nearly
// square at the monitor's proportion (32 x 32.9).
constexpr int kColumns = 32, kRows = 24;
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int kWebSizes[] = {192, 512};  // what browsers ask of an installable page
constexpr int kAppleTouchSize = 180;
// A maskable icon's drawing stays inside the middle 80% circle; this keeps
// its square of lit pixels within it, with room over.
constexpr int kMaskableInsetPercent = 20;

using Icon = std::vector<uint32_t>;  // 0xAARRGGBB, row after row

void drawScene() {
    static HeadlessHost host;
    startPlatform(host);
    game.playerX = 10;  // the raised hands reach row 1, the feet row 22
    game.playerY = 5;
    drawPlayer(Pose::cheering1, Colour::white);
    setColour(Colour::yellow);
    drawGemAt(24, 15);
}

// Each icon pixel covers a block of screen pixels and takes the colour most of
// its lit ones have, so that lines one pixel wide survive at 16 x 16.
Icon scaled(int size) {
    Icon icon(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int x0 = x * kColumns / size, x1 = std::max(x0 + 1, (x + 1) * kColumns / size);
            const int y0 = y * kRows / size, y1 = std::max(y0 + 1, (y + 1) * kRows / size);
            int count[16] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) ++count[pixelAt(sx, sy)];
            int colour = 0;
            for (int c = 1; c < 16; ++c)
                if (count[c] > count[colour] || (colour == 0 && count[c] > 0)) colour = c;
            icon[size_t(y) * size + x] = egaPaletteIn(kArgb).colour[colour];
        }
    return icon;
}

// The icon drawn smaller in the middle of a black square of `size`.
Icon inset(int size) {
    const int inner = size * (100 - 2 * kMaskableInsetPercent) / 100, at = (size - inner) / 2;
    const Icon small = scaled(inner);
    Icon icon(size_t(size) * size, egaPaletteIn(kArgb).colour[Colour::black]);
    for (int y = 0; y < inner; ++y)
        std::copy_n(small.begin() + ptrdiff_t(y) * inner, inner, icon.begin() + ptrdiff_t(y + at) * size + at);
    return icon;
}

// The building as the game starts, each screen pixel a 2 x 2 block across
// and 2.74 rows down (the monitor's 4:3), in a picture `width` x `height`
// with the screen at its top left corner `left`, `top` and black around.
Icon screenshot(int width, int height, int left, int top) {
    const Palette32 palette = egaPaletteIn(kArgb);
    Icon shot(size_t(width) * height, palette.colour[Colour::black]);
    constexpr int kWide = kScreenWidth * 2, kHigh = kScreenWidth * 2 * 3 / 4;
    for (int y = 0; y < kHigh; ++y)
        for (int x = 0; x < kWide; ++x)
            shot[size_t(y + top) * width + x + left] = palette.colour[pixelAt(x / 2, y * kScreenHeight / kHigh)];
    return shot;
}

bool writePng(const std::filesystem::path& path, const Icon& icon, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(size_t(width) * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = icon[size_t(y) * width + x];
                row[size_t(x) * 4 + 0] = png_byte(p >> 16);
                row[size_t(x) * 4 + 1] = png_byte(p >> 8);
                row[size_t(x) * 4 + 2] = png_byte(p);
                row[size_t(x) * 4 + 3] = png_byte(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

bool writePng(const std::filesystem::path& path, const Icon& icon, int size) {
    return writePng(path, icon, size, size);
}

bool writeWindowIcon(const std::filesystem::path& path, const Icon& icon) {
    std::ofstream out(path);
    out << "// Made by tools/make_icons from the game's own drawing.\n"
           "#include \"hosts/sdl/window_icon.h\"\n\n"
           "const uint32_t kWindowIcon["
        << kWindowIconSize << " * " << kWindowIconSize << "] = {\n";
    for (size_t i = 0; i < icon.size(); ++i) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X,", icon[i]);
        out << hex << ((i + 1) % 8 ? " " : "\n");
    }
    out << "};\n";
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUT\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    drawScene();
    for (const int size : kSizes) {
        const std::filesystem::path dir =
            out / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error || !writePng(dir / "kelvora.png", scaled(size), size)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", (dir / "kelvora.png").c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::create_directories(out / "web", error);
    for (const int size : kWebSizes) {
        const std::filesystem::path file = out / "web" / ("kelvora-" + std::to_string(size) + ".png");
        if (error || !writePng(file, scaled(size), size)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    for (const int size : kWebSizes) {
        const std::filesystem::path file = out / "web" / ("kelvora-maskable-" + std::to_string(size) + ".png");
        if (!writePng(file, inset(size), size)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    if (!writePng(out / "web" / "kelvora-apple-touch.png", scaled(kAppleTouchSize), kAppleTouchSize)) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", (out / "web" / "kelvora-apple-touch.png").c_str());
        return 1;
    }
    if (!writeWindowIcon(out / "window_icon.cpp", scaled(kWindowIconSize))) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", (out / "window_icon.cpp").c_str());
        return 1;
    }
    // The screenshots: the building on a wide screen, and on a phone held
    // upright with the picture at the top.
    clearScreen();
    drawBuilding();
    drawCarsAtStart();
    layGems();
    const struct {
        const char* name;
        int width, height, left, top;
    } shots[] = {{"kelvora-wide.png", 1280, 960, 0, 0}, {"kelvora-narrow.png", 1280, 2276, 0, 160}};
    for (const auto& s : shots)
        if (!writePng(out / "web" / s.name, screenshot(s.width, s.height, s.left, s.top), s.width, s.height)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", (out / "web" / s.name).c_str());
            return 1;
        }
    return 0;
}
