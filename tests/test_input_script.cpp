// Input scripts: what a good script feeds, and every kind of bad line
// refused with its file and line number before anything runs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "programs/session/input_script.h"
#include "programs/session/key_names.h"
#include "programs/session/usage_error.h"
#include "support/keys.h"
#include "support/temp_dir.h"

namespace {

::testing::AssertionResult startsWith(const std::string& text, const std::string& prefix) {
    // Returning an AssertionResult instead of a bool lets a failed EXPECT_TRUE print both texts.
    if (text.starts_with(prefix)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\"\ndoes not start with\n\"" << prefix << "\"";
}

// (read, key) per line; no key is END.
struct Expected {
    long read;
    std::optional<Keystroke> key;
};

// Keeps only what the feed acts on. Line numbers and the game time of an END are dropped, so tests
// that care about them read the ScriptLine itself.
std::vector<Expected> fed(const InputScript& s) {
    std::vector<Expected> out;
    for (const ScriptLine& l : s.lines) out.push_back({l.read, l.key});
    return out;
}

bool operator==(const Expected& a, const Expected& b) {
    // The has_value test comes first, so both keys exist or neither does when the next line looks
    // inside them. Two ENDs at the same read are equal.
    if (a.read != b.read || a.key.has_value() != b.key.has_value()) return false;
    return !a.key || (a.key->charCode == b.key->charCode && a.key->scanCode == b.key->scanCode);
}

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails. The
// codes are printed as numbers because a key may be a control character.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.read << ' ';
    if (e.key)
        *os << '{' << int(e.key->charCode) << ',' << int(e.key->scanCode) << '}';
    else
        *os << "END";
}

const std::optional<Keystroke> kEnd = std::nullopt;

struct GoodCase {
    const char* what;
    const char* text;
    std::vector<Expected> lines;
};

TEST(InputScript, GoodScriptsFeedTheirKeysBeforeTheirReads) {
    // In the first case the reads add up as 1510, 1511, 1551, 1551 and 1851: +0 puts two keys
    // before the same read. The byte-order mark is a string literal of its own because a
    // hexadecimal escape takes in all the hexadecimal digits that follow, and the 1 of the next
    // line would become part of it.
    const GoodCase cases[] = {
        {"the format's own example",
         "# comment to the end of the line; blank lines are ignored\n"
         "1510 SPACE     # absolute\n"
         "+1   SPACE     # relative\n"
         "\n"
         "+40  LEFT\n"
         "+0   7         # a printable character stands for itself\n"
         "+300 END       # the run stops just before this read\n",
         {{1510, charKey(' ')}, {1511, charKey(' ')}, {1551, scanKey(kScanLeft)}, {1551, charKey('7')}, {1851, kEnd}}},
        {"every name",
         "1 ESC\n2 ENTER\n3 SPACE\n4 TAB\n5 BACKSPACE\n6 UP\n7 DOWN\n8 LEFT\n9 RIGHT\n10 END\n",
         {{1, charKey(27)},
          {2, charKey('\r')},
          {3, charKey(' ')},
          {4, charKey('\t')},
          {5, charKey('\b')},
          {6, scanKey(kScanUp)},
          {7, scanKey(kScanDown)},
          {8, scanKey(kScanLeft)},
          {9, scanKey(kScanRight)},
          {10, kEnd}}},
        {"a relative first line counts from 0", "+5 y\n+0 n\n", {{5, charKey('y')}, {5, charKey('n')}}},
        {"absolute and relative mixed",
         "3 a\n+2 b\n9 c\n+1 d\n",
         {{3, charKey('a')}, {5, charKey('b')}, {9, charKey('c')}, {10, charKey('d')}}},
        {"tabs, a comment against the key, CR LF ends",
         "\t 7\tb#no space before it\r\n  8 !  \r\n",
         {{7, charKey('b')}, {8, charKey('!')}}},
        {"no newline at the end", "4 q", {{4, charKey('q')}}},
        {"comments and blank lines after END", "2 END\n# done\n\n   \n", {{2, kEnd}}},
        {"nothing but comments", "# nothing\n\n", {}},
        {"an empty file", "", {}},
        {"leading zeros", "007 x\n", {{7, charKey('x')}}},
        {"a UTF-8 byte-order mark before the first line",
         "\xEF\xBB\xBF"
         "1 a\n",
         {{1, charKey('a')}}},
        {"END with the game time after the read before", "1 a\n5 END +40000ns\n", {{1, charKey('a')}, {5, kEnd}}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument only names the script, for its path and its messages; no file is
        // opened.
        EXPECT_EQ(fed(parseInputScript(c.text, "good.keys")), c.lines);
    }
}

TEST(InputScript, LinesKeepTheirLineNumbersInTheFile) {
    const InputScript s = parseInputScript("# one\n\n3 a\n# four\n5 END\n", "n.keys");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].lineNumber, 3);
    EXPECT_EQ(s.lines[1].lineNumber, 5);
    EXPECT_EQ(s.path, "n.keys");
}

TEST(InputScript, EveryPrintableCharacterButSpaceAndHashStandsForItself) {
    // 33 to 126 is printable ASCII without the space. The space has a name of its own, and #
    // begins a comment.
    for (int c = 33; c <= 126; ++c) {
        if (c == '#') continue;
        const std::string text = "1 " + std::string(1, char(c)) + "\n";
        const InputScript s = parseInputScript(text, "c.keys");
        // Must stop the test here: the next line takes the first entry, which an empty script does
        // not have.
        ASSERT_EQ(s.lines.size(), 1u) << c;
        EXPECT_EQ(fed(s)[0], (Expected{1, charKey(char(c))})) << c;
    }
}

struct BadCase {
    const char* text;
    // Counted from 1, with comments and blank lines included.
    int line;
    const char* message;  // how the message starts after "FILE:LINE: "
};

TEST(InputScript, BadLinesAreRefusedWithFileAndLineNumber) {
    // Among the limits: a day is 24 x 60 x 60 x 1000 = 86400000 milliseconds, so 86400001 is one
    // too many. +0 on the first line counts from 0 and gives read 0, below the first read. WAIT
    // and CHECK lines obey the same order as keys: a key at read 3 is refused after a WAIT at read
    // 5, and a CHECK is refused after END.
    const BadCase cases[] = {
        {"1 FOO\n", 1, "unknown key 'FOO'"},
        {"1 SPACE\n2 esc\n", 2, "unknown key 'esc' (key names are upper case: ESC)"},
        {"1 End\n", 1, "unknown key 'End' (key names are upper case: END)"},
        {"1 ab\n", 1, "unknown key 'ab'"},
        {"1 \xc3\xa9\n", 1, "unknown key '\\xc3\\xa9'"},
        {"1 \x01\n", 1, "unknown key '\\x01'"},
        {"1\n", 1, "a key must follow the read number"},
        {"1 # the key forgotten\n", 1, "a key must follow the read number"},
        {"1 a b\n", 1, "unexpected 'b' after the key (a comment starts with #)"},
        {"1 END now\n", 1, "unexpected 'now' after the key"},
        {"1 END +5\n", 1, "'+5' is not a game time after END (+NUMBERns)"},
        {"1 END +ns\n", 1, "'+ns' is not a game time after END"},
        {"1 END +5us\n", 1, "'+5us' is not a game time after END"},
        {"1 END +99999999999999999999ns\n", 1, "game time +99999999999999999999ns is too large"},
        {"1 END +5ns x\n", 1, "unexpected 'x' after the key"},
        {"1 a +5ns\n", 1, "unexpected '+5ns' after the key"},
        {"x a\n", 1, "'x' is not a read number (NUMBER or +NUMBER)"},
        {"+ a\n", 1, "'+' is not a read number"},
        {"12a b\n", 1, "'12a' is not a read number"},
        {"+-3 a\n", 1, "'+-3' is not a read number"},
        {"0 a\n", 1, "read numbers start at 1, not 0"},
        {"-2 a\n", 1, "read numbers start at 1, not -2"},
        {"+0 a\n", 1, "+0 on the first line is read 0; read numbers start at 1"},
        {"# one\n\n5 a\n\n3 b\n", 5, "read 3 comes before read 5 of line 3; read numbers never go backwards"},
        {"99999999999999999999999 a\n", 1, "read number 99999999999999999999999 is too large"},
        {"1 a\n+99999999999999999999 b\n", 2, "read number +99999999999999999999 is too large"},
        {"1 END\n2 a\n", 2, "nothing but comments may follow END (line 1)"},
        {"1 END\n\n1 END\n", 3, "nothing but comments may follow END (line 1)"},
        {"1 WAIT\n", 1, "WAIT needs the milliseconds the game stood waiting"},
        {"1 WAIT 1.5\n", 1, "'1.5' is not a wait in milliseconds (at most a day)"},
        {"1 WAIT 86400001\n", 1, "'86400001' is not a wait in milliseconds"},
        {"1 WAIT 5 6\n", 1, "unexpected '6' (a comment starts with #)"},
        {"1 CHECK 0123456789abcdef\n", 1, "CHECK needs two hashes of 16 hexadecimal digits"},
        {"1 CHECK 0123456789abcde 0123456789abcdef\n", 1, "'0123456789abcde' is not a hash of 16 hexadecimal digits"},
        {"1 CHECK 0123456789abcdeg 0123456789abcdef\n", 1, "'0123456789abcdeg' is not a hash"},
        {"1 END\n1 CHECK 0123456789abcdef 0123456789abcdef\n", 2, "nothing but comments may follow END (line 1)"},
        {"5 WAIT 10\n3 a\n", 2, "read 3 comes before read 5 of line 1"},
        {"1 SPACE\n2 WAIT 10\n2 CHECK 0123456789abcdef 0123456789abcdef\n2 WAIT 30\n", 4,
         "a second WAIT for read 2 (the first is on line 2)"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseInputScript(c.text, "bad.keys");
            // Records the failure and lets the loop go on to the next case, so one run shows every
            // bad line that was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            // Only the start is compared, so a message may go on with more detail than the table
            // gives.
            EXPECT_TRUE(startsWith(e.what(), "bad.keys:" + std::to_string(c.line) + ": " + c.message));
        }
    }
}

TEST(InputScript, AScriptGivenAsTextIsHeldToTheLimitOfAFile) {
    // 16 x 1048576 = 16777216 newlines, exactly the limit. Blank lines are legal, so only the size
    // can decide between this text and one byte more.
    const std::string within((16u << 20), '\n');
    EXPECT_TRUE(parseInputScript(within, "t.keys").lines.empty());
    try {
        parseInputScript(within + "\n", "t.keys");
        ADD_FAILURE() << "16 MiB and a byte accepted";
    } catch (const UsageError& e) {
        // No line number here: the script is refused as a whole, not for one of its lines.
        EXPECT_EQ(std::string(e.what()), "t.keys: more than 16 MiB: this is not an input script");
    }
}

TEST(InputScript, EndMayGiveTheGameTimeAfterTheReadBefore) {
    const InputScript s = parseInputScript("3 END +1234ns\n", "t.keys");
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].endAfterNanos, std::optional<int64_t>(1234));
    // Without a time the field stays empty, which is not the same as a time of zero.
    EXPECT_EQ(parseInputScript("3 END\n", "t.keys").lines[0].endAfterNanos, std::nullopt);
    // Keys typed in the stretch before the END's game time come before it.
    const InputScript typed = parseInputScript("3 LEFT\n3 7\n3 END +1234ns\n", "t.keys");
    // Three entries may share read 3, and they keep the order of the file, with the END last.
    EXPECT_EQ(fed(typed), (std::vector<Expected>{{3, scanKey(kScanLeft)}, {3, charKey('7')}, {3, kEnd}}));
    EXPECT_EQ(typed.lines.back().endAfterNanos, std::optional<int64_t>(1234));
}

// What a recording notes beside the keys: how long each wait stood, and the
// screen and the state every so often. Neither is a key the feed types.
TEST(InputScript, WaitAndCheckLinesAreNotedApartFromTheKeys) {
    // A WAIT moves the base for relative numbers just as a key does: +1 WAIT after read 1 is read
    // 2, and the +0 SPACE after it is read 2 as well.
    const InputScript s = parseInputScript(
        "1 WAIT 2350\n"
        "1 SPACE\n"
        "+1 WAIT 0\n"
        "+0 SPACE\n"
        "1000 CHECK 6a8de8b5fd9c7796 00000000000000ff\n"
        "1500 CHECK FFFFFFFFFFFFFFFF 0123456789abcdef\n"
        "1500 END\n",
        "r.keys");
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[0].read, 1);
    EXPECT_EQ(s.lines[1].read, 2);
    EXPECT_EQ(s.lines[2].read, 1500);
    EXPECT_FALSE(s.lines[2].key);
    // Keyed by read number, which is why a script may hold only one WAIT for each read. A wait of
    // 0 is stored and not treated as missing.
    EXPECT_EQ(s.waitMillis, (std::map<long, int64_t>{{1, 2350}, {2, 0}}));
    ASSERT_EQ(s.checks.size(), 2u);
    EXPECT_EQ(s.checks[0].read, 1000);
    // The first hash is the screen and the second the state. Leading zeros count towards the 16
    // digits, and upper-case digits are accepted too, as the second CHECK shows.
    EXPECT_EQ(s.checks[0].screen, 0x6a8de8b5fd9c7796u);
    EXPECT_EQ(s.checks[0].state, 0xffu);
    EXPECT_EQ(s.checks[0].lineNumber, 5);
    EXPECT_EQ(s.checks[1].screen, ~uint64_t{0});
}

// A message goes to a terminal: the bytes of a hostile script cannot act on
// it, cut it short or flood it.
TEST(InputScript, MessagesShowTheScriptsBytesEscapedAndCut) {
    // One mebibyte without a space. As a whole line it is refused for its length; cut to 4000
    // characters it fits in a line and reaches the check of the read number.
    const std::string longWord(1 << 20, 'W');
    // The texts are std::string because one holds a zero byte: its length of 6 is given, where a
    // plain C string would end after the a. Long words are shown as their first 40 characters and
    // three dots, so x is followed by 39 W. A backslash is doubled, so that an escaped byte cannot
    // be mistaken for text typed in the script.
    const struct {
        std::string text, message;
    } cases[] = {
        {"1 \x1b]0;owned\x07\x1b[2J\n",
         "m.keys:1: unknown key '\\x1b]0;owned\\x07\\x1b[2J' (a key is ESC ENTER SPACE TAB BACKSPACE UP DOWN LEFT "
         "RIGHT END or one printable character)"},
        {std::string("1 a\0b\n", 6),
         "m.keys:1: unknown key 'a\\x00b' (a key is ESC ENTER SPACE TAB BACKSPACE UP DOWN LEFT RIGHT END or one "
         "printable character)"},
        {"1 back\\slash\n", "m.keys:1: unknown key 'back\\\\slash' (a key is"},
        // Appended, not "x" + word: GCC 12 at -O3 sees a false overlap in that.
        {std::string("x").append(longWord, 0, 4000) + " a\n",
         std::string("m.keys:1: 'x").append(39, 'W') + "...' is not a read number"},
        {std::string("1 ").append(longWord) + "\n",
         "m.keys:1: a line of more than 4096 bytes: this is not an input script"},
        // Found by fuzzing: a long relative read number that comes to read 0.
        {std::string("+").append(400, '0') + " a\n",
         std::string("m.keys:1: +").append(39, '0') + "... on the first line is read 0"},
        {"1 a\n\xEF\xBB\xBF"
         "2 b\n",
         "m.keys:2: '\\xef\\xbb\\xbf2' is not a read number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            parseInputScript(c.text, "m.keys");
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            const std::string what = e.what();
            EXPECT_TRUE(startsWith(what, c.message));
            // Holds even for the script of a mebibyte, so the length of a message does not follow
            // the length of its input.
            EXPECT_LT(what.size(), 200u);
            // A raw byte above 126 fails whether char is signed or not: it is then either negative
            // or greater than the tilde.
            for (const char b : what) EXPECT_TRUE(b >= ' ' && b <= '~') << int(b);
        }
    }
}

TEST(InputScript, TheFirstBadLineIsTheOneReported) {
    try {
        parseInputScript("1 a\n2 BAD\n3 WORSE\n", "f.keys");
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        EXPECT_TRUE(startsWith(e.what(), "f.keys:2: unknown key 'BAD'"));
    }
}

using ScriptFileTest = TempDirTest;

TEST_F(ScriptFileTest, AFileIsReadWhole) {
    write("s.keys", "1 SPACE\n+1 SPACE\n+10 END\n");
    const InputScript s = loadInputScript(path("s.keys"));
    // The relative numbers add up as in a script given as text: 1, then 2, then 12.
    EXPECT_EQ(fed(s), (std::vector<Expected>{{1, charKey(' ')}, {2, charKey(' ')}, {12, kEnd}}));
    EXPECT_EQ(s.path, path("s.keys"));
}

TEST_F(ScriptFileTest, AFileThatCannotBeReadIsRefused) {
    // The first two messages end in the system's own words for the error. /dev/zero has no end, so
    // loading must stop once the limit is passed instead of reading until the file ends.
    const struct {
        std::string path, message;
    } cases[] = {
        {dir + "/missing.keys", dir + "/missing.keys: cannot read: No such file or directory"},
        {dir, dir + ": cannot read: Is a directory"},
        {"/dev/zero", "/dev/zero: more than 16 MiB: this is not an input script"},
    };
    for (const auto& c : cases) {
        try {
            loadInputScript(c.path);
            ADD_FAILURE() << c.path << " accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(ScriptFileTest, AFileJustWithinTheLimitIsRead) {
    const std::string path = dir + "/s.keys";
    // The six bytes before the filler bring the line to exactly 4096 bytes, the longest a line may
    // be.
    std::string line = "1 a # " + std::string(4096 - 6, 'c') + "\n";
    ASSERT_EQ(line.size(), 4097u);  // 4096 bytes and the newline
    std::string text;
    while (text.size() + line.size() <= (16u << 20)) text += line;
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before it is loaded.
    std::ofstream(path, std::ios::binary) << text;
    // 4097 x 4095 = 16777215, so 4095 lines fit and the file stays one byte under the limit.
    EXPECT_EQ(loadInputScript(path).lines.size(), text.size() / line.size());
    // Adds 16777216 - 16777215 + 1 = 2 newlines, which takes the file one byte past the limit with
    // nothing but blank lines.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string((16u << 20) - text.size() + 1, '\n');
    try {
        loadInputScript(path);
        ADD_FAILURE() << "a file of 16 MiB and a byte accepted";
    } catch (const UsageError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": more than 16 MiB: this is not an input script");
    }
}

TEST(KeyNames, EveryKeyAScriptCanHoldReadsBackAsItself) {
    std::vector<Keystroke> keys = {charKey(27),        charKey('\r'),      charKey(' '),
                                   charKey('\t'),      charKey('\b'),      scanKey(kScanUp),
                                   scanKey(kScanDown), scanKey(kScanLeft), scanKey(kScanRight)};
    // 93 characters join the nine named keys: 94 from 33 to 126, less the #.
    for (int c = 33; c <= 126; ++c)
        if (c != '#') keys.push_back(charKey(char(c)));
    for (const Keystroke k : keys) {
        const auto name = scriptNameOf(k);
        ASSERT_TRUE(name) << int(k.charCode) << ',' << int(k.scanCode);
        // The way back through the parser's own table: a name that scriptNameOf writes must be one
        // that a script line accepts, or a recording could not be played again.
        const auto back = keystrokeNamed(*name);
        ASSERT_TRUE(back) << *name;
        EXPECT_EQ(back->charCode, k.charCode) << *name;
        // Both codes are compared, because the arrow keys are told apart by their scan codes.
        EXPECT_EQ(back->scanCode, k.scanCode) << *name;
    }
}

TEST(KeyNames, NamedKeysAreWrittenByName) {
    // The round trip above would pass with any consistent set of names; these cases pin the
    // spelling that scripts use.
    const std::pair<Keystroke, const char*> cases[] = {{charKey(' '), "SPACE"},
                                                       {charKey(27), "ESC"},
                                                       {scanKey(kScanUp), "UP"},
                                                       {charKey('\r'), "ENTER"},
                                                       {charKey('y'), "y"}};
    for (const auto& [k, name] : cases) EXPECT_EQ(scriptNameOf(k), std::optional<std::string>(name));
}

TEST(KeyNames, KeysAScriptCannotHoldHaveNoName) {
    // The # would start a comment, and 1, 127 and 200 lie outside the printable range. The last
    // key is an a that also carries scan code 30; written as a plain a it would read back without
    // that code, so it gets no name.
    const Keystroke cases[] = {charKey('#'), scanKey(15) /* Shift+Tab */, charKey(1),
                               charKey(127), charKey(char(200)),          {'a', 30}};
    for (const Keystroke k : cases) EXPECT_FALSE(scriptNameOf(k)) << int(k.charCode) << ',' << int(k.scanCode);
}

}  // namespace
