// The window's picture on the CPU side: every screen pixel becomes its
// palette entry, in place, and nothing beyond the rows asked for is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/common/palette_rows.h"
#include "services/screen.h"

namespace {

constexpr uint32_t kUntouched = 0xDEADBEEF;
// Padded rows, as a texture's often are.
constexpr int kPitchPixels = kScreenWidth + 3;

uint32_t entry(int i) { return 0x80000000u | static_cast<uint32_t>(i) * 0x00102030u | static_cast<uint32_t>(i); }

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every colour next to every other, so that both halves of a pair show.
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                softwareScreen().pixel[y][x] = static_cast<uint8_t>((x + x / 16 + 3 * y) & 15);
        for (int i = 0; i < 16; ++i) palette[i] = entry(i);
    }
    uint32_t palette[16];
};

TEST_F(ConvertTest, EveryPixelBecomesItsPaletteEntryAndThePaddingIsLeftAlone) {
    std::vector<uint32_t> out(static_cast<size_t>(kPitchPixels) * kScreenHeight, kUntouched);
    convertScreen(softwareScreen(), palette, out.data(), kPitchPixels * 4);
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x)
            wrong += out[static_cast<size_t>(y) * kPitchPixels + x] != entry(pixelAt(x, y));
        for (int x = kScreenWidth; x < kPitchPixels; ++x)
            wrong += out[static_cast<size_t>(y) * kPitchPixels + x] != kUntouched;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ConvertTest, ARangeOfRowsGoesToTheStartOfTheDestination) {
    std::vector<uint32_t> out(static_cast<size_t>(kPitchPixels) * 4, kUntouched);
    convertRows(softwareScreen(), 200, 3, palette, out.data(), kPitchPixels * 4);
    for (int i = 0; i < 3; ++i)
        for (int x = 0; x < kScreenWidth; ++x)
            ASSERT_EQ(out[static_cast<size_t>(i) * kPitchPixels + x], entry(pixelAt(x, 200 + i)))
                << x << "," << 200 + i;
    for (int x = 0; x < kPitchPixels; ++x) EXPECT_EQ(out[static_cast<size_t>(3) * kPitchPixels + x], kUntouched);
}

}  // namespace
