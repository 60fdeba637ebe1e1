// The PAUSED mark goes over the picture the display gets, never into the
// game's screen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "hosts/common/paused_mark.h"

namespace {

TEST(PausedMark, LiesInItsSmallBoxOverACopyAndLeavesTheScreenAsItWas) {
    auto screen = std::make_unique<SoftwareScreen>();
    // Neighbouring pixels differ in colour, so a copy shifted by one pixel would not match.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) screen->pixel[y][x] = uint8_t((x + y) % 16);
    // Taken before the drawing, to have something to compare the source screen with afterwards.
    auto untouched = std::make_unique<SoftwareScreen>(*screen);
    auto shown = std::make_unique<SoftwareScreen>();
    drawPausedMark(*screen, *shown);
    EXPECT_EQ(std::memcmp(screen->pixel, untouched->pixel, sizeof screen->pixel), 0);

    const MarkBox& b = kPausedMarkBox;
    EXPECT_LE(b.width * b.height, kScreenWidth * kScreenHeight / 50) << "a small mark";
    int letters = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // The right and bottom bounds are exclusive: left + width is the first column outside
            // the box.
            const bool inside = x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height;
            if (!inside) {
                ASSERT_EQ(shown->pixel[y][x], screen->pixel[y][x]) << x << "," << y;
                continue;
            }
            // The border is one pixel wide and must be white all round. It is kept out of the
            // letter count, which its white pixels would otherwise inflate.
            const bool edge = x == b.left || y == b.top || x == b.left + b.width - 1 || y == b.top + b.height - 1;
            if (edge)
                EXPECT_EQ(shown->pixel[y][x], Colour::white);
            else
                letters += shown->pixel[y][x] == Colour::white;
        }
    // This asks for ten white pixels per letter on average, not for particular shapes.
    EXPECT_GE(letters, 6 * 10) << "six letters in white";
}

}  // namespace
