// What a host is told changed since its last picture: rows painted over with
// what they held are no change, and changes far apart are rectangles apart.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "hosts/common/screen_changes.h"
#include "services/screen.h"

// GoogleTest's words for a span, beside the type it prints.
void PrintTo(const RowSpan& s, std::ostream* out) {
    *out << "rows " << s.first << "-" << s.last << " columns " << s.left << "-" << s.right;
}

namespace {

// Columns x to x + w - 1 and rows y to y + h - 1 in one colour.
struct Paint {
    int x, y, w, h;
    uint8_t colour;
};

// Flags each touched row as written even when the colour equals what was there, and counts one
// change per call, so a repaint with the same colour still looks like work until the pixels are
// compared.
void paint(SoftwareScreen& screen, const Paint& p) {
    for (int y = p.y; y < p.y + p.h; ++y) {
        for (int x = p.x; x < p.x + p.w; ++x) screen.pixel[y][x] = p.colour;
        screen.rowWritten[y] = true;
    }
    ++screen.changes;
}

// Spans hold first row, last row, left and right column, ends included: a 20 by 15 block at 100,50
// gives {50, 64, 100, 119}. Five untouched rows (65 to 69) between blocks that overlap across join
// them into one span; nine (65 to 73) keep them apart, as does distance across.
TEST(ScreenChanges, TellsTheRectanglesThatDifferFromTheLastPicture) {
    const struct {
        const char* what;
        std::vector<Paint> painted;
        std::vector<RowSpan> spans;
    } cases[] = {
        {"nothing", {}, {}},
        {"painted over with what it held", {{0, 0, kScreenWidth, kScreenHeight, 0}}, {}},
        {"one pixel", {{10, 20, 1, 1, 4}}, {{20, 20, 10, 10}}},
        {"a block", {{100, 50, 20, 15, 3}}, {{50, 64, 100, 119}}},
        {"two blocks a few rows apart, one above the other",
         {{100, 50, 20, 15, 3}, {104, 70, 10, 5, 3}},
         {{50, 74, 100, 119}}},
        {"two blocks a few rows apart, far across",
         {{20, 50, 20, 15, 3}, {500, 70, 20, 15, 3}},
         {{50, 64, 20, 39}, {70, 84, 500, 519}}},
        {"two blocks further apart than the gap",
         {{100, 50, 20, 15, 3}, {100, 74, 20, 5, 3}},
         {{50, 64, 100, 119}, {74, 78, 100, 119}}},
        {"a change among the same colour repainted",
         {{0, 100, kScreenWidth, 30, 0}, {300, 110, 2, 2, 14}},
         {{110, 111, 300, 301}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = std::make_unique<SoftwareScreen>();
        ScreenChanges changes;
        changes.take(*screen);  // the black screen shown
        for (const Paint& p : c.painted) paint(*screen, p);
        // Pending is true after any painting, even one that altered no pixel; take then compares
        // and returns no span for it.
        EXPECT_EQ(changes.pending(*screen), !c.painted.empty());
        EXPECT_EQ(changes.take(*screen), c.spans);
        EXPECT_FALSE(changes.pending(*screen));
        EXPECT_EQ(changes.take(*screen), std::vector<RowSpan>{}) << "shown once, no change is left";
    }
}

}  // namespace
