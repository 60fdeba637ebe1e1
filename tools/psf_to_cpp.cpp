// Turns a PSF console font (gzip'd or not, version 1 or 2) into the game's
// 8 x 14 character set: one 14-byte bitmap for each code 32..126. The glyph
// for a code is the one the font's Unicode table gives that code point, since
// console fonts order their glyphs by code page, not by ASCII.
//
//   psf_to_cpp FONT.psf.gz OUT.cpp
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter.h"

namespace {

constexpr int kFirstCode = 32, kLastCode = 126, kCodes = kLastCode - kFirstCode + 1;
constexpr unsigned kWidth = 8, kHeight = 14;
// Console fonts are a few kilobytes; anything far bigger is not one.
constexpr size_t kMaxFontBytes = 8u << 20;

std::vector<uint8_t> readFile(const std::string& path) {
    // gzread passes a file that is not gzip'd through unchanged, so a plain
    // .psf works as well.
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw BadFont("cannot open the file");
    std::vector<uint8_t> data;
    uint8_t buffer[16384];
    for (;;) {
        const int n = gzread(f, buffer, sizeof buffer);
        if (n < 0) {
            int code = 0;
            const std::string why = gzerror(f, &code);
            gzclose(f);
            throw BadFont("cannot decompress it: " + why);
        }
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
        if (data.size() > kMaxFontBytes) {
            gzclose(f);
            throw BadFont("more than 8 MB: not a console font");
        }
    }
    gzclose(f);
    return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

struct Font {
    uint32_t glyphs = 0, bytesPerGlyph = 0, width = 0, height = 0;
    size_t glyphStart = 0;
    bool hasTable = false;
    bool utf8Table = false;  // version 2 tables are UTF-8, version 1 tables 16-bit
    size_t tableStart = 0;
};

Font readHeader(const std::vector<uint8_t>& d) {
    Font f;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        const uint8_t mode = d[2];
        f.glyphs = (mode & 0x01) ? 512 : 256;
        f.hasTable = (mode & 0x06) != 0;
        f.width = 8;
        f.height = f.bytesPerGlyph = d[3];
        f.glyphStart = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864ab572) {
        const uint32_t headerSize = le32(d, 8);
        f.hasTable = (le32(d, 12) & 1) != 0;
        f.utf8Table = true;
        f.glyphs = le32(d, 16);
        f.bytesPerGlyph = le32(d, 20);
        f.height = le32(d, 24);
        f.width = le32(d, 28);
        if (headerSize < 32 || headerSize > d.size()) throw BadFont("its PSF2 header size is impossible");
        if (f.glyphs == 0 || f.glyphs > 65536)
            throw BadFont("its PSF2 header claims " + std::to_string(f.glyphs) + " glyphs");
        if (f.width == 0 || f.width > 64 || f.height == 0 || f.height > 64 ||
            f.bytesPerGlyph != f.height * ((f.width + 7) / 8))
            throw BadFont("its PSF2 header has inconsistent glyph sizes");
        f.glyphStart = headerSize;
    } else {
        throw BadFont("it is not a PSF font (no PSF1 or PSF2 magic number)");
    }
    if (f.width != kWidth || f.height != kHeight)
        throw BadFont("its glyphs are " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                      "; the game's character set is 8 x 14");
    const size_t glyphBytes = size_t(f.glyphs) * f.bytesPerGlyph;
    if (d.size() - f.glyphStart < glyphBytes)
        throw BadFont("it ends inside its glyph bitmaps (" + std::to_string(d.size()) + " bytes)");
    f.tableStart = f.glyphStart + glyphBytes;
    return f;
}

// Decodes one UTF-8 sequence at d[at]; moves at past it.
uint32_t utf8(const std::vector<uint8_t>& d, size_t& at) {
    const uint8_t lead = d[at++];
    int more = 0;
    uint32_t cp = 0;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        cp = lead & 0x07;
    } else {
        throw BadFont("its Unicode table holds a bad UTF-8 byte at offset " + std::to_string(at - 1));
    }
    for (; more > 0; --more) {
        if (at >= d.size() || (d[at] & 0xC0) != 0x80)
            throw BadFont("its Unicode table holds a cut-off UTF-8 sequence at offset " + std::to_string(at));
        cp = cp << 6 | (d[at++] & 0x3F);
    }
    return cp;
}

// For each code 32..126 the glyph whose Unicode entry lists that code point
// on its own (sequences of combining characters do not count).
std::array<uint32_t, kCodes> mapCodes(const Font& f, const std::vector<uint8_t>& d) {
    std::array<uint32_t, kCodes> glyphOf{};
    if (!f.hasTable) {
        if (f.glyphs <= kLastCode) throw BadFont("it has no Unicode table and too few glyphs for ASCII");
        for (int c = kFirstCode; c <= kLastCode; ++c) glyphOf[c - kFirstCode] = c;
        return glyphOf;
    }
    constexpr uint32_t kUnmapped = UINT32_MAX;
    glyphOf.fill(kUnmapped);
    size_t at = f.tableStart;
    const std::string cutOff = "its Unicode table ends before the entry of glyph ";
    for (uint32_t g = 0; g < f.glyphs; ++g) {
        bool inSequences = false;
        for (;;) {
            uint32_t cp;
            if (f.utf8Table) {
                if (at >= d.size()) throw BadFont(cutOff + std::to_string(g) + " is complete");
                if (d[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (d[at] == 0xFE) {
                    ++at;
                    inSequences = true;
                    continue;
                }
                cp = utf8(d, at);
            } else {
                if (d.size() - at < 2) throw BadFont(cutOff + std::to_string(g) + " is complete");
                cp = d[at] | d[at + 1] << 8;
                at += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) {
                    inSequences = true;
                    continue;
                }
            }
            if (!inSequences && cp >= kFirstCode && cp <= kLastCode && glyphOf[cp - kFirstCode] == kUnmapped)
                glyphOf[cp - kFirstCode] = g;
        }
    }
    for (int c = kFirstCode; c <= kLastCode; ++c)
        if (glyphOf[c - kFirstCode] == kUnmapped) {
            char name[32];
            std::snprintf(name, sizeof name, "U+%04X '%c'", c, c);
            throw BadFont(std::string("its Unicode table has no glyph for ") + name);
        }
    return glyphOf;
}

std::string generate(const std::string& fontPath, const Font& f, const std::vector<uint8_t>& d,
                     const std::array<uint32_t, kCodes>& glyphOf) {
    std::ostringstream out;
    out << "// Generated by tools/psf_to_cpp from " << fontPath << "; do not edit.\n"
        << "// The font's copyright and licence: fonts/NOTICE.md.\n"
        << "#include \"services/fonts.h\"\n\n"
        << "const uint8_t kTextFont[kFontCodes][kTextGlyphHeight] = {\n";
    for (int c = kFirstCode; c <= kLastCode; ++c) {
        const uint32_t g = glyphOf[c - kFirstCode];
        const uint8_t* rows = &d[f.glyphStart + size_t(g) * f.bytesPerGlyph];
        out << "    {";
        for (unsigned r = 0; r < kHeight; ++r) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", rows[r]);
            out << (r ? ", " : "") << hex;
        }
        char note[48];
        std::snprintf(note, sizeof note, "},  // %d '%c', glyph %u\n", c, c, g);
        out << note;
    }
    out << "};\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    return runConverter("psf_to_cpp", "FONT.psf[.gz]", argc, argv, [](const std::string& fontPath) {
        const std::vector<uint8_t> data = readFile(fontPath);
        const Font font = readHeader(data);
        return generate(fontPath, font, data, mapCodes(font, data));
    });
}
