// The window's picture in software, against its definition computed the
// slow way, pixel by pixel: where the picture goes, how every window pixel
// mixes the screen's, and that a few changed rows redraw only the window rows
// that show them and leave the same picture as a whole redraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/common/scaler.h"
#include "services/screen.h"

namespace {

// ---- the layout ----------------------------------------------------------

struct LayoutCase {
    int windowWidth, windowHeight;
    Proportion proportion;
    ScaleMode mode;
    PixelRect picture;
    int sx, sy;
};

// Worked by hand. Smooth: the picture rounded to the nearest pixel, the
// enlargement the least whole numbers reaching it. Integer: a monitor pixel
// is 1.37 times as tall as wide, so 2 x 3 (1.5) beats 3 x 3 (1.0) where both fit.
const LayoutCase kLayouts[] = {
    {1280, 960, kMonitorProportion, ScaleMode::smooth, {0, 0, 1280, 960}, 2, 3},
    {1920, 1200, kMonitorProportion, ScaleMode::smooth, {160, 0, 1600, 1200}, 3, 4},
    {1001, 777, kMonitorProportion, ScaleMode::smooth, {0, 13, 1001, 751}, 2, 3},
    {1920, 600, kMonitorProportion, ScaleMode::smooth, {560, 0, 800, 600}, 2, 2},
    {500, 1200, kMonitorProportion, ScaleMode::smooth, {0, 412, 500, 375}, 1, 2},
    {320, 240, kMonitorProportion, ScaleMode::smooth, {0, 0, 320, 240}, 1, 1},
    {3840, 2160, kMonitorProportion, ScaleMode::smooth, {480, 0, 2880, 2160}, 5, 7},
    {1920, 1200, kSquarePixels, ScaleMode::smooth, {0, 75, 1920, 1050}, 3, 3},
    {1, 1, kMonitorProportion, ScaleMode::smooth, {0, 0, 1, 1}, 1, 1},
    {1280, 960, kMonitorProportion, ScaleMode::integer, {0, 130, 1280, 700}, 2, 2},
    {1920, 1200, kMonitorProportion, ScaleMode::integer, {320, 75, 1280, 1050}, 2, 3},
    {3840, 2160, kMonitorProportion, ScaleMode::integer, {640, 30, 2560, 2100}, 4, 6},
    // Too narrow for 2 across, and 1 x 1 is nearer the shape than 1 x 2.
    {1001, 777, kMonitorProportion, ScaleMode::integer, {180, 213, 640, 350}, 1, 1},
    {1920, 600, kMonitorProportion, ScaleMode::integer, {640, 125, 640, 350}, 1, 1},
    {1920, 1200, kSquarePixels, ScaleMode::integer, {0, 75, 1920, 1050}, 3, 3},
    {3840, 2160, kSquarePixels, ScaleMode::integer, {0, 30, 3840, 2100}, 6, 6},
    // Smaller than the screen: smooth, as nothing whole fits.
    {500, 1200, kMonitorProportion, ScaleMode::integer, {0, 412, 500, 375}, 1, 2},
    {320, 240, kMonitorProportion, ScaleMode::integer, {0, 0, 320, 240}, 1, 1},
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, PictureAndEnlargementForTheWindow) {
    const LayoutCase& c = GetParam();
    const PictureLayout l = layOutPicture(c.windowWidth, c.windowHeight, c.proportion, c.mode);
    EXPECT_EQ(l.picture, c.picture) << l.picture.x << "," << l.picture.y << " " << l.picture.w << "x" << l.picture.h;
    EXPECT_EQ(l.scaleX, c.sx);
    EXPECT_EQ(l.scaleY, c.sy);
}

std::string windowName(int w, int h, Proportion p, ScaleMode mode) {
    return std::to_string(w) + "x" + std::to_string(h) + (p.height == kScreenHeight ? "square" : "monitor") +
           (mode == ScaleMode::integer ? "Integer" : "Smooth");
}

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << windowName(c.windowWidth, c.windowHeight, c.proportion, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutTest, ::testing::ValuesIn(kLayouts), [](const auto& info) {
    const LayoutCase& c = info.param;
    return windowName(c.windowWidth, c.windowHeight, c.proportion, c.mode);
});

TEST(LayoutRefusal, AWindowOrProportionWithoutPixelsIsRefused) {
    EXPECT_THROW(layOutPicture(0, 480, kMonitorProportion, ScaleMode::smooth), std::invalid_argument);
    EXPECT_THROW(layOutPicture(640, -1, kMonitorProportion, ScaleMode::integer), std::invalid_argument);
    EXPECT_THROW(layOutPicture(640, 480, Proportion{0, 480}, ScaleMode::smooth), std::invalid_argument);
}

// ---- the definition, one window pixel at a time ------------------------

// Four channels that differ, and a top byte that is not all ones, so that a
// mix leaking from one channel into the next shows.
uint32_t entry(int i) {
    if (i == 0) return 0xFF000000u;  // black, opaque
    const auto byte = [](int v) { return static_cast<uint32_t>(v & 255); };
    return byte(i * 17) | byte(255 - i * 15) << 8 | byte(i * 53 + 7) << 16 | byte(0x80 + i * 7) << 24;
}

struct Palette {
    uint32_t colour[16];
    Palette() {
        for (int i = 0; i < 16; ++i) colour[i] = entry(i);
    }
};

// Where output position `at` of `shown` samples an enlargement of `enlarged`
// positions: u to the nearest 1/256, halves up, clamped to the edges.
struct Sample {
    int first, second, weight;  // enlargement positions; weight of the second in 256ths
};
Sample sampleAt(int at, int shown, int enlarged) {
    // u = (at + 1/2) enlarged / shown - 1/2; 256 u rounded = floor((2 at + 1) 256 enlarged / (2 shown) - 128 + 1/2).
    const int64_t scaled = (int64_t(2 * at + 1) * 256 * enlarged - 255 * int64_t(shown)) / (2 * int64_t(shown));
    const int64_t u256 = std::clamp<int64_t>(scaled, 0, int64_t(enlarged - 1) * 256);
    const int first = static_cast<int>(u256 / 256);
    return {first, std::min(first + 1, enlarged - 1), static_cast<int>(u256 % 256)};
}

uint32_t mixBytes(uint32_t a, uint32_t b, int q) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = a >> shift & 255, cb = b >> shift & 255;
        out |= ((ca * (256 - q) + cb * q + 128) >> 8) << shift;
    }
    return out;
}

// What the definition puts at window pixel (x, y).
uint32_t expectedPixel(const SoftwareScreen& screen, const Palette& pal, const PictureLayout& l, int x, int y) {
    const PixelRect& p = l.picture;
    if (x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) return pal.colour[0];
    const Sample across = sampleAt(x - p.x, p.w, kScreenWidth * l.scaleX);
    const Sample down = sampleAt(y - p.y, p.h, kScreenHeight * l.scaleY);
    const auto at = [&](int enlargedRow, int enlargedColumn) {
        return pal.colour[screen.pixel[enlargedRow / l.scaleY][enlargedColumn / l.scaleX]];
    };
    const auto row = [&](int r) { return mixBytes(at(r, across.first), at(r, across.second), across.weight); };
    return mixBytes(row(down.first), row(down.second), down.weight);
}

// The screen rows window row y mixes, by the definition.
std::pair<int, int> screenRowsOf(const PictureLayout& l, int y) {
    const Sample down = sampleAt(y - l.picture.y, l.picture.h, kScreenHeight * l.scaleY);
    return {down.first / l.scaleY, (down.weight ? down.second : down.first) / l.scaleY};
}

// Every colour next to every other, in no pattern the scaler could lean on.
void scatterColours(SoftwareScreen& screen, uint32_t seed) {
    for (auto& row : screen.pixel)
        for (uint8_t& p : row) {
            seed = seed * 1664525u + 1013904223u;
            p = static_cast<uint8_t>(seed >> 28);
        }
}

// ---- scaling windows -----------------------------------------------------

struct WindowCase {
    int width, height;
    Proportion proportion;
    ScaleMode mode;
};

const WindowCase kWindows[] = {
    {1280, 960, kMonitorProportion, ScaleMode::smooth},   // the default window
    {1001, 777, kMonitorProportion, ScaleMode::smooth},   // odd sizes
    {1920, 600, kMonitorProportion, ScaleMode::smooth},   // borders at the sides
    {500, 1200, kMonitorProportion, ScaleMode::smooth},   // borders above and below
    {320, 240, kMonitorProportion, ScaleMode::smooth},    // smaller than the screen: rows mix
    {3840, 2160, kMonitorProportion, ScaleMode::smooth},  // 4K
    {1920, 1200, kSquarePixels, ScaleMode::smooth},      {1920, 1200, kMonitorProportion, ScaleMode::integer},
    {1001, 777, kMonitorProportion, ScaleMode::integer}, {3840, 2160, kSquarePixels, ScaleMode::integer},
};

// A window with padded rows, as a window surface's may be.
struct WindowPixels {
    int width, height, pitchPixels;
    std::vector<uint32_t> pixels;
    WindowPixels(int w, int h, uint32_t fill) : width(w), height(h), pitchPixels(w + 5) {
        pixels.assign(static_cast<size_t>(pitchPixels) * h, fill);
    }
    uint32_t* data() { return pixels.data(); }
    int pitchBytes() const { return pitchPixels * 4; }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * pitchPixels + x]; }
};

constexpr uint32_t kUntouched = 0x5A5A5A5A;

class ScalerTest : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        const WindowCase& c = GetParam();
        scaler = std::make_unique<Scaler>(c.width, c.height, c.proportion, c.mode);
        scatterColours(*screen, 12345);
    }
    WindowPixels drawn() {
        WindowPixels w(GetParam().width, GetParam().height, kUntouched);
        scaler->redraw(*screen, palette.colour, w.data(), w.pitchBytes());
        return w;
    }
    // The window rows whose pixels the definition is checked at: all of them,
    // but every fifth in the largest windows, which keeps the test quick under
    // the sanitizers (the rows left out are computed by the same code).
    bool checked(int y) const { return GetParam().width * GetParam().height < 4000000 || y % 5 == 0; }

    std::unique_ptr<SoftwareScreen> screen = std::make_unique<SoftwareScreen>();
    std::unique_ptr<Scaler> scaler;
    Palette palette;
};

TEST_P(ScalerTest, EveryWindowPixelIsWhatTheDefinitionSays) {
    const WindowPixels w = drawn();
    const PictureLayout& l = scaler->layout();
    int wrong = 0;
    for (int y = 0; y < w.height; ++y) {
        if (!checked(y)) continue;
        for (int x = 0; x < w.width; ++x) {
            const uint32_t want = expectedPixel(*screen, palette, l, x, y);
            if (w.at(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "window pixel " << x << "," << y << ": " << std::hex << w.at(x, y) << ", want "
                              << want;
        }
        for (int x = w.width; x < w.pitchPixels; ++x) wrong += w.at(x, y) != kUntouched;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(ScalerTest, ASolidScreenIsSolidInsideAndBlackAround) {
    for (auto& row : screen->pixel) std::fill(std::begin(row), std::end(row), uint8_t{13});
    const WindowPixels w = drawn();
    const PixelRect& p = scaler->layout().picture;
    int wrong = 0;
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) {
            const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
            wrong += w.at(x, y) != palette.colour[inside ? 13 : 0];
        }
    EXPECT_EQ(wrong, 0);
}

// A few rows changed here and there: the top and bottom rows, a band in the
// middle, a single row. Each update is checked against a whole redraw, and
// once more on a window that held nothing, to see all it writes.
TEST_P(ScalerTest, ChangedRowsGiveTheSamePictureAsARedrawAndTouchNothingElse) {
    const WindowCase& c = GetParam();
    WindowPixels updated = drawn();
    const PictureLayout& l = scaler->layout();
    const std::pair<int, int> changes[] = {{0, 0}, {170, 173}, {349, 349}, {41, 41}};
    uint32_t seed = 1;
    for (const auto& [first, last] : changes) {
        SCOPED_TRACE("rows " + std::to_string(first) + " to " + std::to_string(last));
        for (int row = first; row <= last; ++row)
            for (uint8_t& p : screen->pixel[row]) p = static_cast<uint8_t>((p + ++seed) & 15);
        WindowPixels alone(c.width, c.height, kUntouched), whole(c.width, c.height, kUntouched);
        const PixelRect r = scaler->update(*screen, palette.colour, first, last, alone.data(), alone.pitchBytes());
        EXPECT_EQ(scaler->update(*screen, palette.colour, first, last, updated.data(), updated.pitchBytes()), r);
        Scaler(c.width, c.height, c.proportion, c.mode)
            .redraw(*screen, palette.colour, whole.data(), whole.pitchBytes());

        // Across the picture, down over exactly the window rows that mix a changed row.
        int top = -1, bottom = -1;
        for (int y = l.picture.y; y < l.picture.y + l.picture.h; ++y) {
            const auto [a, b] = screenRowsOf(l, y);
            if ((a >= first && a <= last) || (b >= first && b <= last)) {
                if (top < 0) top = y;
                bottom = y;
            }
        }
        ASSERT_GE(top, 0);
        EXPECT_EQ(r, (PixelRect{l.picture.x, top, l.picture.w, bottom - top + 1}));

        // What the update alone should have left: the redraw inside the rectangle, nothing else.
        WindowPixels written(c.width, c.height, kUntouched);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) written.pixels[size_t(y) * written.pitchPixels + x] = whole.at(x, y);
        EXPECT_TRUE(updated.pixels == whole.pixels);
        EXPECT_TRUE(alone.pixels == written.pixels);
    }
}

// Changed rectangles, as the window host sends them: a figure's box, a lamp,
// the screen's corners. Each is checked as the rows above are, across only
// the picture columns that mix a changed column.
TEST_P(ScalerTest, AChangedRectangleRedrawsOnlyTheWindowPixelsThatShowIt) {
    const WindowCase& c = GetParam();
    WindowPixels updated = drawn();
    const PictureLayout& l = scaler->layout();
    const PixelRect changes[] = {{131, 87, 9, 20}, {0, 0, 1, 1}, {639, 349, 1, 1}, {300, 10, 40, 330}};
    uint32_t seed = 7;
    for (const PixelRect& ch : changes) {
        SCOPED_TRACE("rectangle " + std::to_string(ch.x) + "," + std::to_string(ch.y));
        for (int y = ch.y; y < ch.y + ch.h; ++y)
            for (int x = ch.x; x < ch.x + ch.w; ++x)
                screen->pixel[y][x] = static_cast<uint8_t>((screen->pixel[y][x] + ++seed) & 15);
        WindowPixels alone(c.width, c.height, kUntouched), whole(c.width, c.height, kUntouched);
        const PixelRect r = scaler->update(*screen, palette.colour, ch, alone.data(), alone.pitchBytes());
        EXPECT_EQ(scaler->update(*screen, palette.colour, ch, updated.data(), updated.pitchBytes()), r);
        Scaler(c.width, c.height, c.proportion, c.mode)
            .redraw(*screen, palette.colour, whole.data(), whole.pitchBytes());

        EXPECT_TRUE(updated.pixels == whole.pixels);
        // Every window pixel that mixes a changed screen pixel is inside the
        // rectangle returned, and the update wrote nothing outside it.
        for (int y = l.picture.y; y < l.picture.y + l.picture.h; ++y) {
            const auto [a, b] = screenRowsOf(l, y);
            const bool rowChanged = (a >= ch.y && a < ch.y + ch.h) || (b >= ch.y && b < ch.y + ch.h);
            for (int x = l.picture.x; x < l.picture.x + l.picture.w; ++x) {
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                if (!inside) {
                    ASSERT_EQ(alone.at(x, y), kUntouched) << x << "," << y;
                    continue;
                }
                ASSERT_EQ(alone.at(x, y), whole.at(x, y)) << x << "," << y;
            }
            if (rowChanged) {
                EXPECT_GE(y, r.y);
                EXPECT_LT(y, r.y + r.h);
            }
        }
    }
}

void PrintTo(const WindowCase& c, std::ostream* out) { *out << windowName(c.width, c.height, c.proportion, c.mode); }

// The picture in the sixteen colours (an animated GIF's) takes, of the
// screen pixels a window pixel mixes across and down, the one that weighs
// more by the definition, the first where they weigh the same.
TEST_P(ScalerTest, TheSixteenColourPictureTakesTheHeavierPixelOfEachMix) {
    const WindowCase& c = GetParam();
    const PictureLayout& l = scaler->layout();
    const auto want = [&](int x, int y) -> int {
        const PixelRect& p = l.picture;
        if (x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) return 0;
        const Sample across = sampleAt(x - p.x, p.w, kScreenWidth * l.scaleX);
        const Sample down = sampleAt(y - p.y, p.h, kScreenHeight * l.scaleY);
        const int column = (across.weight > 128 ? across.second : across.first) / l.scaleX;
        const int row = (down.weight > 128 ? down.second : down.first) / l.scaleY;
        return screen->pixel[row][column];
    };
    const int pitch = c.width + 3;
    std::vector<uint8_t> picked(static_cast<size_t>(pitch) * c.height, 99);
    EXPECT_EQ(scaler->pickColours(*screen, 0, kScreenHeight - 1, picked.data(), pitch),
              (PixelRect{0, 0, c.width, c.height}));
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
        if (!checked(y)) continue;
        for (int x = 0; x < c.width; ++x) {
            const int got = picked[static_cast<size_t>(y) * pitch + x];
            if (got != want(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "window pixel " << x << "," << y << ": " << got << ", want " << want(x, y);
        }
        for (int x = c.width; x < pitch; ++x) wrong += picked[static_cast<size_t>(y) * pitch + x] != 99;
    }
    EXPECT_EQ(wrong, 0);

    // Rows that changed: only the window rows that take one of them are
    // written, and they come out as a whole new picture would.
    for (int row = 170; row <= 173; ++row)
        for (uint8_t& p : screen->pixel[row]) p = static_cast<uint8_t>((p + 5) & 15);
    std::vector<uint8_t> whole(picked.size(), 99), alone(picked.size(), 99);
    scaler->pickColours(*screen, 0, kScreenHeight - 1, whole.data(), pitch);
    const PixelRect r = scaler->pickColours(*screen, 170, 173, alone.data(), pitch);
    EXPECT_EQ(scaler->pickColours(*screen, 170, 173, picked.data(), pitch), r);
    EXPECT_EQ(picked, whole);
    for (int y = 0; y < c.height; ++y) {
        const bool inRect = y >= r.y && y < r.y + r.h;
        EXPECT_EQ(alone[static_cast<size_t>(y) * pitch] != 99, inRect) << "window row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScalerTest, ::testing::ValuesIn(kWindows), [](const auto& info) {
    const WindowCase& c = info.param;
    return windowName(c.width, c.height, c.proportion, c.mode);
});

// ---- integer mode --------------------------------------------------------

TEST(IntegerScale, EveryScreenPixelIsASolidBlock) {
    const auto screen = std::make_unique<SoftwareScreen>();
    scatterColours(*screen, 99);
    const Palette palette;
    Scaler scaler(1920, 1200, kMonitorProportion, ScaleMode::integer);
    WindowPixels w(1920, 1200, kUntouched);
    scaler.redraw(*screen, palette.colour, w.data(), w.pitchBytes());
    const PictureLayout& l = scaler.layout();
    ASSERT_EQ(l.scaleX, 2);
    ASSERT_EQ(l.scaleY, 3);
    int wrong = 0;
    for (int y = 0; y < l.picture.h; ++y)
        for (int x = 0; x < l.picture.w; ++x)
            wrong += w.at(l.picture.x + x, l.picture.y + y) != palette.colour[screen->pixel[y / 3][x / 2]];
    EXPECT_EQ(wrong, 0);
}

// ---- what the host can count on -----------------------------------------

class ScalerUse : public ::testing::Test {
protected:
    std::unique_ptr<SoftwareScreen> screen = std::make_unique<SoftwareScreen>();
    Palette palette;
    Scaler scaler{800, 600, kMonitorProportion, ScaleMode::smooth};
    WindowPixels window{800, 600, kUntouched};
};

TEST_F(ScalerUse, AnUpdateBeforeAnyRedrawRedrawsTheWholeWindow) {
    const PixelRect r = scaler.update(*screen, palette.colour, 10, 12, window.data(), window.pitchBytes());
    EXPECT_EQ(r, (PixelRect{0, 0, 800, 600}));
    EXPECT_EQ(window.at(0, 0), palette.colour[0]);
    EXPECT_EQ(window.at(799, 599), palette.colour[0]);
}

TEST_F(ScalerUse, ANewPaletteRedrawsTheWholeWindowInIt) {
    scaler.redraw(*screen, palette.colour, window.data(), window.pitchBytes());
    uint32_t other[16];
    for (int i = 0; i < 16; ++i) other[i] = palette.colour[15 - i];
    const PixelRect r = scaler.update(*screen, other, 10, 12, window.data(), window.pitchBytes());
    EXPECT_EQ(r, (PixelRect{0, 0, 800, 600}));
    EXPECT_EQ(window.at(400, 300), other[0]);  // the screen is all colour 0
}

TEST_F(ScalerUse, RowsOutsideTheScreenAndNarrowRowsAreRefused) {
    scaler.redraw(*screen, palette.colour, window.data(), window.pitchBytes());
    const std::pair<int, int> bad[] = {{-1, 3}, {5, kScreenHeight}, {9, 8}};
    for (const auto& [first, last] : bad)
        EXPECT_THROW(scaler.update(*screen, palette.colour, first, last, window.data(), window.pitchBytes()),
                     std::invalid_argument)
            << first << ".." << last;
    WindowPixels untouched(800, 600, kUntouched);
    EXPECT_THROW(scaler.redraw(*screen, palette.colour, untouched.data(), 799 * 4), std::invalid_argument);
    EXPECT_EQ(untouched.pixels, std::vector<uint32_t>(untouched.pixels.size(), kUntouched));  // nothing half drawn
}

}  // namespace
