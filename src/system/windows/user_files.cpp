#include "system/user_files.h"

#include <shlobj.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

#include "system/windows/wide.h"

namespace {

// A known folder's path with '/' between its folders; empty when the user has none.
std::string knownFolder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = narrowed(path, wcslen(path));
    CoTaskMemFree(path);
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder;
}

// The file being written beside the settings, hidden: ".kelvora.conf.saving-N".
// Built by appending: GCC 12 at -O3 sees a false overlap in "." + string.
std::string savingPrefix(const std::string& file) {
    std::string prefix = file.substr(0, file.rfind('/') + 1);
    prefix += '.';
    prefix += file.substr(file.rfind('/') + 1);
    prefix += ".saving-";
    return prefix;
}

bool makeFolder(const std::string& path) {
    if (CreateDirectoryW(widened(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
    errno = errnoOf(GetLastError());
    return false;
}

bool writeAll(HANDLE h, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        DWORD n = 0;
        if (!WriteFile(h, bytes.data() + done, DWORD(bytes.size() - done), &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

std::string configFolder() {
    const std::string appData = knownFolder(FOLDERID_RoamingAppData);
    return appData.empty() ? "" : appData + "/KELVORA";
}

std::string picturesFolder() { return knownFolder(FOLDERID_Pictures); }

// Every folder of the path, from the top down; a drive ("C:") is there.
bool makeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        if (!(at == 2 && path[1] == ':') && !makeFolder(path.substr(0, at))) return false;
    return makeFolder(path);
}

std::string makeFolder(const std::string& path, bool) { return makeFolder(path) ? "" : systemWords(GetLastError()); }

// Windows' links are followed by the calls that open a file: the name is
// the file's.
std::optional<std::string> fileNamedBy(std::string path, std::string&) { return path; }

// A save killed before its rename leaves its file beside the settings; one
// that a program still writes is open without leave to delete it.
void removeLeftovers(const std::string& file) {
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(widened(savingPrefix(file) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            DeleteFileW((widened(folder) + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::string mayReplace(const std::string& file, bool isThere, unsigned& mode) {
    mode = 0644;
    if (!isThere) return "";
    const DWORD attributes = GetFileAttributesW(widened(file).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)
               ? systemWords(ERROR_ACCESS_DENIED)
               : "";
}

std::string writeWhole(const std::string& path, const std::string& text, unsigned) {
    std::random_device random;
    const std::wstring temporary = widened(savingPrefix(path) + std::to_string(random() % 1000000));
    // Shared with nobody while it is written: a program looking for leftovers leaves it.
    const HANDLE h =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return systemWords(GetLastError());
    bool ok = writeAll(h, text) && FlushFileBuffers(h);
    DWORD error = ok ? 0 : GetLastError();
    if (!CloseHandle(h) && ok) ok = false, error = GetLastError();
    if (ok &&
        !MoveFileExW(temporary.c_str(), widened(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ok = false, error = GetLastError();
    if (!ok) DeleteFileW(temporary.c_str());
    if (ok) SetFileAttributesW(widened(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    return ok ? "" : systemWords(error);
}

int writeNewFile(const std::string& path, const std::string& bytes) {
    // Made here and now, never a file or a link that was there.
    const HANDLE h =
        CreateFileW(widened(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return errnoOf(GetLastError());
    const bool written = writeAll(h, bytes);
    const DWORD writeError = GetLastError();
    if (!CloseHandle(h) || !written) {
        const int error = errnoOf(written ? GetLastError() : writeError);
        DeleteFileW(widened(path).c_str());
        return error;
    }
    return 0;
}

std::string localTimeStamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}
