// The process: reads the command line, chooses the host and runs the game.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "app/usage_error.h"
#include "platform/host/headless_host.h"
#include "platform/host/signals.h"
#include "platform/host/window_host.h"

namespace {

std::unique_ptr<Host> realHost(const Options& options) {
    if (options.headless) return std::make_unique<HeadlessHost>();
    WindowOptions window = options.window;
    // Set on a copy, since options is const: typedKeys is true only when no --keys script was
    // given, whatever the window options held before.
    window.typedKeys = !options.keysPath;
    return makeWindowHost(window);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine command;
    RunPlan plan;
    try {
        command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (command.action == Action::showHelp) {
            std::fputs(kHelpText, stdout);
            // Output may sit in the buffer until the flush, so this is where a full disk or closed
            // pipe shows, as status 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (command.action == Action::showVersion) {
            std::puts("kelvora " KELVORA_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        plan = prepareRun(command.options);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "kelvora: %s\n", e.what());
        return 2;
    }

    // Made only after prepareRun has succeeded, so a UsageError ends with status 2 before a window
    // host exists. The host is owned here and outlives runGame, which borrows it.
    const std::unique_ptr<Host> host = realHost(command.options);
    installSignalHandlers();
    return runGame(*host, plan);
}
