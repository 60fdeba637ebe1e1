// Turns a Hershey font in James Hurt's JHF format into the game's stroke
// font: for each code 32..126 (the file's records in order) the left and
// right extents and the strokes as polylines separated by pen-ups.
//
// A record is a 5-character glyph number, a 3-character vertex count and then
// that many coordinate pairs, each coordinate a character whose value is
// c - 'R'. The first pair is the left and right extent; " R" lifts the pen.
// Long records may be broken over several lines.
//
//   jhf_to_cpp FONT.jhf OUT.cpp
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter.h"

namespace {

constexpr int kFirstCode = 32, kLastCode = 126, kCodes = kLastCode - kFirstCode + 1;
// The game sizes text by the height of a capital: the cap line and baseline
// of the Simplex fonts, checked on 'H' below.
constexpr int kCapLine = -12, kBaseline = 9;

struct Point {
    int x, y;
    bool penUp;
};

struct Glyph {
    int number = 0;
    int line = 0;  // where its record starts, for messages
    int left = 0, right = 0;
    std::vector<Point> points;
};

std::string at(int line) { return "line " + std::to_string(line) + ": "; }

int field(const std::string& text, int line, const char* what) {
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        throw BadFont(at(line) + what + " \"" + text + "\" is not a number");
    }
    if (text.find_first_not_of(' ', used) != std::string::npos)
        throw BadFont(at(line) + what + " \"" + text + "\" is not a number");
    return value;
}

int coordinate(char c, int line) {
    if (c < ' ' || c > '~') throw BadFont(at(line) + "a coordinate is not a printable character");
    return c - 'R';
}

std::vector<Glyph> readFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BadFont("cannot open the file");
    std::vector<Glyph> glyphs;
    std::string text;
    int lineNo = 0;
    auto nextLine = [&](std::string& s) {
        if (!std::getline(in, s)) return false;
        ++lineNo;
        if (!s.empty() && s.back() == '\r') s.pop_back();
        return true;
    };
    while (nextLine(text)) {
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        Glyph g;
        g.line = lineNo;
        if (text.size() < 8) throw BadFont(at(lineNo) + "too short for a glyph record");
        g.number = field(text.substr(0, 5), lineNo, "the glyph number");
        const int vertices = field(text.substr(5, 3), lineNo, "the vertex count");
        if (vertices < 1) throw BadFont(at(lineNo) + "a glyph needs at least its extents");
        // Trailing blanks cannot be trimmed: a line may end in the blank of a pen-up.
        std::string pairs = text.substr(8);
        const size_t needed = 2 * size_t(vertices);
        while (pairs.size() < needed) {
            std::string more;
            if (!nextLine(more))
                throw BadFont(at(g.line) + "the file ends inside glyph " + std::to_string(g.number) + ", after " +
                              std::to_string(pairs.size() / 2) + " of its " + std::to_string(vertices) + " vertices");
            pairs += more;
        }
        if (pairs.find_first_not_of(' ', needed) != std::string::npos)
            throw BadFont(at(g.line) + "glyph " + std::to_string(g.number) + " has more than its " +
                          std::to_string(vertices) + " vertices");
        g.left = coordinate(pairs[0], g.line);
        g.right = coordinate(pairs[1], g.line);
        if (g.left > g.right)
            throw BadFont(at(g.line) + "glyph " + std::to_string(g.number) + " has its right extent left of its left");
        for (size_t i = 2; i < needed; i += 2) {
            if (pairs[i] == ' ' && pairs[i + 1] == 'R') {
                // A pen-up only separates strokes: none at the start, none doubled.
                if (!g.points.empty() && !g.points.back().penUp) g.points.push_back({0, 0, true});
                continue;
            }
            g.points.push_back({coordinate(pairs[i], g.line), coordinate(pairs[i + 1], g.line), false});
        }
        if (!g.points.empty() && g.points.back().penUp) g.points.pop_back();
        glyphs.push_back(std::move(g));
    }
    if (in.bad()) throw BadFont("cannot read the file");
    if (glyphs.size() < size_t(kCodes))
        throw BadFont("it holds " + std::to_string(glyphs.size()) + " glyphs; codes 32..126 need " +
                      std::to_string(kCodes));
    glyphs.resize(kCodes);  // whatever follows '~' is not written by the game
    return glyphs;
}

void checkCapHeight(const std::vector<Glyph>& glyphs) {
    const Glyph& h = glyphs['H' - kFirstCode];
    int top = 1000, bottom = -1000;
    for (const Point& p : h.points)
        if (!p.penUp) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    if (top != kCapLine || bottom != kBaseline)
        throw BadFont(at(h.line) + "'H' spans y " + std::to_string(top) + ".." + std::to_string(bottom) +
                      ", not the cap line " + std::to_string(kCapLine) + " to the baseline " +
                      std::to_string(kBaseline) + " the game's text sizes assume");
}

std::string generate(const std::string& fontPath, const std::vector<Glyph>& glyphs) {
    std::ostringstream points, table;
    size_t offset = 0;
    for (int c = kFirstCode; c <= kLastCode; ++c) {
        const Glyph& g = glyphs[c - kFirstCode];
        char name[40];
        std::snprintf(name, sizeof name, "// %d '%c', Hershey %d", c, c, g.number);
        if (!g.points.empty()) {
            points << "    " << name << "\n    ";
            for (size_t i = 0; i < g.points.size(); ++i) {
                const Point& p = g.points[i];
                if (i > 0) points << (i % 12 == 0 ? "\n    " : " ");
                if (p.penUp)
                    points << "U,";
                else
                    points << "{" << p.x << ", " << p.y << "},";
            }
            points << "\n";
        }
        table << "    {" << g.left << ", " << g.right << ", " << g.points.size() << ", kPoints + " << offset << "},  "
              << name << "\n";
        offset += g.points.size();
    }
    std::ostringstream out;
    out << "// Generated by tools/jhf_to_cpp from " << fontPath << "; do not edit.\n"
        << "// The font's acknowledgements: fonts/NOTICE.md.\n"
        << "#include \"services/fonts.h\"\n\n"
        << "namespace {\n"
        << "constexpr StrokePoint U = kPenUp;\n"
        << "const StrokePoint kPoints[] = {\n"
        << points.str() << "};\n"
        << "}  // namespace\n\n"
        << "const StrokeGlyph kStrokeFont[kFontCodes] = {\n"
        << table.str() << "};\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    return runConverter("jhf_to_cpp", "FONT.jhf", argc, argv, [](const std::string& fontPath) {
        const std::vector<Glyph> glyphs = readFont(fontPath);
        checkCapHeight(glyphs);
        return generate(fontPath, glyphs);
    });
}
