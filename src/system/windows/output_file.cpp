#include "system/output_file.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <optional>
#include <random>

#include "system/windows/wide.h"

// As on Linux: a regular file, or a name with no file yet, is written through
// a temporary file made beside it (CREATE_NEW: never through a link or over
// a file there) that then takes the name, with ReplaceFileW over a file that
// is there and MoveFileExW where there is none; a device (NUL, CON, a named
// pipe) is written in place. Files are written as bytes, never as text.

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The folder part of a path, with its drive: "C:/x/y.png" -> "C:/x", "y.png" -> ".".
std::string directoryOf(const std::string& path) {
    size_t slash = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i)
        if (isSeparator(path[i])) slash = i;
    if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    return slash == 0 || (slash == 2 && path[1] == ':') ? path.substr(0, slash + 1) : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (isSeparator(path[i])) start = i + 1;
    return path.substr(start);
}

// A handle for asking about a file, never for its bytes; through a link
// only when asked to.
HANDLE openForQuestions(const std::string& path, bool throughLinks) {
    return CreateFileW(widened(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (throughLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
                       nullptr);
}

struct Identity {
    DWORD volume = 0;
    uint64_t index = 0;
    std::wstring name;  // in that directory, when there is no file yet
    bool characterDevice = false;
};

std::optional<Identity> identityOf(const std::string& path, const std::string& name) {
    const HANDLE h = openForQuestions(path, true);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    Identity id;
    BY_HANDLE_FILE_INFORMATION info{};
    id.characterDevice = GetFileType(h) == FILE_TYPE_CHAR;
    const bool known = id.characterDevice || GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!known) return std::nullopt;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // Windows' names are the same in any case.
    for (const wchar_t c : widened(name)) id.name += wchar_t(std::towlower(c));
    return id;
}

std::optional<Identity> identityOf(const std::string& path) {
    if (auto file = identityOf(path, "")) return file;
    return identityOf(directoryOf(path), nameOf(path));
}

// The words of the error the last call left, for "cannot write: ...".
std::string lastWords() { return systemWords(GetLastError()); }

}  // namespace

OutputTarget checkOutput(const std::string& path) {
    const auto refuse = [&](const std::string& why) { throw OutputRefused("cannot write: " + why); };
    OutputTarget target{path};
    const std::wstring wide = widened(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) refuse(systemWords(error));
        if (nameOf(path).empty()) refuse("a file name must not end with '/'");
        const DWORD folder = GetFileAttributesW(widened(directoryOf(path)).c_str());
        if (folder == INVALID_FILE_ATTRIBUTES) refuse(lastWords());
        if (!(folder & FILE_ATTRIBUTE_DIRECTORY)) refuse(systemWords(ERROR_DIRECTORY));
        return target;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link is written through, where it leads to a file.
        const HANDLE h = openForQuestions(path, true);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) refuse("a symbolic link to nothing");
            refuse(systemWords(error));
        }
        BY_HANDLE_FILE_INFORMATION info{};
        const bool folder = GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        CloseHandle(h);
        if (folder) refuse("Is a directory");
        target.inPlace = true;
        return target;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) refuse("Is a directory");
    if (attributes & FILE_ATTRIBUTE_READONLY) refuse(systemWords(ERROR_ACCESS_DENIED));
    // A device answers to its name in any folder ("NUL", "CON").
    const HANDLE h = openForQuestions(path, true);
    if (h != INVALID_HANDLE_VALUE) {
        target.inPlace = GetFileType(h) != FILE_TYPE_DISK;
        CloseHandle(h);
    }
    return target;
}

bool sameFile(const std::string& a, const std::string& b) {
    const std::optional<Identity> x = identityOf(a), y = identityOf(b);
    if (!x || !y) return a == b;
    if (x->characterDevice || y->characterDevice) return false;
    return x->volume == y->volume && x->index == y->index && x->name == y->name;
}

bool nameTaken(const std::string& path) { return GetFileAttributesW(widened(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

OutputFile::~OutputFile() {
    if (fd_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(intptr_t(fd_)));
    if (!temporary_.empty()) DeleteFileW(widened(temporary_).c_str());
}

// The handle is kept in fd_: a Windows handle's value fits an int.
namespace {
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(intptr_t(fd)); }
int fdOf(HANDLE h) { return int(reinterpret_cast<intptr_t>(h)); }
}  // namespace

bool OutputFile::fail(int error) {
    const DWORD windowsError = GetLastError();
    errno = error ? error : EIO;
    failure_ = windowsError ? systemWords(windowsError) : "Input/output error";
    return false;
}

bool OutputFile::giveUp() {
    errno = EAGAIN;
    failure_ = "nobody read it once a signal had ended the run";
    return false;
}

void OutputFile::stopBlocking() {}

bool OutputFile::open() {
    SetLastError(0);
    if (target_.inPlace) {
        const HANDLE h = CreateFileW(widened(target_.path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return fail(errnoOf(GetLastError()));
        if (GetFileType(h) == FILE_TYPE_DISK) SetEndOfFile(h);  // as O_TRUNC
        fd_ = fdOf(h);
        return true;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "/.kelvora-%08x", unsigned(random()));
        const std::string temporary = directoryOf(target_.file()) + name;
        // DELETE access, and others' too: the file takes its name while open.
        const HANDLE h =
            CreateFileW(widened(temporary).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return fail(errnoOf(GetLastError()));
        }
        fd_ = fdOf(h);
        temporary_ = temporary;
        return true;
    }
    return fail(EEXIST);
}

bool OutputFile::putInPlace() {
    if (temporary_.empty()) return true;
    SetLastError(0);
    const std::wstring to = widened(target_.file()), from = widened(temporary_);
    bool moved = false;
    if (fd_ >= 0) {
        // Still open: renamed through its handle, over a file that is there.
        const size_t bytes = sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t);
        std::string buffer(bytes, '\0');
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = DWORD(to.size() * sizeof(wchar_t));
        to.copy(rename->FileName, to.size());
        moved = SetFileInformationByHandle(handleOf(fd_), FileRenameInfo, rename, DWORD(bytes));
    } else if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
        moved = ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    }
    if (!moved) moved = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!moved) return fail(errnoOf(GetLastError()));
    temporary_.clear();
    return true;
}

bool OutputFile::write(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD asked = DWORD(std::min<size_t>(bytes.size() - done, 1 << 30));
        SetLastError(0);
        if (WriteFile(handleOf(fd_), bytes.data() + done, asked, &n, nullptr) && n > 0) {
            done += n;
            continue;
        }
        const DWORD error = GetLastError();
        // A file keeps whole records only (a pipe cannot be cut back).
        LARGE_INTEGER at;
        at.QuadPart = written_;
        if (done > 0 && !moved_ && SetFilePointerEx(handleOf(fd_), at, nullptr, FILE_BEGIN))
            SetEndOfFile(handleOf(fd_));
        SetLastError(error);
        return fail(errnoOf(error));
    }
    written_ += int64_t(done);
    return true;
}

bool OutputFile::close() {
    if (fd_ < 0) return true;
    const HANDLE h = handleOf(fd_);
    fd_ = -1;
    SetLastError(0);
    return CloseHandle(h) || fail(errnoOf(GetLastError()));
}

int64_t OutputFile::readAt(char* bytes, size_t size, int64_t at) const {
    if (fd_ < 0 || GetFileType(handleOf(fd_)) != FILE_TYPE_DISK) {
        errno = ESPIPE;
        return -1;
    }
    // Read at `at` without moving where the next write goes.
    OVERLAPPED where{};
    where.Offset = DWORD(uint64_t(at) & 0xFFFFFFFF);
    where.OffsetHigh = DWORD(uint64_t(at) >> 32);
    LARGE_INTEGER before{}, none{};
    SetFilePointerEx(handleOf(fd_), none, &before, FILE_CURRENT);
    DWORD n = 0;
    const bool read =
        size == 0 || ReadFile(handleOf(fd_), bytes, DWORD(size), &n, &where) || GetLastError() == ERROR_HANDLE_EOF;
    SetFilePointerEx(handleOf(fd_), before, nullptr, FILE_BEGIN);
    if (!read) {
        errno = EIO;
        return -1;
    }
    return int64_t(n);
}

int64_t OutputFile::seek(int64_t offset, int whence) {
    moved_ = true;
    if (GetFileType(handleOf(fd_)) != FILE_TYPE_DISK) {
        errno = ESPIPE;
        return -1;
    }
    LARGE_INTEGER distance, at;
    distance.QuadPart = offset;
    const DWORD from = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_CUR ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(handleOf(fd_), distance, &at, from)) {
        errno = EINVAL;
        return -1;
    }
    return at.QuadPart;
}
