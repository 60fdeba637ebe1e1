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

void makeConfigFolder(const std::string& folder) { makeFolder(folder); }

std::string picturesFolder() { return knownFolder(FOLDERID_Pictures); }

// Every folder of the path, from the top down; a drive ("C:") is there.
bool makeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        if (!(at == 2 && path[1] == ':') && !makeFolder(path.substr(0, at))) return false;
    return makeFolder(path);
}

bool fileExists(const std::string& path) {
    return GetFileAttributesW(widened(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> readSmallFile(const std::string& path, size_t largest) {
    const HANDLE h =
        CreateFileW(widened(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return "";
        std::fprintf(stderr, "kelvora: %s: %s, ignored\n", path.c_str(), systemWords(error).c_str());
        return std::nullopt;
    }
    std::optional<std::string> text = "";
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        char buffer[4096];
        DWORD n;
        while (text->size() <= largest && ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
            text->append(buffer, n);
        if (text->size() > largest) {
            std::fprintf(stderr, "kelvora: %s: larger than a settings file can be, ignored\n", path.c_str());
            text.reset();
        }
    } else {
        std::fprintf(stderr, "kelvora: %s: not a regular file, ignored\n", path.c_str());
        text.reset();
    }
    CloseHandle(h);
    return text;
}

bool replaceWhole(const std::string& path, const std::string& text) {
    // A link keeps pointing at the file it names.
    std::wstring target = widened(path);
    const HANDLE file = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        wchar_t real[MAX_PATH * 4];
        const DWORD n = GetFinalPathNameByHandleW(file, real, DWORD(std::size(real)), FILE_NAME_NORMALIZED);
        if (n > 0 && n < std::size(real)) target.assign(real, n);
        CloseHandle(file);
    }
    std::random_device random;
    const std::wstring temporary = target + L"." + std::to_wstring(random());
    const HANDLE h =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        return false;
    }
    bool ok = writeAll(h, text);
    ok = CloseHandle(h) && ok;
    if (ok) ok = MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        errno = errnoOf(GetLastError());
        DeleteFileW(temporary.c_str());
    }
    return ok;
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
