// The process's options. None of them changes the game: they choose the
// host and what is fed to it and taken from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host/window_options.h"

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

// The arguments after the program name. Throws UsageError with a one-line
// message; --help and --version win over whatever follows them.
CommandLine parseCommandLine(const std::vector<std::string>& args);

extern const char kHelpText[];
