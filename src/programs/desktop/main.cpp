// The process: reads the command line, chooses the host and runs the game.
// Whatever a run throws ends here, with a status: never abort().
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "hosts/common/signals.h"
#include "hosts/common/window_host.h"
#include "hosts/headless/headless_host.h"
#include "programs/desktop/command_line.h"
#include "programs/desktop/run.h"
#include "programs/desktop/video_run.h"
#include "programs/session/messages.h"
#include "programs/session/png_writer.h"
#include "programs/session/usage_error.h"
#include "services/process_end.h"
#include "services/version.h"
#include "system/process.h"

namespace {

// Reached only when the plan holds no video. With --headless the window options are left unread.
std::unique_ptr<Host> realHost(const Options& options) {
    if (options.headless) return std::make_unique<HeadlessHost>();
    WindowOptions window = options.window;
    window.typedKeys = !options.keysPath;
    window.encodePng = encodeScreenPng;
    return makeWindowHost(window);
}

}  // namespace

int main(int argc, char** argv) {
    reachStartingConsole();
    try {
        const CommandLine command = parseCommandLine(commandLineArguments(argc, argv));
        if (command.action == Action::showHelp) {
            std::fputs(helpText().c_str(), stdout);
            // fputs may do no more than fill a buffer, so a full disk can show first at the flush;
            // that failure becomes status 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (command.action == Action::showVersion) {
            std::puts("kelvora " KELVORA_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        // Comes before any host or signal handler exists: a refused command line throws from here
        // and no window has opened.
        RunPlan plan = prepareRun(command.options);
        if (plan.video) {
            installSignalHandlers();
            return runVideo(command.options.window, plan);
        }
        // Lives inside the try block, so a throw from runGame destroys the host before a handler
        // below prints its message.
        const std::unique_ptr<Host> host = realHost(command.options);
        installSignalHandlers();
        return runGame(*host, plan);
    } catch (const UsageError& e) {
        warn(e.what());
        return e.status();
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its handler has to stand before the general one
        // to be reached.
        warn("out of memory");
        return 1;
    } catch (const std::exception& e) {
        warn(e.what());
        return 1;
    } catch (const ProcessEnd& end) {
        // Nothing is printed here: a failed video, for one, has told its error before ProcessEnd
        // is thrown.
        return end.status;
    } catch (...) {
        warn("ended on an error it cannot name");
        return 1;
    }
}
