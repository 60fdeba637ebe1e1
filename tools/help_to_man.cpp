// The manual page kelvora.6, made from the text of `kelvora --help` so that
// the two never disagree, and from the game's description.
//   help_to_man HELP.txt DESCRIPTION.txt OUT.6 VERSION
//
// The description's paragraphs, parted by blank lines, are the DESCRIPTION.
// The help's shape: "Usage: ..." first, a line that says what the program
// is, then blocks parted by blank lines. A block whose lines start with two
// spaces and a dash lists options ("  --name ARG   what it does", continued
// on deeper-indented lines); a block whose first line ends in ':' is a list
// under that heading ("  KEY   what it does"); any other block is prose, and
// prose that starts with a label of a few words ("Exit status: ...") opens a
// section of that name.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Roff takes a backslash, a leading dot or apostrophe and a dash specially.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// "  --name ARG   text" or "  KEY   text": the term and the first line of text.
bool splitEntry(const std::string& line, std::string& term, std::string& text) {
    static const std::regex entry(R"(^  (\S(?:\S| (?! ))*)  +(.*)$)");
    std::smatch m;
    if (!std::regex_match(line, m, entry)) return false;
    term = m[1];
    text = m[2];
    return true;
}

void writeEntries(std::ostream& out, const std::vector<std::string>& lines, size_t first) {
    for (size_t i = first; i < lines.size(); ++i) {
        std::string term, text;
        if (splitEntry(lines[i], term, text))
            out << ".TP\n.B " << escaped(term) << "\n" << escaped(text) << "\n";
        else
            out << escaped(trimmed(lines[i])) << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: help_to_man HELP.txt DESCRIPTION.txt OUT.6 VERSION\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<std::vector<std::string>> blocks(1);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (!blocks.back().empty()) blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
    }
    if (blocks.back().empty()) blocks.pop_back();
    if (blocks.empty() || blocks[0].size() < 2 || blocks[0][0].rfind("Usage: ", 0) != 0) {
        std::cerr << "help_to_man: " << argv[1] << ": not the help text (no 'Usage:' line)\n";
        return 1;
    }
    std::ifstream descriptionIn(argv[2]);
    std::vector<std::string> description;
    for (std::string line; std::getline(descriptionIn, line);) description.push_back(line);
    if (std::all_of(description.begin(), description.end(), [](const std::string& l) { return l.empty(); })) {
        std::cerr << "help_to_man: " << argv[2] << ": no description\n";
        return 1;
    }
    std::ofstream out(argv[3]);
    const std::string usage = blocks[0][0].substr(7), program = usage.substr(0, usage.find(' '));
    out << ".TH KELVORA 6 \"\" \"kelvora " << argv[4] << "\" \"Games\"\n"
        << ".SH NAME\n"
        << program << " \\- " << escaped(blocks[0][1]) << "\n"
        << ".SH SYNOPSIS\n.B " << escaped(program) << "\n"
        << escaped(usage.substr(program.size() + 1)) << "\n"
        << ".SH DESCRIPTION\n";
    for (const std::string& line : description) out << (line.empty() ? ".PP" : escaped(line)) << "\n";
    for (size_t b = 1; b < blocks.size(); ++b) {
        const std::vector<std::string>& lines = blocks[b];
        if (lines[0].rfind("  -", 0) == 0) {
            out << ".SH OPTIONS\n";
            writeEntries(out, lines, 0);
        } else if (lines[0].back() == ':' && lines.size() > 1 && lines[1].rfind("  ", 0) == 0) {
            out << ".SS " << escaped(lines[0].substr(0, lines[0].size() - 1)) << "\n";
            writeEntries(out, lines, 1);
        } else {
            std::string first = lines[0];
            const size_t colon = first.find(": ");
            const std::string label = colon == std::string::npos ? "" : first.substr(0, colon);
            if (!label.empty() && std::isupper(static_cast<unsigned char>(label[0])) &&
                std::count(label.begin(), label.end(), ' ') < 3) {
                std::string heading;
                for (char c : label) heading += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                out << ".SH " << escaped(heading) << "\n";
                first = first.substr(colon + 2);
            } else {
                out << ".PP\n";
            }
            out << escaped(first) << "\n";
            for (size_t i = 1; i < lines.size(); ++i) out << escaped(lines[i]) << "\n";
        }
    }
    out.close();
    if (!out) {
        std::cerr << "help_to_man: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
