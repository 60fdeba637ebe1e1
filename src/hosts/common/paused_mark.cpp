/*
 * Copies the screen and paints a centred box with one word over the copy; the box takes its size
 * from the word and the text font, so the letters fit it.
 */
#include "hosts/common/paused_mark.h"

#include <cstring>
#include <string_view>

#include "services/fonts.h"

namespace {
constexpr std::string_view kWord = "PAUSED";
constexpr int kPadding = 4;
}  // namespace

const MarkBox kPausedMarkBox{
    (kScreenWidth - int(kWord.size()) * kTextGlyphWidth) / 2 - kPadding,
    (kScreenHeight - kTextGlyphHeight) / 2 - kPadding,
    int(kWord.size()) * kTextGlyphWidth + 2 * kPadding,
    kTextGlyphHeight + 2 * kPadding,
};

void drawPausedMark(const SoftwareScreen& screen, SoftwareScreen& shown) {
    std::memcpy(shown.pixel, screen.pixel, sizeof shown.pixel);
    const MarkBox& b = kPausedMarkBox;
    // White letters on blue inside a white edge, as the game's own boxes are drawn.
    for (int y = b.top; y < b.top + b.height; ++y)
        for (int x = b.left; x < b.left + b.width; ++x) {
            // The edge takes one pixel of the padding of 4, which leaves three blue ones between
            // it and the letters.
            const bool edge = y == b.top || y == b.top + b.height - 1 || x == b.left || x == b.left + b.width - 1;
            shown.pixel[y][x] = edge ? Colour::white : Colour::blue;
        }
    for (size_t i = 0; i < kWord.size(); ++i) {
        // The font table starts at kFirstFontCode, and the top bit of a glyph's row is its
        // leftmost pixel.
        const uint8_t* rows = kTextFont[kWord[i] - kFirstFontCode];
        const int left = b.left + kPadding + int(i) * kTextGlyphWidth, top = b.top + kPadding;
        for (int y = 0; y < kTextGlyphHeight; ++y)
            for (int x = 0; x < kTextGlyphWidth; ++x)
                if (rows[y] & (0x80 >> x)) shown.pixel[top + y][left + x] = Colour::white;
    }
}
