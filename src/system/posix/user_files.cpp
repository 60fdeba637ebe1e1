#include "system/user_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "system/start_file.h"

namespace {
// The XDG base directory: an absolute path or nothing.
std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return "";
}

// Links followed to the file they name, at most this many, as the kernel does.
constexpr int kLongestLinkChain = 40;
// The file being written beside the settings, hidden:
// ".kelvora.conf.saving-XXXXXX". Its writer holds a lock on it while it lives.
constexpr std::string_view kSavingMark = ".saving-";

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string said(int error) { return std::strerror(error); }

// Built by appending: GCC 12 at -O3 sees a false overlap in "." + string.
std::string temporaryPrefix(const std::string& file) {
    std::string prefix = ".";
    prefix += nameOf(file);
    prefix += kSavingMark;
    return prefix;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? home : "";
}

// The desktop's file of its folders' names is a few hundred bytes.
constexpr size_t kLargestUserDirs = 64 * 1024;

// XDG_PICTURES_DIR="$HOME/Pictures" or ="/an/absolute/path"; anything else is no answer.
std::string picturesFromUserDirs(const std::string& home) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string config = xdg && xdg[0] == '/' ? std::string(xdg) : home + "/.config";
    const std::string path = config + "/user-dirs.dirs";
    const StartFile file = readStartFile(path, kLargestUserDirs);
    if (!file.problem.empty())
        std::fprintf(stderr, "kelvora: %s: %s; pictures go to %s/Pictures\n", path.c_str(), file.problem.c_str(),
                     home.c_str());
    std::istringstream in(file.text.value_or(""));
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
        if (line.rfind(kKey, 0) != 0 || line.size() < kKey.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // Set to the home folder itself, the pictures folder is switched off.
        if (value.empty() || value[0] != '/' || value == home || value == home + "/") return "";
        return value;
    }
    return "";
}

bool makeOrdinaryFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

bool writeAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0644 & ~mask;
}

}  // namespace

std::string configFolder() {
    const std::string home = configHome();
    return home.empty() ? "" : home + "/kelvora";
}

std::string makeFolder(const std::string& path, bool usersOnly) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "";
    return mkdir(path.c_str(), usersOnly ? 0700 : 0755) == 0 ? "" : said(errno);
}

// The file the name stands for, its links followed, whether it is there
// or not (a link to nothing names the file it would make); nothing, with
// why, when that cannot be found.
std::optional<std::string> fileNamedBy(std::string path, std::string& why) {
    for (int hops = 0; hops <= kLongestLinkChain; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return path;
            why = said(errno);
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return path;
        std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || size_t(n) >= target.size()) {
            why = n < 0 ? said(errno) : "a link that changed while it was read";
            return std::nullopt;
        }
        target.resize(size_t(n));
        path = target.starts_with('/') ? target : folderOf(path) + "/" + target;
    }
    why = said(ELOOP);
    return std::nullopt;
}

// The files a save killed before its rename left beside `file`: ours, and
// no longer locked by a program that is writing one.
void removeLeftovers(const std::string& file) {
    const std::string folder = folderOf(file), prefix = temporaryPrefix(file);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) continue;
        const int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

std::string mayReplace(const std::string& file, bool isThere, unsigned& mode) {
    mode = newFileMode();
    if (!isThere) return "";
    struct stat st {};
    if (stat(file.c_str(), &st) == 0) mode = st.st_mode & 07777;
    // Replacing a file nobody may write would write it all the same.
    return access(file.c_str(), W_OK) == 0 ? "" : said(errno);
}

// Whole or not at all: the new text goes into a file beside the old one,
// which it then replaces. Empty, or what went wrong.
std::string writeWhole(const std::string& path, const std::string& text, unsigned mode) {
    std::string temporary = folderOf(path) + "/" + temporaryPrefix(path) + "XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return said(errno);
    // Held until the rename: a program that finds the file meanwhile leaves it.
    flock(fd, LOCK_EX);
    int error = fchmod(fd, mode) == 0 ? 0 : errno;
    for (size_t done = 0; !error && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error = n < 0 ? errno : EIO;
        if (n > 0) done += size_t(n);
    }
    if (!error && fsync(fd) != 0) error = errno;
    if (!error && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error) unlink(temporary.c_str());
    if (close(fd) != 0 && !error && errno != EINTR) error = errno;
    return error ? said(error) : "";
}

std::string picturesFolder() {
    const std::string home = homeFolder();
    if (home.empty()) return "";
    const std::string fromUserDirs = picturesFromUserDirs(home);
    return fromUserDirs.empty() ? home + "/Pictures" : fromUserDirs;
}

// Every folder of the path, from the top down.
bool makeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        if (!makeOrdinaryFolder(path.substr(0, at))) return false;
    return makeOrdinaryFolder(path);
}

int writeNewFile(const std::string& path, const std::string& bytes) {
    // Made here and now, never a file or a link that was there.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    const bool written = writeAll(fd, bytes);
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        unlink(path.c_str());
        return error ? error : EIO;
    }
    return 0;
}

std::string localTimeStamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}
