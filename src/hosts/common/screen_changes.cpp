/*
 * Finds which stretches of the screen differ from the last picture by comparing the rows marked as
 * painted with a kept copy. A call clears those marks and brings the copy up to date, so a change
 * is handed out once.
 */
#include "hosts/common/screen_changes.h"

#include <algorithm>
#include <cstring>

std::vector<RowSpan> ScreenChanges::take(SoftwareScreen& screen) {
    constexpr int kRowBytes = kScreenWidth;
    std::vector<RowSpan> spans;
    if (shownPixels_.empty()) shownPixels_.resize(size_t(kRowBytes) * kScreenHeight);
    shownChanges_ = screen.changes;
    for (int y = 0; y < kScreenHeight; ++y) {
        if (!screen.rowWritten[y]) continue;
        screen.rowWritten[y] = false;
        uint8_t* shown = &shownPixels_[size_t(y) * kRowBytes];
        const uint8_t* now = screen.pixel[y];
        // Most rows painted over come out as they were (the title's glow
        // repaints its cells): the library's compare, many bytes a step.
        if (std::memcmp(now, shown, kRowBytes) == 0) continue;
        int left = 0, right = kRowBytes - 1;
        while (left <= right && now[left] == shown[left]) ++left;
        // Column left differs from here on, so the scan from the right stops there at the latest.
        if (left > right) continue;
        while (now[right] == shown[right]) --right;
        std::memcpy(shown + left, now + left, size_t(right - left + 1));
        if (!spans.empty() && y - spans.back().last <= kRowGap) {
            RowSpan& s = spans.back();
            const int l = std::min(s.left, left), r = std::max(s.right, right);
            const long apart = long(s.right - s.left + 1) * (s.last - s.first + 1) + (right - left + 1);
            // Columns 0 .. 9 of row 5 and 630 .. 639 of row 7 need 640 x 3 = 1920 pixels as one
            // rectangle, over 20 + 1280, so they stay apart.
            if (long(r - l + 1) * (y - s.first + 1) <= apart + kMergeSlack) {
                s.last = y;
                s.left = l;
                s.right = r;
                continue;
            }
        }
        spans.push_back({y, y, left, right});
    }
    return spans;
}
