// Any script the reader takes, replayed as the process replays one without
// a window, with its recording made; and that recording replayed in turn.
// Whatever the script (checks that fail, an END's game time with keys typed
// before it, waits, keys the buffer cannot take), nothing escapes the run,
// it ends with 0 or 3, and the recording of what was played replays to the
// very same screen and state with 0.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "hosts/headless/headless_host.h"
#include "programs/desktop/run.h"
#include "programs/session/input_script.h"
#include "programs/session/run_digest.h"
#include "programs/session/usage_error.h"
#include "state/game_state.h"

namespace {

// Runs stay short: the title reads the keyboard some 1,500 times a second.
constexpr long kLastRead = 3000;

std::string folder;

struct Ended {
    int status;
    RunDigest digest;
};

Ended replay(const std::string& script, const std::string& recording) {
    Options options;
    options.headless = true;
    options.keysPath = script;
    options.recordPath = recording;
    game = GameState{};
    RunPlan plan = prepareRun(options);
    HeadlessHost host;
    const int status = runGame(host, plan);
    return {status, RunDigester{}.digest()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kelvora-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const InputScript script = parseInputScript(text, "fuzz.keys");
        if (!script.lines.empty() && script.lines.back().read > kLastRead) return 0;
    } catch (const UsageError&) {
        return 0;  // the reader's fuzzer holds its refusals to their promises
    }
    std::ofstream(folder + "/fuzz.keys", std::ios::binary) << text;
    std::filesystem::remove(folder + "/first.keys");
    const Ended first = replay(folder + "/fuzz.keys", folder + "/first.keys");
    if (first.status != 0 && first.status != 3) std::abort();
    // An END's game time may come before the game is on its screen: then
    // the run leaves no file at all.
    if (!std::filesystem::exists(folder + "/first.keys")) {
        if (first.status != 0) std::abort();
        return 0;
    }
    const Ended again = replay(folder + "/first.keys", folder + "/again.keys");
    if (again.status != 0) std::abort();
    if (again.digest.screen != first.digest.screen || again.digest.state != first.digest.state) std::abort();
    return 0;
}
