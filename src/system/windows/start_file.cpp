/*
 * Reads a small file whole into memory, or says in words why it will not. The name's attributes
 * are checked before anything is opened, then the open handle's type and size, and only then are
 * bytes read, in a loop that checks the bound again. Text is set only once the end is reached, so
 * a failure midway hands back no partial text.
 */
#include "system/start_file.h"

#include "system/windows/wide.h"

namespace {

// Rounds down to whole units: 65536 gives "64 KiB".
std::string sizeInWords(size_t bytes) {
    return bytes >= 1 << 20 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

}  // namespace

StartFile readStartFile(const std::string& path, size_t largest) {
    StartFile file;
    const DWORD attributes = GetFileAttributesW(widened(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            file.problem = "cannot read it: " + systemWords(error);
        return file;
    }
    // Caught here because CreateFileW, without backup semantics, would fail on a folder with a
    // mere access error.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        file.problem = "a folder, not a file";
        return file;
    }
    const HANDLE h =
        CreateFileW(widened(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        file.problem = "cannot read it: " + systemWords(GetLastError());
        return file;
    }
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK) {
        file.problem = "a device, not a file";
    } else if (!GetFileSizeEx(h, &size)) {
        file.problem = "cannot read it: " + systemWords(GetLastError());
    } else if (uint64_t(size.QuadPart) > largest) {
        file.problem = "larger than " + sizeInWords(largest) + ", too large to be one";
    } else {
        // One byte past the size: a file that grows while it is read is refused too.
        std::string text(size_t(size.QuadPart) + 1, '\0');
        size_t done = 0;
        for (;;) {
            DWORD n = 0;
            if (!ReadFile(h, text.data() + done, DWORD(text.size() - done), &n, nullptr)) {
                file.problem = "cannot read it: " + systemWords(GetLastError());
                break;
            }
            // A successful read of nothing is the end; an empty file thus gives empty text, not
            // none.
            if (n == 0) {
                text.resize(done);
                file.text = std::move(text);
                break;
            }
            done += n;
            if (done > largest) {
                file.problem = "larger than " + sizeInWords(largest) + ", too large to be one";
                break;
            }
            // Reached only with done <= largest, so the buffer always grows: 101 full bytes become
            // 202, capped at largest + 1. With no room left, a zero-byte read would pass for the
            // end.
            if (done == text.size()) text.resize(std::min(largest + 1, text.size() * 2));
        }
    }
    CloseHandle(h);
    return file;
}
