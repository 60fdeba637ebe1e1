// The command line reader on any arguments at all (the bytes split at each
// NUL, as the kernel hands them over): it either finds options that keep
// their promises or refuses with status 2 and a message a terminal can show.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "programs/desktop/command_line.h"
#include "programs/session/usage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t start = 0, i = 0; i <= size; ++i)
        if (i == size || text[i] == '\0') {
            if (i < size || i > start) args.emplace_back(text + start, i - start);
            start = i + 1;
        }
    CommandLine command;
    try {
        command = parseCommandLine(args);
    } catch (const UsageError& e) {
        if (e.status() != 2) std::abort();
        checkMessage(e.what());
        return 0;
    }
    const Options& o = command.options;
    for (const ScreenshotRequest& r : o.screenshots) {
        if (r.path.empty()) std::abort();
        if (r.beforeRead && *r.beforeRead < 1) std::abort();
    }
    for (const std::optional<std::string>* path : {&o.keysPath, &o.recordPath, &o.tracePath})
        if (*path && (*path)->empty()) std::abort();
    return 0;
}
