/*
 * Turns the text of an input script into an InputScript, or throws a UsageError naming the file
 * and mostly the line at fault. The loader reads the file whole, the parser cuts it into lines,
 * and a Reader takes them in order, since a line's meaning depends on those before it: relative
 * read numbers, the ban on going backwards, and what a check covers. Keys and END become script
 * lines, while WAIT and CHECK are stored apart. Key and WAIT lines also feed a running hash in one
 * fixed spelling, against which three-hash checks are compared to find edited recordings.
 */
#include "programs/session/input_script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "programs/session/key_names.h"
#include "programs/session/messages.h"
#include "programs/session/usage_error.h"
#include "system/input_file.h"

namespace {

constexpr size_t kLongestLine = 4096;
// Windows' editors start a UTF-8 file with its byte-order mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Game time after END: "+40000ns".
constexpr std::string_view kNanoseconds = "ns";
// A quarter of the range, so even four such times added together still fit in an int64_t.
constexpr int64_t kLongestGameTime = std::numeric_limits<int64_t>::max() / 4;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The words of a line, the comment cut off first: '#' is never a key.
std::vector<std::string_view> wordsOf(std::string_view line) {
    // The cut is made even inside a word: "12 a#b" gives "12" and "a". The words are views into
    // the caller's text and live no longer than it does.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        // Blanks at the end of a line leave i equal to start, and no empty word is stored. Code
        // that takes a word's front() relies on this.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// std::from_chars by itself accepts a leading minus for signed types and stops quietly at the
// first foreign character. This test of the whole word rules out both, and the empty word too.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Holds what one line must know of the earlier ones. Lines go in by rising number, and finish is
// called once, after the last.
class Reader {
public:
    explicit Reader(const std::string& path) : path_(path) {}

    void line(std::string_view text, int lineNumber) {
        lineNumber_ = lineNumber;
        const std::vector<std::string_view> words = wordsOf(text);
        // Blank and comment lines leave before the END test, so they may follow END.
        if (words.empty()) return;
        if (ended_) fail("nothing but comments may follow END (line " + std::to_string(endLine_) + ")");
        const long read = readNumber(words[0]);
        if (words.size() == 1) fail("a key must follow the read number");
        // Set only after readNumber, whose message about going backwards names the earlier line.
        previousLine_ = lineNumber;
        if (words[1] == "WAIT" || words[1] == "CHECK") {
            note(read, words);
            previousRead_ = read;
            return;
        }
        ScriptLine out{read, std::nullopt, lineNumber, std::nullopt};
        // Counts the words understood so far, and any beyond it are refused. "12 END +40000ns x"
        // uses three and fails on x; "12 END 5" uses two and fails on 5, which has no plus sign.
        size_t used = 2;
        if (words[1] == "END") {
            ended_ = true;
            endLine_ = lineNumber;
            if (words.size() > 2 && words[2].starts_with('+')) out.endAfterNanos = gameTime(words[used++]);
            endOfRecording(read);
        } else {
            out.key = key(words[1]);
        }
        if (words.size() > used) fail("unexpected " + quoted(words[used]) + " after the key (a comment starts with #)");
        // Hashes the absolute read and the key's name, not the text as typed. After read 10, "+2
        // a" and "12 a" therefore hash alike, and spacing and comments do not count. END is not
        // hashed; endOfRecording checks it instead.
        if (out.key) covered(scriptKeyLine(read, *scriptNameOf(*out.key)));
        script_.lines.push_back(out);
        previousRead_ = read;
    }

    // Moves the script out, so the Reader is of no use afterwards.
    InputScript finish() {
        script_.path = path_;
        return std::move(script_);
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw lineError(path_, lineNumber_, what); }

    // Turns "+3" after read 10 into 13 and takes "13" as it is. The result lies between 1 and
    // kLargestRead and is never below the previous read. An equal read is allowed, so a WAIT, a
    // CHECK and a key can share one.
    long readNumber(std::string_view word) const {
        const bool relative = word.front() == '+';
        const std::string_view digits = relative ? word.substr(1) : word;
        if (!allDigits(digits)) {
            if (word.front() == '-' && allDigits(word.substr(1)))
                fail("read numbers start at 1, not " + shownText(word, kShownWordLength));
            fail(quoted(word) + " is not a read number (NUMBER or +NUMBER)");
        }
        int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        const std::string beyond = "read number " + shownText(word, kShownWordLength) +
                                   " is too large: no run reaches a read beyond " + std::to_string(kLargestRead);
        // The number is bounded before it is added to the previous read, so the sum cannot
        // overflow; the sum is then tested against the same limit.
        if (error != std::errc{} || value > kLargestRead) fail(beyond);
        const int64_t sum = relative ? previousRead_ + value : value;
        if (sum > kLargestRead) fail(beyond);
        const long read = static_cast<long>(sum);
        if (read < 1) {
            if (relative)
                fail(shownText(word, kShownWordLength) + " on the first line is read 0; read numbers start at 1");
            fail("read numbers start at 1, not 0");
        }
        if (read < previousRead_)
            fail("read " + std::to_string(read) + " comes before read " + std::to_string(previousRead_) + " of line " +
                 std::to_string(previousLine_) + "; read numbers never go backwards");
        return read;
    }

    // "+40000ns": how far into the stretch before the END's read the run stopped.
    int64_t gameTime(std::string_view word) const {
        // The caller has already seen the plus sign. "+40000ns" becomes "40000ns" and then
        // "40000"; "+ns" leaves nothing, which allDigits refuses.
        std::string_view digits = word.substr(1);
        const bool inNanoseconds = digits.ends_with(kNanoseconds);
        if (inNanoseconds) digits.remove_suffix(kNanoseconds.size());
        if (!inNanoseconds || !allDigits(digits)) fail(quoted(word) + " is not a game time after END (+NUMBERns)");
        int64_t nanos = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), nanos);
        if (error != std::errc{} || nanos > kLongestGameTime)
            fail("game time " + shownText(word, kShownWordLength) + " is too large");
        return nanos;
    }

    // "WAIT MILLISECONDS" or "CHECK SCREEN STATE", after the read number.
    void note(long read, const std::vector<std::string_view>& words) {
        // The counts include the read number and the word itself: a WAIT line has exactly three
        // words, a CHECK line four or five.
        const size_t wanted = words[1] == "WAIT" ? 3 : 4;
        // A check may hold a third hash.
        const size_t most = words[1] == "WAIT" ? wanted : wanted + 1;
        if (words.size() < wanted)
            fail(words[1] == "WAIT" ? "WAIT needs the milliseconds the game stood waiting"
                                    : "CHECK needs two hashes of 16 hexadecimal digits");
        if (words.size() > most) fail("unexpected " + quoted(words[most]) + " (a comment starts with #)");
        if (words[1] == "WAIT") {
            int64_t millis = 0;
            const auto [end, error] = std::from_chars(words[2].data(), words[2].data() + words[2].size(), millis);
            // allDigits refuses "-5" and "5x", which from_chars would take in whole or in part;
            // the error code catches a number too large for 64 bits.
            if (!allDigits(words[2]) || error != std::errc{} || millis > kLongestWaitMillis)
                fail(quoted(words[2]) + " is not a wait in milliseconds (at most a day)");
            // Remembering one read is enough because equal reads stand together. The initial 0
            // matches no line, as reads start at 1.
            if (read == lastWaitRead_)
                fail("a second WAIT for read " + std::to_string(read) + " (the first is on line " +
                     std::to_string(lastWaitLine_) + ")");
            script_.waitMillis[read] = millis;
            lastWaitRead_ = read;
            lastWaitLine_ = lineNumber_;
            covered(scriptWaitLine(read, millis));
            return;
        }
        ScriptCheck check{read, hash(words[2]), hash(words[3]), lineNumber_, std::nullopt};
        if (words.size() == wanted + 1) check.lines = hash(words[wanted]);
        // Must run before the check is stored: it compares with the first check in the list, and
        // the script's first check, finding none, sets the kind for the rest.
        checkLines(check);
        script_.checks.push_back(check);
    }

    // A key or WAIT line: the next check covers it.
    void covered(const std::string& line) {
        lines_.add(line);
        // Keeps the earliest such line, the one to name in an error. Line numbers start at 1, so 0
        // means that every line is covered.
        if (!firstUncovered_) firstUncovered_ = lineNumber_;
    }

    // A check of three hashes holds for the lines before it; every check of
    // the script has as many hashes as the first.
    void checkLines(const ScriptCheck& check) {
        const bool holdsLines = check.lines.has_value();
        if (!script_.checks.empty() && script_.checks.front().lines.has_value() != holdsLines)
            fail(std::string("a check of ") + (holdsLines ? "three" : "two") + " hashes after one of " +
                 (holdsLines ? "two" : "three") + " (line " + std::to_string(script_.checks.front().lineNumber) +
                 "): a recording's checks are all of one kind");
        if (!holdsLines) return;
        // The hash is not restarted at a check, so each check answers for all key and WAIT lines
        // from the top of the script.
        if (*check.lines != lines_.value())
            fail(
                "the key and WAIT lines before this check are not those it was recorded after: one was deleted, "
                "added, changed or moved");
        firstUncovered_ = 0;
    }

    // A recording whose checks cover its lines ends with a check at the
    // END's read, after every key and WAIT line.
    void endOfRecording(long read) {
        // Scripts without checks, or with two-hash checks, make no claim about their lines and may
        // end anywhere.
        if (script_.checks.empty() || !script_.checks.back().lines) return;
        const ScriptCheck& last = script_.checks.back();
        if (firstUncovered_)
            throw lineError(path_, firstUncovered_,
                            "a line after the recording's last check (line " + std::to_string(last.lineNumber) +
                                "), which covers every line before its END: it was added or moved");
        // If the last check is at read 120, an END at 125 is refused. An END before 120 has
        // already failed in readNumber.
        if (last.read != read)
            fail("END at read " + std::to_string(read) + ", but the recording ended at read " +
                 std::to_string(last.read) + " (its last check, line " + std::to_string(last.lineNumber) +
                 "): the END was moved");
    }

    uint64_t hash(std::string_view word) const {
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
        // Sixteen digits fill 64 bits exactly, so no value overflows. The test of the end catches
        // a foreign character inside the word, such as the x of a "0x" prefix.
        if (word.size() != 16 || error != std::errc{} || end != word.data() + word.size())
            fail(quoted(word) + " is not a hash of 16 hexadecimal digits");
        return value;
    }

    Keystroke key(std::string_view word) const {
        if (const auto k = keystrokeNamed(word)) return *k;
        // Looked up only once the exact name has failed, to offer the right spelling in the
        // message; the word is still refused.
        const std::string_view meant = nameInOtherCase(word);
        if (!meant.empty())
            fail("unknown key " + quoted(word) + " (key names are upper case: " + std::string(meant) + ")");
        fail("unknown key " + quoted(word) +
             " (a key is ESC ENTER SPACE TAB BACKSPACE UP DOWN LEFT RIGHT END or one printable character)");
    }

    // A reference, so the path must outlive the Reader. parseInputScript keeps its Reader within
    // the call.
    const std::string& path_;
    InputScript script_;
    int lineNumber_ = 0;
    long previousRead_ = 0;  // a relative first line counts from 0
    int previousLine_ = 0;
    bool ended_ = false;
    int endLine_ = 0;
    long lastWaitRead_ = 0;  // reads never go backwards: a second WAIT for one read follows the first
    int lastWaitLine_ = 0;
    ScriptLinesHash lines_;   // of the key and WAIT lines so far
    int firstUncovered_ = 0;  // the first key or WAIT line after the last check
};

UsageError tooLarge(const std::string& path) {
    return fileError(path, "more than " + std::to_string(kLargestScript >> 20) + " MiB: this is not an input script");
}

}  // namespace

// The checks hash this exact text, "12 a" for read 12 and key a. Changing the spelling here or in
// scriptWaitLine would make the checks of existing recordings fail.
std::string scriptKeyLine(long read, std::string_view keyName) {
    return std::to_string(read) + " " + std::string(keyName);
}

std::string scriptWaitLine(long read, int64_t millis) {
    return std::to_string(read) + " WAIT " + std::to_string(millis);
}

// Stops at the first bad line. An empty text, or one without END, is no error here and gives a
// script with what was found.
InputScript parseInputScript(std::string_view text, const std::string& path) {
    if (text.size() > kLargestScript) throw tooLarge(path);
    Reader reader(path);
    // Left in place, the mark would stick to the first read number and make it unreadable.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline is still read, and a newline at the very end adds no empty
        // line after it.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on DOS or Windows
        ++lineNumber;
        if (line.size() > kLongestLine)
            throw lineError(
                path, lineNumber,
                "a line of more than " + std::to_string(kLongestLine) + " bytes: this is not an input script");
        reader.line(line, lineNumber);
    }
    return reader.finish();
}

InputScript loadInputScript(const std::string& path) {
    std::FILE* file = openInput(path);
    if (!file) throw fileError(path, std::string("cannot read: ") + std::strerror(errno));
    std::string text;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Tested before the append, so the text never grows past the limit however large the file
        // is.
        if (text.size() + n > kLargestScript) {
            std::fclose(file);
            throw tooLarge(path);
        }
        text.append(chunk, n);
    }
    // fread returns 0 both at the end and on an error, and ferror tells them apart. errno is saved
    // first because fclose may change it.
    const int readError = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (readError) throw fileError(path, std::string("cannot read: ") + std::strerror(readError));
    return parseInputScript(text, path);
}
