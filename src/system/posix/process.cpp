#include "system/process.h"

#include <sys/resource.h>
#include <unistd.h>

// The system gives them in the user's encoding, UTF-8 on any system today.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

double processorSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

// A program started from a terminal has it as its streams already.
void reachStartingConsole() {}
