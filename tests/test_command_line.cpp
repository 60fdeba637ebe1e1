// The command line: the argument lists the process takes, and the one-line
// message for each it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "programs/desktop/command_line.h"
#include "programs/session/usage_error.h"

namespace {

using Args = std::vector<std::string>;

// What a run's options come to, written out for comparison.
std::string describe(const CommandLine& c) {
    // Writes a parsed command line as one string, so that a case checks every listed option with a
    // single comparison. An option at its default adds nothing, so plain "window" also proves that
    // nothing else was set. Help and version return before the options are looked at.
    if (c.action == Action::showHelp) return "help";
    if (c.action == Action::showVersion) return "version";
    const Options& o = c.options;
    std::string s = o.headless ? "headless" : "window";
    // The order of the parts is fixed here, not taken from the arguments: a list giving
    // --screenshot, --record and --keys in that order still reads keys, record, shot.
    if (o.keysPath) s += " keys=" + *o.keysPath;
    if (o.recordPath) s += " record=" + *o.recordPath;
    if (o.tracePath) s += " trace=" + *o.tracePath;
    // An empty beforeRead stands for the end of the run. Requests are written in stored order with
    // repeats kept, so 3=s.png given twice must show as two shots.
    for (const ScreenshotRequest& r : o.screenshots)
        s += " shot(" + (r.beforeRead ? std::to_string(*r.beforeRead) : std::string("end")) + ")=" + r.path;
    const WindowOptions& w = o.window;
    if (w.fullscreen) s += " fullscreen";
    // Scale 0 means that no scale was given, which cannot clash with a real one because the option
    // takes 1 to 16.
    if (w.scale) s += " scale=" + std::to_string(w.scale);
    if (w.shape == PixelShape::square) s += " square";
    if (w.integerScaling) s += " integer";
    if (w.pauseWhenInactive) s += " pause-when-inactive";
    // The automatic choice prints nothing, so gpu followed by auto must come out as plain
    // "window": the last --renderer wins, unlike --keys, which may be given only once.
    if (w.renderer == RendererChoice::gpu) s += " renderer=gpu";
    if (w.renderer == RendererChoice::software) s += " renderer=software";
    if (o.stats) s += " stats";
    return s;
}

struct GoodCase {
    // The arguments without the program's own name; the empty list is a valid run in a window.
    Args args;
    const char* options;
};

// A value may follow its option or be joined by '='. In --screenshot=7=x=y.png the first '=' ends
// the option name, the next ends WHEN, and the rest, x=y.png, is the file name. Joining also lets
// a value begin with dashes: --keys=--odd is taken, while --keys followed by --headless is refused
// as lacking its name.
TEST(CommandLine, GoodArgumentListsGiveTheirOptions) {
    // Help and version settle the result as soon as they are met, so an unknown option or a
    // missing value after them is not reported.
    const GoodCase cases[] = {
        {{}, "window"},
        {{"--keys", "run.keys"}, "window keys=run.keys"},
        {{"--record", "new.keys"}, "window record=new.keys"},
        {{"--headless", "--keys", "a.keys", "--screenshot", "1510=a.png", "--screenshot", "end=b.png", "--trace",
          "t.jsonl"},
         "headless keys=a.keys trace=t.jsonl shot(1510)=a.png shot(end)=b.png"},
        {{"--keys=a.keys", "--trace=t.jsonl", "--screenshot=7=x=y.png"},
         "window keys=a.keys trace=t.jsonl shot(7)=x=y.png"},
        {{"--headless"}, "headless"},
        {{"--screenshot", "end=e.png", "--headless", "--record", "r.keys", "--keys", "k.keys"},
         "headless keys=k.keys record=r.keys shot(end)=e.png"},
        {{"--screenshot", "3=s.png", "--screenshot", "3=s.png"}, "window shot(3)=s.png shot(3)=s.png"},
        {{"--keys", "-"}, "window keys=-"},  // a file called "-" is a file like another
        {{"--keys=--odd"}, "window keys=--odd"},
        {{"--help"}, "help"},
        {{"-h"}, "help"},
        {{"--version"}, "version"},
        {{"--fullscreen", "--scale", "3", "--square-pixels", "--integer-scaling", "--pause-when-inactive"},
         "window fullscreen scale=3 square integer pause-when-inactive"},
        {{"--scale=16"}, "window scale=16"},
        {{"--headless", "--help", "--no-such-option"}, "help"},
        {{"--version", "--keys"}, "version"},
        {{"--renderer", "software", "--stats"}, "window renderer=software stats"},
        {{"--renderer=gpu"}, "window renderer=gpu"},
        {{"--renderer", "gpu", "--renderer", "auto"}, "window"},
        {{"--headless", "--stats"}, "headless stats"},
    };
    for (const GoodCase& c : cases) {
        // All the cases fail at the same source line, so the trace prints the arguments of the one
        // that did.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(describe(parseCommandLine(c.args)), c.options);
    }
}

struct BadCase {
    Args args;
    // The whole text of the exception, compared exactly, so rewording a message means changing its
    // case here.
    const char* message;
};

TEST(CommandLine, BadArgumentListsAreRefusedWithOneLine) {
    // The arguments are judged from left to right, so --bogus before --help is still an error.
    // Numbers must be digits throughout: 2x and +3 are refused, and a read number too long to hold
    // gets the same message as a word instead of wrapping round. An empty file name after WHEN=
    // has a message of its own.
    const BadCase cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (kelvora --help lists the options)"},
        {{"--keys=a", "-x"}, "unexpected argument '-x'"},
        {{"--scale", "0"}, "--scale takes a whole number from 1 to 16, not '0'"},
        {{"--scale=17"}, "--scale takes a whole number from 1 to 16, not '17'"},
        {{"--scale", "2x"}, "--scale takes a whole number from 1 to 16, not '2x'"},
        {{"--scale"}, "--scale needs a whole number"},
        {{"run.keys"}, "unexpected argument 'run.keys'"},
        {{"--keys"}, "--keys needs a file name"},
        {{"--keys="}, "--keys needs a file name"},
        {{"--keys", "--headless"}, "--keys needs a file name"},
        {{"--record"}, "--record needs a file name"},
        {{"--trace"}, "--trace needs a file name"},
        {{"--keys", "a", "--keys", "b"}, "--keys given twice"},
        {{"--trace", "a", "--trace=b"}, "--trace given twice"},
        {{"--record", "a", "--record", "a"}, "--record given twice"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--help=me"}, "--help takes no value"},
        {{"--screenshot"}, "--screenshot needs WHEN=FILE"},
        {{"--screenshot", "a.png"}, "--screenshot needs WHEN=FILE, not 'a.png'"},
        {{"--screenshot", "0=a.png"}, "--screenshot: WHEN must be a read number from 1 or 'end', not '0'"},
        {{"--screenshot", "-3=a.png"}, "--screenshot: WHEN must be a read number from 1 or 'end', not '-3'"},
        {{"--screenshot", "+3=a.png"}, "--screenshot: WHEN must be a read number from 1 or 'end', not '+3'"},
        {{"--screenshot", "soon=a.png"}, "--screenshot: WHEN must be a read number from 1 or 'end', not 'soon'"},
        {{"--screenshot", "END=a.png"}, "--screenshot: WHEN must be a read number from 1 or 'end', not 'END'"},
        {{"--screenshot", "=a.png"}, "--screenshot: WHEN must be a read number from 1 or 'end', not ''"},
        {{"--screenshot", "99999999999999999999999=a.png"},
         "--screenshot: WHEN must be a read number from 1 or 'end', not '99999999999999999999999'"},
        {{"--screenshot", "5="}, "--screenshot 5=: the file name is missing"},
        {{"--screenshot=end="}, "--screenshot end=: the file name is missing"},
        {{"--bogus", "--help"}, "unknown option '--bogus' (kelvora --help lists the options)"},
        {{"--renderer", "bogus"}, "--renderer takes auto, gpu or software, not 'bogus'"},
        {{"--renderer=GPU"}, "--renderer takes auto, gpu or software, not 'GPU'"},
        {{"--renderer"}, "--renderer needs auto, gpu or software"},
        {{"--renderer", "--stats"}, "--renderer needs auto, gpu or software"},
        {{"--stats=yes"}, "--stats takes no value"},
        {{"-h=me"}, "unexpected argument '-h=me'"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        try {
            const CommandLine parsed = parseCommandLine(c.args);
            // Reached only when nothing was thrown; it shows what the bad list was taken for, and
            // the loop goes on to the next case.
            ADD_FAILURE() << "accepted as " << describe(parsed);
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(CommandLine, TheHelpNamesEveryOption) {
    const std::string& help = helpText();
    // Spelled out by hand instead of taken from commandLineOptions(), so an option lost from that
    // table is still missed here.
    for (const char* option : {"--keys FILE", "--record FILE", "--headless", "--screenshot WHEN=FILE", "--trace FILE",
                               "--fullscreen", "--scale N", "--square-pixels", "--integer-scaling",
                               "--pause-when-inactive", "--renderer HOW", "--stats", "-h, --help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_TRUE(help.starts_with("Usage: kelvora"));
    std::istringstream lines(help);
    // getline drops the newline, so the limit of 79 is on the visible characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

// The README's table of options, one term a name with its argument as the
// help writes it: "--keys FILE", "-h", "--help".
std::set<std::string> readmeOptions() {
    // A file that cannot be opened yields no lines and so an empty set, which the size check in
    // the test below refuses.
    std::ifstream in(KELVORA_README);
    std::set<std::string> terms;
    bool inCommandLine = false;
    for (std::string line; std::getline(in, line);) {
        // Each second-level heading sets the flag afresh, so the section ends at the next one. A
        // "### " heading does not match and leaves the flag alone.
        if (line.starts_with("## ")) inCommandLine = line == "## Command line";
        // The table's title and rule rows do not begin with a quoted dash, so they are passed over
        // along with the prose.
        if (!inCommandLine || !line.starts_with("| `-")) continue;
        // The first cell without its borders: "| `-h`, `--help` | ..." has its next " |" at 16,
        // and 16 - 2 = 14 characters give "`-h`, `--help`".
        const std::string cell = line.substr(2, line.find(" |", 2) - 2);
        // Backticks are taken in pairs. After a term the search resumes behind its closing mark,
        // so the ", " between two terms is not taken for one.
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
            const size_t close = cell.find('`', open + 1);
            terms.insert(cell.substr(open + 1, close - open - 1));
            open = close;
        }
    }
    return terms;
}

TEST(CommandLine, TheReadmeTableListsEveryOptionAndNoOther) {
    std::set<std::string> table;
    for (const CommandLineOption& o : commandLineOptions()) {
        // Builds the same form as the README's terms, name, space, argument, as in "--keys FILE".
        // A short name goes in as a term of its own without the argument, as "-h" does.
        std::string term(o.name);
        if (!o.argument.empty()) term.append(" ").append(o.argument);
        table.insert(term);
        if (!o.shortName.empty()) table.insert(std::string(o.shortName));
    }
    const std::set<std::string> readme = readmeOptions();
    // The sets are compared in both directions term by term, so a failure names the term and the
    // side that lacks it.
    for (const std::string& term : table) EXPECT_TRUE(readme.contains(term)) << term << " is not in the README";
    for (const std::string& term : readme) EXPECT_TRUE(table.contains(term)) << term << " is no option of the program";
    EXPECT_GE(readme.size(), 15u);  // the table was found at all
}

// What a run can end with and what a recording holds: every exit status,
// the signals that end a run, and every kind of line.
TEST(CommandLine, TheHelpNamesEveryStatusEveryEndingSignalAndEveryLineOfARecording) {
    const std::string help = helpText();
    // Each fragment has to stand within one line of the help: a line break inside "2 for a bad
    // command line" would put a newline in place of a space, and the search would not find it.
    for (const char* part : {"0 at a normal end", "1 when no display", "2 for a bad command line", "3 when a", "128+N",
                             "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGPIPE", "SIGXFSZ", "'NUMBER KEY'",
                             "'NUMBER END'", "'NUMBER END +Tns'", "'NUMBER WAIT MS'", "'NUMBER CHECK SCREEN STATE'"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // end is set in the condition to the next newline, and start then moves just past it, so end -
    // start is a line's length without its newline.
    for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

}  // namespace
