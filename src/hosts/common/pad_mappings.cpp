/*
 * Reads the mapping text in one pass: each line is cut off, trimmed, checked field by field,
 * filtered by platform and stored under its pad's key. A faulty line becomes a numbered problem
 * and reading goes on. Storing and looking up must both go through padKey, or the same pad is not
 * found.
 */
#include "hosts/common/pad_mappings.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPlatformField = "platform:";
constexpr size_t kGuidDigits = 32;
// The checksum's hexadecimal digits in a GUID.
constexpr size_t kChecksumAt = 4, kChecksumDigits = 4;

std::string_view trimmed(std::string_view s) {
    // The carriage return counts as blank, so files with Windows line ends read the same.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Shown in a message: printable, and not too much of it.
std::string quoted(std::string_view s) {
    std::string out = "'";
    for (size_t i = 0; i < s.size() && i < 40; ++i) out += s[i] >= 0x20 && s[i] < 0x7f ? s[i] : '?';
    if (s.size() > 40) out += "...";
    return out + "'";
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isGuid(std::string_view s) {
    if (s.size() != kGuidDigits) return false;
    for (char c : s)
        if (!isHex(c)) return false;
    return true;
}

// What is wrong with a mapping line, or empty; `platform` gets its platform field.
std::string fault(std::string_view line, std::string_view& platform) {
    size_t field = 0;
    while (!line.empty()) {
        const size_t comma = line.find(',');
        const std::string_view f = trimmed(line.substr(0, comma));
        line = comma == std::string_view::npos ? std::string_view{} : line.substr(comma + 1);
        if (field == 0 && !isGuid(f)) return quoted(f) + " is not a pad's GUID (32 hexadecimal digits)";
        if (field == 1 && f.empty()) return "no pad's name after its GUID";
        // Empty fields after the name pass, so a comma at the end or two in a row does no harm.
        if (field >= 2 && !f.empty()) {
            const size_t colon = f.find(':');
            if (colon == std::string_view::npos || colon == 0 || colon + 1 == f.size())
                return quoted(f) + " is not a 'control:binding' field (such as a:b0)";
            if (f.starts_with(kPlatformField)) platform = f.substr(kPlatformField.size());
        }
        ++field;
        if (comma == std::string_view::npos) break;
    }
    if (field < 2) return "a GUID, a name and the controls' fields, separated by commas, make a mapping";
    return "";
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string padKey(std::string_view guid) {
    std::string key = lowerCase(guid);
    // A GUID that starts 0300a1b2 gets a key that starts 03000000; text of another length is only
    // put in lower case.
    if (key.size() == kGuidDigits) key.replace(kChecksumAt, kChecksumDigits, kChecksumDigits, '0');
    return key;
}

PadMappings readPadMappings(std::string_view text, std::string_view platform) {
    PadMappings out;
    // Left in place, the mark would count as part of the first line and make it a faulty one.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blank and comment lines count too, so the number is the line's place in the file.
        ++number;
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        std::string_view linePlatform;
        // Checked before the platform, so a faulty line is reported whichever system it is for.
        if (std::string what = fault(line, linePlatform); !what.empty()) {
            out.problems.push_back({number, what + ", ignored"});
            continue;
        }
        if (!linePlatform.empty() && lowerCase(linePlatform) != lowerCase(platform)) continue;
        // fault() has found 32 digits at the start of the trimmed line, so this cut is the whole
        // GUID.
        out.byPad[padKey(line.substr(0, kGuidDigits))] = {std::string(line), number};
    }
    return out;
}
