// The process's options. None of them changes the game: they choose the
// host and what is fed to it and taken from it.
// Used within the desktop program, and by the tests.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/window_options.h"

struct ScreenshotRequest {
    std::optional<long> beforeRead;  // none: at the end of the run
    std::string path;
};

struct Options {
    bool headless = false;
    std::optional<std::string> keysPath;
    std::optional<std::string> recordPath;
    std::optional<std::string> tracePath;
    std::optional<std::string> videoPath;        // with keysPath: rendered, no window
    std::vector<ScreenshotRequest> screenshots;  // in the order given
    WindowOptions window;
    bool stats = false;  // a few figures on stderr at the end
};

enum class Action { run, showHelp, showVersion };

struct CommandLine {
    Action action = Action::run;
    Options options;
};

// One option, written once: the parser, --help (and so the manual page) and
// the README's table of options are all this table's.
struct CommandLineOption {
    std::string_view name;       // "--keys"
    std::string_view shortName;  // "-h", or empty
    std::string_view argument;   // "FILE", or empty for an option that takes none
    std::string_view needs;      // what the refusal of a missing argument says it needs
    void (*set)(CommandLine& into, std::string value);
    std::string_view help;  // lines of at most 52 characters, parted by '\n'
    // Lines that another table makes (the video formats'), each after a '\n'.
    std::string (*moreHelp)() = nullptr;
};

std::span<const CommandLineOption> commandLineOptions();

// The arguments after the program name. Throws UsageError with a one-line
// message; --help and --version win over whatever follows them.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// What kelvora --help prints: the usage, every option, the keys, scripts,
// outputs, signals and exit status.
const std::string& helpText();
