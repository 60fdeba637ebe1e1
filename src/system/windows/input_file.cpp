#include "system/input_file.h"

#include <cerrno>

#include "system/windows/wide.h"

// fopen would take the name in the ANSI code page, and a folder would be
// "Permission denied".
std::FILE* openInput(const std::string& path) {
    const std::wstring wide = widened(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return nullptr;
    }
    return _wfopen(wide.c_str(), L"rb");
}
