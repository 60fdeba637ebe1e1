/*
 * Fits the screen's picture into a window: a layout gives its place and a whole-number
 * enlargement, and each picture pixel samples that enlargement, mixing at most two screen pixels
 * in each direction. The constructor turns this into tables, with their inverse from screen rows
 * and columns to picture ones. Drawing first scales screen rows across into a buffer of 32-bit
 * colours, then mixes those downwards into the window. update reworks part of what an earlier
 * redraw left in buffer and window, while pickColours uses the tables alone and writes colour
 * indices.
 */
#include "hosts/common/scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#include "hosts/common/palette_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The whole number c >= 1 nearest num / den, nearest as a ratio (c is above
// the value as many times as c - 1 is below it where c^2 - c = value^2), no
// more than most.
int nearestMultiple(int64_t num, int64_t den, int most) {
    int c = static_cast<int>(num / den);
    if (c < 1) return 1;
    // The division dropped the fraction, and this rounds it: for 2.45 the square 6.0025 is above 2
    // x 3, so the result is 3, while 2.44 stays 2.
    if (num * num > int64_t(c) * (c + 1) * den * den) ++c;
    return std::clamp(c, 1, most);
}

PictureLayout smoothLayout(int windowWidth, int windowHeight, Proportion p) {
    // Rounded to the nearest pixel, as the renderer's picture always was.
    int w = windowWidth, h = windowHeight;
    // A window wider than the proportion is filled in height and the width follows, else the other
    // way round; adding half the divisor rounds. At 4:3 a window of 1920 x 1080 gives (1080 x 4 x
    // 2 + 3) / 6 = 1440 across.
    if (int64_t(windowWidth) * p.height > int64_t(windowHeight) * p.width)
        w = static_cast<int>((int64_t(windowHeight) * p.width * 2 + p.height) / (2 * p.height));
    else
        h = static_cast<int>((int64_t(windowWidth) * p.height * 2 + p.width) / (2 * p.width));
    w = std::max(w, 1);
    h = std::max(h, 1);
    // The smallest multiples that cover the picture, so that sampling the enlargement never
    // stretches it: 640 columns shown at 1440 take 3, an enlargement 1920 wide.
    const int sx = std::max(1, (w + kScreenWidth - 1) / kScreenWidth);
    const int sy = std::max(1, (h + kScreenHeight - 1) / kScreenHeight);
    return {{(windowWidth - w) / 2, (windowHeight - h) / 2, w, h}, sx, sy};
}

PictureLayout integerLayout(int windowWidth, int windowHeight, Proportion p) {
    const int mostX = windowWidth / kScreenWidth, mostY = windowHeight / kScreenHeight;
    if (mostX < 1 || mostY < 1) return smoothLayout(windowWidth, windowHeight, p);
    // A pixel of the proportion is (p.height / 350) / (p.width / 640) times
    // as tall as wide: sx = sy / that, and sy = sx times that.
    const int64_t tall = int64_t(p.height) * kScreenWidth, wide = int64_t(p.width) * kScreenHeight;
    // The smooth picture's height caps sy; sx is found from that cap, then sy again from the
    // rounded sx. For 640 x 350 at 4:3 in a window of 1920 x 1080, sy0 is 3, sx is 4200 / 1920 =
    // 2.19, so 2, and sy is 3840 / 1400 = 2.74, so 3.
    const int sy0 = std::max(1, smoothLayout(windowWidth, windowHeight, p).picture.h / kScreenHeight);
    const int sx = nearestMultiple(sy0 * wide, tall, mostX);
    const int sy = nearestMultiple(sx * tall, wide, sy0);
    const int w = kScreenWidth * sx, h = kScreenHeight * sy;
    return {{(windowWidth - w) / 2, (windowHeight - h) / 2, w, h}, sx, sy};
}

// One output byte from two, b weighing q / 256, for every 8-bit channel of a
// 32-bit pixel, or of two pixels side by side in 64 bits, at once: each
// channel in a 16-bit lane of its own that its largest sum, 255 * 256 + 128,
// cannot overflow.
template <class Pixels>
inline Pixels mixPixels(Pixels a, Pixels b, Pixels q) {
    constexpr Pixels kOnes = static_cast<Pixels>(~Pixels{0}) / 0xFFFF;  // 1 in every 16-bit lane
    constexpr Pixels kLanes = kOnes * 0xFF, kHalf = kOnes * 0x80;
    const Pixels p = 256 - q;
    // The even channels' sums are shifted back down to their bytes; the odd ones, moved down to be
    // multiplied, end up in the high byte, where they belong. Equal inputs c give (256 c + 128) >>
    // 8 = c, so an opaque alpha stays opaque.
    const Pixels even = (((a & kLanes) * p + (b & kLanes) * q + kHalf) >> 8) & kLanes;
    const Pixels odd = ((a >> 8 & kLanes) * p + (b >> 8 & kLanes) * q + kHalf) & ~kLanes;
    return even | odd;
}

void fillPixels(unsigned char* at, int count, uint32_t colour) {
    for (int i = 0; i < count; ++i) std::memcpy(at + 4 * i, &colour, 4);
}

}  // namespace

PictureLayout layOutPicture(int windowWidth, int windowHeight, Proportion proportion, ScaleMode mode) {
    if (windowWidth < 1 || windowHeight < 1)
        throw std::invalid_argument("window of " + std::to_string(windowWidth) + " x " + std::to_string(windowHeight) +
                                    " pixels");
    if (proportion.width < 1 || proportion.height < 1)
        throw std::invalid_argument("picture proportion " + std::to_string(proportion.width) + " x " +
                                    std::to_string(proportion.height));
    return mode == ScaleMode::integer ? integerLayout(windowWidth, windowHeight, proportion)
                                      : smoothLayout(windowWidth, windowHeight, proportion);
}

// The output position X samples the enlargement (screenSize * scale) at
// u = ((2 X + 1) N - W) / (2 W): in whole numbers, exactly.
std::vector<Scaler::Mix> Scaler::mixes(int shownSize, int screenSize, int scale) {
    const int64_t n = int64_t(screenSize) * scale, den = 2 * int64_t(shownSize);
    std::vector<Mix> out(shownSize);
    for (int x = 0; x < shownSize; ++x) {
        // With 640 columns shown at 1440 and a scale of 3, n is 1920 and den 2880: x = 2 gives num
        // 8160, so at is 2 and q is 213, a mix of screen columns 0 and 1. x = 1 falls between two
        // copies of column 0 and gets no weight.
        const int64_t num = std::max<int64_t>(0, (2 * x + 1) * n - shownSize);
        int64_t at = num / den;
        int64_t q = ((num % den) * 512 + den) / (2 * den);
        // A fraction that rounds up to 256 is the next position whole; the last position has no
        // neighbour after it to mix with.
        if (q == 256) ++at, q = 0;
        if (at >= n - 1) at = n - 1, q = 0;
        const auto first = static_cast<uint16_t>(at / scale);
        const auto second = static_cast<uint16_t>(q ? (at + 1) / scale : first);
        // Two parts of one screen pixel mix to itself.
        out[x] = {first, second, static_cast<uint16_t>(second == first ? 0 : q)};
    }
    return out;
}

Scaler::Scaler(int windowWidth, int windowHeight, Proportion proportion, ScaleMode mode)
    : windowWidth_(windowWidth),
      windowHeight_(windowHeight),
      layout_(layOutPicture(windowWidth, windowHeight, proportion, mode)) {
    const PixelRect& pic = layout_.picture;
    columns_ = mixes(pic.w, kScreenWidth, layout_.scaleX);
    rows_ = mixes(pic.h, kScreenHeight, layout_.scaleY);
    const auto spans = [](const std::vector<Mix>& mixes, int screenSize, int shown, std::vector<int>& first,
                          std::vector<int>& last) {
        // A screen row or column shown nowhere keeps first = shown and last = -1, which cannot
        // widen the range that update gathers.
        first.assign(screenSize, shown);
        last.assign(screenSize, -1);
        for (int i = 0; i < shown; ++i)
            for (const int source : {int(mixes[i].first), int(mixes[i].second)}) {
                first[source] = std::min(first[source], i);
                last[source] = std::max(last[source], i);
            }
    };
    spans(rows_, kScreenHeight, pic.h, firstShownIn_, lastShownIn_);
    spans(columns_, kScreenWidth, pic.w, firstColumnIn_, lastColumnIn_);
    // One line for each screen row, kept between calls: an update rescales the changed rows and
    // mixes them with neighbours still held here.
    across_.resize(static_cast<size_t>(kScreenHeight) * pic.w);
}

void Scaler::checkPitch(int pitchBytes) const {
    if (pitchBytes < 4 * windowWidth_)
        throw std::invalid_argument("window rows " + std::to_string(pitchBytes) + " bytes apart, narrower than " +
                                    std::to_string(windowWidth_) + " pixels");
}

// Straight from the colour indices: a changed stretch of a few columns costs
// those columns, not the row.
void Scaler::scaleAcross(const SoftwareScreen& screen, int row, int from, int to) {
    const uint8_t* pixels = screen.pixel[row];
    uint32_t* out = &across_[static_cast<size_t>(row) * layout_.picture.w];
    const int sx = layout_.scaleX;
    if (layout_.picture.w == kScreenWidth * sx) {
        // Whole blocks across, nothing mixed: each screen pixel sx times.
        int source = from / sx;
        // The first block may be entered part-way: with sx = 3 and from = 4, source is 1 and next
        // is 6, so x = 4 and 5 take pixel 1.
        for (int x = from, next = (source + 1) * sx; x <= to; ++source, next += sx) {
            const uint32_t c = palette_[pixels[source] & 15];
            for (const int end = std::min(to + 1, next); x < end; ++x) out[x] = c;
        }
        return;
    }
    for (int x = from; x <= to; ++x) {
        const Mix& m = columns_[x];
        const uint32_t a = palette_[pixels[m.first] & 15];
        out[x] = m.weight ? mixPixels<uint32_t>(a, palette_[pixels[m.second] & 15], m.weight) : a;
    }
}

// from and to are picture columns, both included. The buffer's lines for both screen rows of this
// output row must be up to date over that stretch.
void Scaler::scaleDown(int outputRow, int from, int to, unsigned char* window, int pitchBytes) const {
    const PixelRect& pic = layout_.picture;
    const Mix& m = rows_[outputRow];
    unsigned char* out = window + static_cast<ptrdiff_t>(pic.y + outputRow) * pitchBytes + 4 * ptrdiff_t(pic.x);
    const uint32_t* a = &across_[static_cast<size_t>(m.first) * pic.w];
    if (!m.weight) {
        std::memcpy(out + 4 * from, a + from, 4 * size_t(to - from + 1));
        return;
    }
    const uint32_t* b = &across_[static_cast<size_t>(m.second) * pic.w];
    int x = from;
#if defined(__SSE2__)
    // Four pixels a step, each byte widened to 16 bits: the same sums as
    // mixPixels, which never exceed 16 bits (255 x 256 + 128).
    const __m128i p = _mm_set1_epi16(static_cast<short>(256 - m.weight)),
                  q = _mm_set1_epi16(static_cast<short>(m.weight));
    const __m128i half = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    for (; x + 4 <= to + 1; x += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        // A sum can pass 32767, so the shift has to be the logical one, which takes the lanes as
        // unsigned.
        const auto mix = [&](__m128i ca, __m128i cb) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(ca, p), _mm_mullo_epi16(cb, q)), half),
                                  8);
        };
        const __m128i low = mix(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
        const __m128i high = mix(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packus_epi16(low, high));
    }
#endif
    // What is left of the stretch, or all of it without SSE2: with it, 7 pixels go as four, two
    // and one.
    for (; x + 2 <= to + 1; x += 2) {
        uint64_t two[2];
        std::memcpy(&two[0], a + x, 8);
        std::memcpy(&two[1], b + x, 8);
        const uint64_t mixed = mixPixels<uint64_t>(two[0], two[1], m.weight);
        std::memcpy(out + 4 * x, &mixed, 8);
    }
    if (x <= to) {
        const uint32_t mixed = mixPixels<uint32_t>(a[x], b[x], m.weight);
        std::memcpy(out + 4 * x, &mixed, 4);
    }
}

PixelRect Scaler::redraw(const SoftwareScreen& screen, const uint32_t (&palette)[16], void* window, int pitchBytes) {
    checkPitch(pitchBytes);
    // Stored first, because the margins and the scaling below read palette_, and the next update
    // compares with it.
    std::memcpy(palette_, palette, sizeof palette_);
    const PixelRect& pic = layout_.picture;
    auto* base = static_cast<unsigned char*>(window);
    for (int y = 0; y < windowHeight_; ++y) {
        unsigned char* row = base + static_cast<ptrdiff_t>(y) * pitchBytes;
        if (y < pic.y || y >= pic.y + pic.h) {
            fillPixels(row, windowWidth_, palette_[0]);
        } else {
            fillPixels(row, pic.x, palette_[0]);
            fillPixels(row + 4 * ptrdiff_t(pic.x + pic.w), windowWidth_ - pic.x - pic.w, palette_[0]);
        }
    }
    // All rows go across before the first goes down, since an output row may mix two of them.
    for (int row = 0; row < kScreenHeight; ++row) scaleAcross(screen, row, 0, pic.w - 1);
    for (int y = 0; y < pic.h; ++y) scaleDown(y, 0, pic.w - 1, base, pitchBytes);
    drawn_ = true;
    return {0, 0, windowWidth_, windowHeight_};
}

// Outside changed, screen must be as it was last drawn, and window must still hold that picture:
// pixels beyond the returned rectangle are not written.
PixelRect Scaler::update(const SoftwareScreen& screen, const uint32_t (&palette)[16], const PixelRect& changed,
                         void* window, int pitchBytes) {
    const int firstRow = changed.y, lastRow = changed.y + changed.h - 1;
    const int firstColumn = changed.x, lastColumn = changed.x + changed.w - 1;
    if (changed.empty() || firstRow < 0 || lastRow >= kScreenHeight || firstColumn < 0 || lastColumn >= kScreenWidth)
        throw std::invalid_argument("screen rows " + std::to_string(firstRow) + " to " + std::to_string(lastRow) +
                                    ", columns " + std::to_string(firstColumn) + " to " + std::to_string(lastColumn));
    // The buffer holds colours, not indices, so a new palette makes all its lines stale.
    if (!drawn_ || std::memcmp(palette_, palette, sizeof palette_) != 0)
        return redraw(screen, palette, window, pitchBytes);
    checkPitch(pitchBytes);
    // The picture columns that mix a changed column form one run, as do the
    // rows; in a picture smaller than the screen some show nowhere.
    int left = layout_.picture.w, right = -1;
    // From screen columns to picture columns: with 640 shown at 1440, a change in column 1 alone
    // reaches picture columns 2 to 4.
    for (int column = firstColumn; column <= lastColumn; ++column) {
        left = std::min(left, firstColumnIn_[column]);
        right = std::max(right, lastColumnIn_[column]);
    }
    int top = layout_.picture.h, bottom = -1;
    for (int row = firstRow; row <= lastRow; ++row) {
        if (left <= right) scaleAcross(screen, row, left, right);
        top = std::min(top, firstShownIn_[row]);
        bottom = std::max(bottom, lastShownIn_[row]);
    }
    // The change touched only rows or columns that a small picture leaves out, so the window stays
    // as it is.
    if (top > bottom || left > right) return {};
    auto* base = static_cast<unsigned char*>(window);
    for (int y = top; y <= bottom; ++y) scaleDown(y, left, right, base, pitchBytes);
    return {layout_.picture.x + left, layout_.picture.y + top, right - left + 1, bottom - top + 1};
}

// Gives each picture pixel the index of one screen pixel, as indices cannot be blended. It needs
// no redraw before it, for it reads neither the buffer nor palette_.
PixelRect Scaler::pickColours(const SoftwareScreen& screen, int firstRow, int lastRow, uint8_t* window,
                              int pitchBytes) const {
    const PixelRect& pic = layout_.picture;
    if (firstRow < 0 || lastRow >= kScreenHeight || firstRow > lastRow)
        throw std::invalid_argument("screen rows " + std::to_string(firstRow) + " to " + std::to_string(lastRow));
    const bool whole = firstRow == 0 && lastRow == kScreenHeight - 1;
    if (pitchBytes < windowWidth_)
        throw std::invalid_argument("window rows " + std::to_string(pitchBytes) + " bytes apart, narrower than " +
                                    std::to_string(windowWidth_) + " pixels");
    // An even split, weight 128, goes to the first.
    const auto heavier = [](const Mix& m) { return m.weight > 128 ? m.second : m.first; };
    std::vector<uint16_t> columns(pic.w);
    for (int x = 0; x < pic.w; ++x) columns[x] = heavier(columns_[x]);
    int top = windowHeight_, bottom = -1;
    for (int y = 0; y < windowHeight_; ++y) {
        const bool inPicture = y >= pic.y && y < pic.y + pic.h;
        // -1 lies below the smallest valid firstRow, so a call for some rows skips the margins
        // above and below; a call for the whole screen clears them.
        const int source = inPicture ? heavier(rows_[y - pic.y]) : -1;
        if (!whole && (source < firstRow || source > lastRow)) continue;
        top = std::min(top, y);
        bottom = y;
        uint8_t* row = window + static_cast<ptrdiff_t>(y) * pitchBytes;
        // Clearing the full width first leaves index 0 on both sides of the picture.
        std::memset(row, 0, windowWidth_);
        if (!inPicture) continue;
        const uint8_t* from = screen.pixel[source];
        for (int x = 0; x < pic.w; ++x) row[pic.x + x] = from[columns[x]];
    }
    if (top > bottom) return {};
    return {0, top, windowWidth_, bottom - top + 1};
}
