#include "system/process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "system/windows/wide.h"

// main's own arguments are in the ANSI code page, which cannot spell every
// name: they are read again as the system keeps them, in UTF-16.
std::vector<std::string> commandLineArguments(int, char**) {
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < n; ++i) arguments.push_back(narrowed(wide[i], wcslen(wide[i])));
    LocalFree(wide);
    return arguments;
}

double processorSeconds() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    // In hundreds of nanoseconds.
    const auto seconds = [](const FILETIME& t) {
        return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(user) + seconds(kernel);
}

bool standardErrorIsTerminal() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// A windowed program started from Explorer has no console, and must not make
// one flash up; started from a console it is given none either, so it takes
// its parent's, for --help, --version and the messages. Streams already
// sent somewhere (a file, a pipe) stay where they go.
void reachStartingConsole() {
    const auto unset = [](DWORD which) {
        const HANDLE h = GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE;
    };
    const bool out = unset(STD_OUTPUT_HANDLE), err = unset(STD_ERROR_HANDLE);
    if ((out || err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (out) std::freopen("CONOUT$", "w", stdout);
        if (err) std::freopen("CONOUT$", "w", stderr);
        SetConsoleOutputCP(CP_UTF8);
    }
    // The outputs are the same bytes as on any system: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}
