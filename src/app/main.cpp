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

#if defined(KELVORA_WINDOW) && KELVORA_WINDOW
#include "platform/host/sdl_host.h"
#else
#include "app/no_display_host.h"
#endif

namespace {

std::unique_ptr<Host> realHost(const Options& options) {
    if (options.headless) return std::make_unique<HeadlessHost>();
#if defined(KELVORA_WINDOW) && KELVORA_WINDOW
    auto window = std::make_unique<SdlHost>(options.window);
    if (options.keysPath) window->ignoreTypedKeys();
    return window;
#else
    return std::make_unique<NoDisplayHost>();
#endif
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine command;
    RunPlan plan;
    try {
        command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (command.action == Action::showHelp) {
            std::fputs(kHelpText, stdout);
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

    const std::unique_ptr<Host> host = realHost(command.options);
    installSignalHandlers();
    return runGame(*host, plan);
}
