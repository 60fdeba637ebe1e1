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
        int left = 0, right = kRowBytes - 1;
        while (left <= right && now[left] == shown[left]) ++left;
        if (left > right) continue;
        while (now[right] == shown[right]) --right;
        std::memcpy(shown + left, now + left, size_t(right - left + 1));
        if (!spans.empty() && y - spans.back().last <= kRowGap) {
            RowSpan& s = spans.back();
            s.last = y;
            s.left = std::min(s.left, left);
            s.right = std::max(s.right, right);
        } else {
            spans.push_back({y, y, left, right});
        }
    }
    return spans;
}
