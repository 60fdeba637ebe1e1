/*
 * Turns the argument strings into a CommandLine in one pass from left to right, throwing
 * UsageError at the first one it can't accept. For each argument parseCommandLine looks the name
 * up in kOptions, which says what kind of value goes with it, fetches that value from after the
 * '=' or from the next argument, and stores it in Options, through a small parser where it needs
 * checking. Paths are only kept as text here; no file is opened.
 */
#include "app/command_line.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "app/messages.h"
#include "app/usage_error.h"

// A const at namespace scope is private to its file unless it was declared extern first, so
// main.cpp can link to this text only because command_line.h is included above. No code ties the
// text to the parser: the range 1 to 16 under --scale repeats kLargestScale by hand, so change
// them together.
const char kHelpText[] =
    "Usage: kelvora [OPTION]...\n"
    "Play KELVORA in a window, or run it without one for tests and tools.\n"
    "\n"
    "  --keys FILE             play an input script (a recording) back: in the\n"
    "                          window at the pace it was played\n"
    "  --record FILE           write every keystroke the game gets to FILE, as an\n"
    "                          input script that --keys plays back\n"
    "  --headless              no window and no pauses: the game runs flat out\n"
    "  --screenshot WHEN=FILE  save the screen as a PNG just before read WHEN, or\n"
    "                          at the end of the run when WHEN is 'end'; may be\n"
    "                          given more than once\n"
    "  --trace FILE            write the game state at the end of every tick, one\n"
    "                          JSON object per line\n"
    "  --fullscreen            start in fullscreen\n"
    "  --scale N               the window starts N times 640 x 480 (640 x 350\n"
    "                          with --square-pixels), N from 1 to 16\n"
    "  --square-pixels         show each screen pixel square instead of in the\n"
    "                          4:3 shape of the monitors of the time\n"
    "  --integer-scaling       enlarge by whole multiples only, sharp, with black\n"
    "                          borders, instead of smoothed to fill the window\n"
    "  --pause-when-inactive   the game also stands still while the window has\n"
    "                          no focus (it always does while minimised)\n"
    "  --renderer HOW          how the window gets its picture: 'software' (the\n"
    "                          processor scales it into the window), 'gpu' (the\n"
    "                          graphics card does) or 'auto' (the card unless its\n"
    "                          driver draws in software itself; the default)\n"
    "  --stats                 at the end, print on stderr the ticks run, their\n"
    "                          mean and longest length, the pictures shown, how,\n"
    "                          and the processor time used\n"
    "  -h, --help              show this help and exit\n"
    "  --version               show the version and exit\n"
    "\n"
    "Keys in the game:\n"
    "  LEFT, RIGHT             walk; at a hallway's end beside an open car, step\n"
    "                          in; inside an open car, step out\n"
    "  UP, DOWN                stop; at the centre panel, call a car up or down;\n"
    "                          UP over a gem takes it\n"
    "  1 .. 7                  inside a car, choose a floor\n"
    "  ESC                     give up the game\n"
    "  y, n, !                 at the end of a game: play again, quit, credits\n"
    "\n"
    "Keys of the window:\n"
    "  F11, Alt+Enter          fullscreen and back\n"
    "  Pause                   the game stands still until the next key\n"
    "  ESC, Space              while a recording plays: end it, pause it\n"
    "\n"
    "Input scripts: one line per keystroke, 'NUMBER KEY': the key enters the\n"
    "keyboard buffer just before keyboard read NUMBER (reads count from 1; '+N'\n"
    "means N reads after the line before). KEY is ESC ENTER SPACE TAB BACKSPACE UP\n"
    "DOWN LEFT RIGHT or one printable character other than '#'; 'NUMBER END' stops\n"
    "the run just before that read, and 'NUMBER END +Tns' stops it earlier, T\n"
    "nanoseconds of game time after the read before NUMBER began (a recording ends\n"
    "so when a closed window or a signal stopped the run between reads; key lines\n"
    "of that read before the END were typed in that time). '#' starts a comment. A\n"
    "script has at most 16 MiB, a line at most 4096 bytes. A read that has to\n"
    "wait takes the next line's key at once; the run ends when it has to wait and\n"
    "no line is left. With --headless the run also ends before any read that\n"
    "finds no line left and no keystroke waiting (without --keys: before read 1).\n"
    "\n"
    "A recording also has 'NUMBER WAIT MS', how long the game stood at that read\n"
    "waiting for its key (a replay in the window stands as long; a script with no\n"
    "WAIT line, a second each), and 'NUMBER CHECK SCREEN STATE', two hashes of the\n"
    "screen and the game state just before that read (at the END's read: where\n"
    "the run ended). A replay that finds a check otherwise, or ends before one,\n"
    "stops with status 3.\n"
    "\n"
    "Outputs are checked before the game starts and made only once it has: a\n"
    "regular file is replaced through a temporary file beside it, a FIFO or a\n"
    "device is written in place, and no two outputs may name the same file.\n"
    "\n"
    "SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run as closing the window does,\n"
    "with every output finished (an output nobody reads is then given up); a\n"
    "second one ends it at once. A SIGPIPE or SIGXFSZ that writing an output\n"
    "raises (its reader gone, the file size limit reached) ends the run with that\n"
    "write error, status 1; sent by someone else, they end it as the others do.\n"
    "\n"
    "Exit status: 0 at a normal end, 1 when no display can be had or an output\n"
    "file cannot be written, 2 for a bad command line or input script, 3 for a\n"
    "replay that diverged from its recording, 128+N after signal N.\n";

namespace {

// What must go with an option's name. With nothing, even a bare '=' as in '--stats=' is refused;
// the other kinds need a value that isn't empty, and file accepts it as it stands.
enum class Takes { nothing, file, screenshot, renderer, scale };

struct KnownOption {
    std::string_view name;
    Takes takes;
};

// A row makes an option known, but its effect is in the if chain at the end of parseCommandLine: a
// row without a branch there would be accepted and do nothing. -h has no row because the parser
// turns it into --help first.
constexpr KnownOption kOptions[] = {
    {"--keys", Takes::file},
    {"--record", Takes::file},
    {"--trace", Takes::file},
    {"--screenshot", Takes::screenshot},
    {"--headless", Takes::nothing},
    {"--help", Takes::nothing},
    {"--version", Takes::nothing},
    {"--renderer", Takes::renderer},
    {"--stats", Takes::nothing},
    {"--fullscreen", Takes::nothing},
    {"--scale", Takes::scale},
    {"--square-pixels", Takes::nothing},
    {"--integer-scaling", Takes::nothing},
    {"--pause-when-inactive", Takes::nothing},
};

// The largest whole multiple of the window's size: 10240 x 7680.
constexpr int kLargestScale = 16;

// Compares whole names, so --key isn't taken for --keys. The pointer refers into the constant
// table and stays valid; null means the name is unknown.
const KnownOption* findOption(std::string_view name) {
    for (const KnownOption& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// Splits at the first '=', so the file name may hold more of them: '1510=a=b.png' gives read 1510
// and the file 'a=b.png'. With 'end', beforeRead stays empty.
ScreenshotRequest screenshot(std::string_view value) {
    const size_t eq = value.find('=');
    if (eq == std::string_view::npos) throw UsageError("--screenshot needs WHEN=FILE, not " + quoted(value));
    const std::string_view when = value.substr(0, eq);
    const std::string_view path = value.substr(eq + 1);
    ScreenshotRequest out{std::nullopt, std::string(path)};
    if (when != "end") {
        long read = 0;
        // from_chars stops without an error at the first character that isn't a digit, so '12x'
        // would pass as 12 without this test. A number too large for long comes back as an error,
        // and 0 fails the comparison with 1.
        const bool digits = !when.empty() && when.find_first_not_of("0123456789") == std::string_view::npos;
        const auto [end, error] = std::from_chars(when.data(), when.data() + when.size(), read);
        if (!digits || error != std::errc{} || read < 1)
            throw UsageError("--screenshot: WHEN must be a read number from 1 or 'end', not " + quoted(when));
        out.beforeRead = read;
    }
    if (path.empty())
        throw UsageError("--screenshot " + shownText(value, kShownWordLength) + ": the file name is missing");
    return out;
}

// The match is case-sensitive, so 'GPU' is refused. The names are spelled out again in the error
// below and in kNeeds, so a new choice has to be added there too.
RendererChoice renderer(std::string_view value) {
    constexpr std::pair<std::string_view, RendererChoice> kChoices[] = {
        {"auto", RendererChoice::automatic}, {"gpu", RendererChoice::gpu}, {"software", RendererChoice::software}};
    for (const auto& [name, choice] : kChoices)
        if (value == name) return choice;
    throw UsageError("--renderer takes auto, gpu or software, not " + quoted(value));
}

int scale(std::string_view value) {
    int n = 0;
    // The whole value has to be used up: '2.5' reads as 2 and stops at the point, so end falls
    // short and the value is refused. A number beyond the range of int sets error and leaves n at
    // 0.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc{} || end != value.data() + value.size() || n < 1 || n > kLargestScale)
        throw UsageError("--scale takes a whole number from 1 to " + std::to_string(kLargestScale) + ", not " +
                         quoted(value));
    return n;
}

// For options that may come only once: a second --keys is refused instead of quietly replacing the
// first.
void setOnce(std::optional<std::string>& slot, std::string_view option, std::string value) {
    if (slot) throw UsageError(std::string(option) + " given twice");
    slot = std::move(value);
}

}  // namespace

// Repeats are treated by kind: --keys, --record and --trace throw, --screenshot adds to the list
// in order, and for --scale and --renderer the last one wins. A switch given twice changes nothing
// more.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine out;
    Options& o = out.options;
    for (size_t i = 0; i < args.size(); ++i) {
        // -h has to become --help before the test for '--', which would refuse it. The views point
        // into args or at a literal, so they stay valid when i moves on to a value.
        const std::string_view arg = args[i] == "-h" ? std::string_view("--help") : std::string_view(args[i]);
        if (!arg.starts_with("--")) throw UsageError("unexpected argument " + quoted(arg));

        // --name VALUE or --name=VALUE
        const size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const KnownOption* known = findOption(name);
        if (!known) throw UsageError("unknown option " + quoted(name) + " (kelvora --help lists the options)");

        std::string value;
        if (known->takes == Takes::nothing) {
            if (eq != std::string_view::npos) throw UsageError(std::string(name) + " takes no value");
        } else {
            // One wording serves both a missing and an empty value. A new kind in Takes needs a
            // row here, or its message would be the bare option name.
            constexpr std::pair<Takes, std::string_view> kNeeds[] = {
                {Takes::file, " needs a file name"},
                {Takes::screenshot, " needs WHEN=FILE"},
                {Takes::renderer, " needs auto, gpu or software"},
                {Takes::scale, " needs a whole number"},
            };
            std::string_view what;
            for (const auto& [takes, needs] : kNeeds)
                if (takes == known->takes) what = needs;
            if (eq != std::string_view::npos) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < args.size() && !std::string_view(args[i + 1]).starts_with("--")) {
                // Advancing i keeps the value from being read as an option in its turn. A next
                // argument that starts with '--' isn't taken, so '--keys --stats' fails for want
                // of a file name; a file of that name has to be given as '--keys=--stats'.
                value = args[++i];
            } else {
                throw UsageError(std::string(name) + std::string(what));
            }
            // Catches '--keys=' as well as an empty next argument, so setOnce and the value
            // parsers never get an empty string from here.
            if (value.empty()) throw UsageError(std::string(name) + std::string(what));
        }

        // Returns at once, so what follows goes unchecked, but an earlier error has already
        // thrown: '--help --bogus' shows the help, '--bogus --help' fails.
        if (name == "--help") {
            out.action = Action::showHelp;
            return out;
        }
        if (name == "--version") {
            out.action = Action::showVersion;
            return out;
        }
        // The name is known to be in kOptions by now, so the chain needs no final else. At most
        // one branch runs, which is why value can be moved from.
        if (name == "--headless")
            o.headless = true;
        else if (name == "--keys")
            setOnce(o.keysPath, name, std::move(value));
        else if (name == "--record")
            setOnce(o.recordPath, name, std::move(value));
        else if (name == "--trace")
            setOnce(o.tracePath, name, std::move(value));
        else if (name == "--screenshot")
            o.screenshots.push_back(screenshot(value));
        else if (name == "--renderer")
            o.window.renderer = renderer(value);
        else if (name == "--stats")
            o.stats = true;
        else if (name == "--fullscreen")
            o.window.fullscreen = true;
        else if (name == "--scale")
            o.window.scale = scale(value);
        else if (name == "--square-pixels")
            o.window.shape = PixelShape::square;
        else if (name == "--integer-scaling")
            o.window.integerScaling = true;
        else if (name == "--pause-when-inactive")
            o.window.pauseWhenInactive = true;
    }
    return out;
}
