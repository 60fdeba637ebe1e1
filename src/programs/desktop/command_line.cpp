/*
 * Turns the process's arguments into a CommandLine and builds the --help text, both driven by the
 * table kOptions. parseCommandLine looks each argument up with findOption, works out its value and
 * hands it to the entry's set function, which writes into the CommandLine. The small parsers
 * before the table check the values that are more than a file name and throw UsageError, which
 * passes through the loop to the caller. helpText sets the lines made from the same table between
 * two fixed texts, so an option's entry serves both its parsing and its help.
 */
#include "programs/desktop/command_line.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "hosts/video/video_format.h"
#include "programs/session/messages.h"
#include "programs/session/usage_error.h"

namespace {

// Ends in a blank line, so that the option list that helpText appends stands as a paragraph of its
// own.
const char kHelpBeforeOptions[] =
    "Usage: kelvora [OPTION]...\n"
    "Play KELVORA in a window, or run it without one for tests and tools.\n"
    "\n";

// Written by hand, unlike the option list: the keys, the script syntax and the exit statuses are
// plain text here, so a change to any of them elsewhere has to be carried over.
const char kHelpAfterOptions[] =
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
    "  F12, PrintScreen        save the screen as a PNG in the pictures folder,\n"
    "                          under KELVORA/\n"
    "\n"
    "The window remembers how it was left (fullscreen, size, the choices above)\n"
    "in $XDG_CONFIG_HOME/kelvora/kelvora.conf (~/.config/kelvora/kelvora.conf);\n"
    "the command line wins over it, and a bad line in it is reported and ignored.\n"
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
    "WAIT line, a second each), and 'NUMBER CHECK SCREEN STATE LINES', hashes of\n"
    "the screen and the game state just before that read (at the END's read:\n"
    "where the run ended) and of the key and WAIT lines before it. A replay that\n"
    "finds a check otherwise, or ends before one, stops with status 3; lines that\n"
    "are not those a check was recorded after are refused, with status 2. (Older\n"
    "recordings' 'NUMBER CHECK SCREEN STATE' hold the first two.) Read numbers go\n"
    "up to 2147483647.\n"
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
    "The libretro core: kelvora_libretro.so, installed with its .info where\n"
    "RetroArch looks for cores, plays the same game in RetroArch and the other\n"
    "libretro front ends: 'retroarch -L kelvora_libretro.so', or Load Core, then\n"
    "Start Core (it is also among the Standalone Cores). A recording (.keys) given\n"
    "to it as content plays back. The RetroPad plays the whole game; the keyboard\n"
    "needs RetroArch's Game Focus (Scroll Lock) under its default keys, where y,\n"
    "n, Space and ESC are RetroArch's own hotkeys.\n"
    "\n"
    "Exit status: 0 at a normal end, 1 when no display can be had or an output\n"
    "file cannot be written, 2 for a bad command line or input script, 3 when a\n"
    "replay diverged from its recording, 128+N after signal N.\n";

// Splits at the first '=', so the file name may itself contain one: "12=a=b.png" gives read 12 and
// the path "a=b.png". WHEN is checked before the path, so if both are bad the message is about
// WHEN.
ScreenshotRequest screenshot(std::string_view value) {
    const size_t eq = value.find('=');
    if (eq == std::string_view::npos) throw UsageError("--screenshot needs WHEN=FILE, not " + quoted(value));
    const std::string_view when = value.substr(0, eq);
    const std::string_view path = value.substr(eq + 1);
    // Starts out as a request for the end of the run; beforeRead is filled in only when WHEN is a
    // number.
    ScreenshotRequest out{std::nullopt, std::string(path)};
    if (when != "end") {
        long read = 0;
        // from_chars alone would accept a minus sign and would stop quietly at the first other
        // character, taking "12x" as 12. Demanding digits throughout, and at least one, rules both
        // out.
        const bool digits = !when.empty() && when.find_first_not_of("0123456789") == std::string_view::npos;
        const auto [end, error] = std::from_chars(when.data(), when.data() + when.size(), read);
        // A number too large for a long passes the digit test and is caught by the error code; "0"
        // passes both and is caught by the lower bound.
        if (!digits || error != std::errc{} || read < 1)
            throw UsageError("--screenshot: WHEN must be a read number from 1 or 'end', not " + quoted(when));
        out.beforeRead = read;
    }
    // Catches "end=", where the '=' is there but nothing follows it.
    if (path.empty())
        throw UsageError("--screenshot " + shownText(value, kShownWordLength) + ": the file name is missing");
    return out;
}

// Matches the whole word and its case: "GPU" or "soft" is refused. Each name accepted here also
// stands in the refusal below and in the option's help, so a new choice has to be added in all
// three places.
RendererChoice renderer(std::string_view value) {
    constexpr std::pair<std::string_view, RendererChoice> kChoices[] = {
        {"auto", RendererChoice::automatic}, {"gpu", RendererChoice::gpu}, {"software", RendererChoice::software}};
    for (const auto& [name, choice] : kChoices)
        if (value == name) return choice;
    throw UsageError("--renderer takes auto, gpu or software, not " + quoted(value));
}

// Takes a plain decimal number and nothing else. from_chars knows no leading '+' or space, so "+2"
// is refused as having no number.
int scale(std::string_view value) {
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The end pointer has to reach the end of the value, or "2x" would pass as 2. A value such as
    // "-3" parses well and fails the range test instead.
    if (error != std::errc{} || end != value.data() + value.size() || n < 1 || n > kLargestScale)
        throw UsageError("--scale takes a whole number from 1 to " + std::to_string(kLargestScale) + ", not " +
                         quoted(value));
    return n;
}

// For the options that name one file: a second one is refused instead of silently replacing the
// first. Options with other setters differ: --screenshot adds to a list, while a repeated --scale
// or --renderer leaves the last value standing. The slot's being filled is what counts as given.
void setOnce(std::optional<std::string>& slot, std::string_view option, std::string value) {
    if (slot) throw UsageError(std::string(option) + " given twice");
    slot = std::move(value);
}

// Begins with a space because the parser appends it directly to the option's name: "--keys needs a
// file name". The other texts in that column of the table do the same.
constexpr std::string_view kFile = " needs a file name";

// A line of --video's help for each of the formats, which read on as one
// sentence where the manual page fills them.
std::string videoFormatLines() {
    std::string out;
    // The separators depend on how many rows are still to come: with three formats the first gets
    // a comma, the second " or" and the last nothing. Writing the test as i + 2 avoids subtracting
    // from the unsigned size, which would wrap for a very short table.
    for (size_t i = 0; i < std::size(kVideoFormats); ++i) {
        const VideoFormatRow& row = kVideoFormats[i];
        // The newline comes first, not last, because this text is joined to a help text that ends
        // without one.
        out.append("\n  ").append(row.ending).append(" (").append(row.help).append(")");
        if (i + 2 < std::size(kVideoFormats)) out.append(",");
        if (i + 2 == std::size(kVideoFormats)) out.append(" or");
    }
    return out;
}

// The order here is the order of the help. The setters are lambdas without captures, since set is
// a plain function pointer, and they get a value that is already known not to be empty if the
// option takes an argument. An empty argument column is what makes an option a switch.
constexpr CommandLineOption kOptions[] = {
    {"--keys", "", "FILE", kFile,
     [](CommandLine& c, std::string v) { setOnce(c.options.keysPath, "--keys", std::move(v)); },
     "play an input script (a recording) back: in the\n"
     "window at the pace it was played"},
    {"--record", "", "FILE", kFile,
     [](CommandLine& c, std::string v) { setOnce(c.options.recordPath, "--record", std::move(v)); },
     "write every keystroke the game gets to FILE, as an\n"
     "input script that --keys plays back"},
    {"--headless", "", "", "", [](CommandLine& c, std::string) { c.options.headless = true; },
     "no window and no pauses: the game runs flat out"},
    {"--screenshot", "", "WHEN=FILE", " needs WHEN=FILE",
     [](CommandLine& c, std::string v) { c.options.screenshots.push_back(screenshot(v)); },
     "save the screen as a PNG just before read WHEN, or\n"
     "at the end of the run when WHEN is 'end'; may be\n"
     "given more than once"},
    {"--trace", "", "FILE", kFile,
     [](CommandLine& c, std::string v) { setOnce(c.options.tracePath, "--trace", std::move(v)); },
     "write the game state at the end of every tick, one\n"
     "JSON object per line"},
    {"--video", "", "FILE", kFile,
     [](CommandLine& c, std::string v) { setOnce(c.options.videoPath, "--video", std::move(v)); },
     "with --keys, no window: render the recording to a\n"
     "video of the pictures the window would show, at\n"
     "the game's own time; --scale (1 unless given),\n"
     "--square-pixels and --integer-scaling apply;\n"
     "FILE's ending chooses the format:",
     videoFormatLines},
    {"--fullscreen", "", "", "", [](CommandLine& c, std::string) { c.options.window.fullscreen = true; },
     "start in fullscreen"},
    {"--scale", "", "N", " needs a whole number",
     [](CommandLine& c, std::string v) { c.options.window.scale = scale(v); },
     "the window starts N times 640 x 480 (640 x 350\n"
     "with --square-pixels), N from 1 to 16"},
    {"--square-pixels", "", "", "", [](CommandLine& c, std::string) { c.options.window.shape = PixelShape::square; },
     "show each screen pixel square instead of in the\n"
     "4:3 shape of the monitors of the time"},
    {"--integer-scaling", "", "", "", [](CommandLine& c, std::string) { c.options.window.integerScaling = true; },
     "enlarge by whole multiples only, sharp, with black\n"
     "borders, instead of smoothed to fill the window"},
    {"--pause-when-inactive", "", "", "",
     [](CommandLine& c, std::string) { c.options.window.pauseWhenInactive = true; },
     "the game also stands still while the window has\n"
     "no focus (it always does while minimised)"},
    {"--renderer", "", "HOW", " needs auto, gpu or software",
     [](CommandLine& c, std::string v) {
         // Throws on an unknown name, so the flag after it is set only for a choice that was
         // accepted.
         c.options.window.renderer = renderer(v);
         // Lets an explicit "auto" be told apart from the option being left out, which the
         // renderer value alone could not show.
         c.options.window.rendererChosen = true;
     },
     "how the window gets its picture: 'software' (the\n"
     "processor scales it into the window), 'gpu' (the\n"
     "graphics card does) or 'auto' (the card unless its\n"
     "driver draws in software itself; the default)"},
    {"--stats", "", "", "", [](CommandLine& c, std::string) { c.options.stats = true; },
     "at the end, print on stderr the ticks run, their\n"
     "mean and longest length, the pictures shown, how,\n"
     "and the processor time used"},
    {"--help", "-h", "", "", [](CommandLine& c, std::string) { c.action = Action::showHelp; },
     "show this help and exit"},
    {"--version", "", "", "", [](CommandLine& c, std::string) { c.action = Action::showVersion; },
     "show the version and exit"},
};

// Accepts the long or the short name and returns null for anything else. The test for an empty
// shortName matters: without it an empty argument would match the first option that has no short
// form. The pointer leads into the constant table and so stays valid.
const CommandLineOption* findOption(std::string_view name) {
    for (const CommandLineOption& o : kOptions)
        if (o.name == name || (!o.shortName.empty() && o.shortName == name)) return &o;
    return nullptr;
}

// "  --name ARG" and the help's first line at column 26, the rest beneath it.
std::string optionLines() {
    constexpr size_t kHelpColumn = 26;
    std::string out;
    for (const CommandLineOption& o : kOptions) {
        std::string term = "  ";
        if (!o.shortName.empty()) term.append(o.shortName).append(", ");
        term.append(o.name);
        if (!o.argument.empty()) term.append(" ").append(o.argument);
        // Pads to column 26 but leaves at least two spaces after the term. "  --screenshot
        // WHEN=FILE" has 24 characters and just fits; a longer term would push its first help line
        // to the right, not be cut off.
        term.resize(std::max(term.size() + 2, kHelpColumn), ' ');
        // Joined before the lines are split, so the generated lines are indented like the written
        // ones.
        const std::string help = std::string(o.help) + (o.moreHelp ? o.moreHelp() : "");
        // start is 0 only for the first line, since it later points past a newline; that is how
        // the term is printed once and the following lines get blanks.
        for (size_t start = 0;;) {
            const size_t end = help.find('\n', start);
            if (start == 0)
                out.append(term);
            else
                out.append(kHelpColumn, ' ');
            // On the last line end is npos, and substr then cuts the oversized length down to what
            // is left.
            out.append(help.substr(start, end - start)).append("\n");
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return out;
}

}  // namespace

std::span<const CommandLineOption> commandLineOptions() { return kOptions; }

const std::string& helpText() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::string text =
        std::string(kHelpBeforeOptions).append(optionLines()).append("\n").append(kHelpAfterOptions);
    return text;
}

// Goes through the arguments from left to right and throws at the first bad one. Each option is
// judged by itself; nothing here compares one with another.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Short names match only as a whole argument: "-h" is found, while "-h=1" is not and ends
        // as an unexpected argument.
        const bool isShort = findOption(arg) && !arg.starts_with("--");
        if (!arg.starts_with("--") && !isShort) throw UsageError("unexpected argument " + quoted(arg));

        // --name VALUE or --name=VALUE
        const size_t eq = isShort ? std::string_view::npos : arg.find('=');
        // Without an '=' eq is npos and the whole argument is the name. With one, only the first
        // counts: "--screenshot=end=a.png" gives the name "--screenshot" and the value
        // "end=a.png", which screenshot() splits again.
        const CommandLineOption* option = findOption(arg.substr(0, eq));
        if (!option)
            throw UsageError("unknown option " + quoted(arg.substr(0, eq)) + " (kelvora --help lists the options)");
        const std::string name(option->name);

        std::string value;
        // A switch refuses "--headless=1" here. In "--headless 1" the 1 is left for the next turn
        // of the loop, which refuses it as unexpected.
        if (option->argument.empty()) {
            if (eq != std::string_view::npos) throw UsageError(name + " takes no value");
        } else {
            // The next argument is consumed, by advancing i, unless it begins with "--": "--keys
            // --headless" therefore reports a missing file name instead of playing a file called
            // "--headless". Such a name can still be given as "--keys=--headless". A single dash
            // does not stop it, so "--keys -h" takes "-h" as the file.
            if (eq != std::string_view::npos)
                value = arg.substr(eq + 1);
            else if (i + 1 < args.size() && !std::string_view(args[i + 1]).starts_with("--"))
                value = args[++i];
            // Covers a value that is absent and one that is given but empty, such as "--keys=",
            // with the same message.
            if (value.empty()) throw UsageError(name + std::string(option->needs));
        }
        option->set(out, std::move(value));
        // Checked after each option, so mistakes before --help are still reported: "--bogus
        // --help" throws.
        if (out.action != Action::run) return out;
    }
    return out;
}
