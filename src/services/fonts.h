// The game's two fonts. Both tables are generated at build time by the
// converters in tools/ from Debian's font packages (fonts/NOTICE.md); this
// header is what the generated sources implement.
// Called by the rest of the services, the hosts' shared parts and the tests.
#pragma once

#include <cstdint>

// Both fonts cover the codes the game writes: printable ASCII.
constexpr int kFirstFontCode = 32;
constexpr int kLastFontCode = 126;
constexpr int kFontCodes = kLastFontCode - kFirstFontCode + 1;

// The 8 x 14 character set, indexed by code - kFirstFontCode: 14 rows from
// the top, bit 7 the leftmost pixel.
constexpr int kTextGlyphWidth = 8;
constexpr int kTextGlyphHeight = 14;
extern const uint8_t kTextFont[kFontCodes][kTextGlyphHeight];

// The stroke font keeps the font's own units, y downward: capitals reach
// from the cap line down to the baseline, 21 units.
constexpr int kStrokeCapLine = -12;
constexpr int kStrokeBaseline = 9;
constexpr int kStrokeCapHeight = kStrokeBaseline - kStrokeCapLine;

struct StrokePoint {
    int8_t x, y;
};
// Lifts the pen between two polylines of a glyph; no glyph point comes near it.
constexpr StrokePoint kPenUp = {-128, -128};
constexpr bool isPenUp(StrokePoint p) { return p.x == kPenUp.x && p.y == kPenUp.y; }

struct StrokeGlyph {
    int8_t left, right;         // the glyph's cell; text advances by right - left
    uint16_t count;             // points, pen-ups included
    const StrokePoint* points;  // into one array shared by all glyphs
};
extern const StrokeGlyph kStrokeFont[kFontCodes];
