// What changed on the screen since the last picture a host showed: the
// rows painted since, and of those only the stretch that differs from the
// picture. Showing costs in proportion to what changed, and nothing while
// nothing did.
// Called by the window host, the page's host, the video host and the libretro
// core's host.
#pragma once

#include <cstdint>
#include <vector>

#include "services/screen.h"

// Screen rows first .. last and columns left .. right, inclusive.
struct RowSpan {
    int first, last;
    int left = 0, right = kScreenWidth - 1;
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

class ScreenChanges {
public:
    // Changed rows with fewer unchanged rows than this between them come as
    // one span, if the span's rectangle grows by no more than kMergeSlack
    // pixels beyond what the two cover apart: a stretch that changes in one
    // place and then in another, far across (the title's glow moving
    // along its letters), is two rectangles, not one around both.
    static constexpr int kRowGap = 8;
    static constexpr long kMergeSlack = 2 * kScreenWidth;

    // Whether anything was painted since the last take.
    bool pending(const SoftwareScreen& screen) const { return screen.changes != shownChanges_; }
    // The spans that differ from the last picture, which becomes the screen
    // as it is now; clears the screen's marks of painted rows.
    std::vector<RowSpan> take(SoftwareScreen& screen);

private:
    uint64_t shownChanges_ = 0;         // screen.changes at the last take
    std::vector<uint8_t> shownPixels_;  // the colour indices of the last picture, row after row
};
