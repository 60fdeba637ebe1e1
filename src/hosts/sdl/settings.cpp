#include "hosts/sdl/settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "hosts/common/settings_file.h"
#include "hosts/sdl/start_file.h"

namespace {

// The XDG base directory: an absolute path or nothing.
std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return "";
}

// Larger than this is no settings file: read no further.
constexpr size_t kLargestFile = 64 * 1024;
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

// Built by appending: GCC 12 at -O3 takes "." + a string for an overlapping
// copy and warns.
std::string temporaryPrefix(const std::string& file) {
    std::string prefix = ".";
    prefix += nameOf(file);
    prefix += kSavingMark;
    return prefix;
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

// Whole or not at all: the new text goes into a file beside the old one,
// which it then replaces. Empty, or what went wrong.
std::string writeWhole(const std::string& path, const std::string& text, mode_t mode) {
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

bool makeFolder(const std::string& path, mode_t mode) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    return mkdir(path.c_str(), mode) == 0;
}

mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0644 & ~mask;
}

}  // namespace

SettingsFile::SettingsFile() {
    const std::string home = configHome();
    if (!home.empty()) path_ = home + "/kelvora/kelvora.conf";
}

std::string SettingsFile::beside(const std::string& name) const {
    return path_.empty() ? "" : path_.substr(0, path_.rfind('/') + 1) + name;
}

WindowOptions SettingsFile::applyTo(WindowOptions options) const {
    if (path_.empty()) return options;
    std::string why;
    if (const std::optional<std::string> file = fileNamedBy(path_, why)) removeLeftovers(*file);
    const StartFile file = readStartFile(path_, kLargestFile);
    if (!file.problem.empty()) {
        std::fprintf(stderr, "kelvora: %s: %s; the window's settings are left out\n", path_.c_str(),
                     file.problem.c_str());
        return options;
    }
    if (!file.text) return options;
    if (!readsAsSettings(*file.text)) {
        std::fprintf(stderr, "kelvora: %s: no line of it is a setting: not a settings file, left out and left alone\n",
                     path_.c_str());
        return options;
    }
    const SettingsRead read = readSettings(*file.text);
    for (const SettingsProblem& p : read.problems)
        std::fprintf(stderr, "kelvora: %s:%d: %s\n", path_.c_str(), p.line, p.what.c_str());
    applySettings(read.settings, options);
    return options;
}

bool SettingsFile::refuse(const std::string& why) {
    std::fprintf(stderr, "kelvora: %s: %s; the window's settings are not saved\n", path_.c_str(), why.c_str());
    refused_ = true;
    return false;
}

void SettingsFile::remember(const std::vector<std::pair<std::string, std::string>>& values) {
    if (path_.empty() || refused_) return;
    const std::string folder = folderOf(path_);
    const std::string parent = folderOf(folder);
    // ~/.config itself as the XDG rules make it, then ours.
    for (const auto& [made, mode] : {std::pair{parent, mode_t{0700}}, std::pair{folder, mode_t{0755}}})
        if (!makeFolder(made, mode)) {
            refuse("cannot make the folder " + made + ": " + said(errno));
            return;
        }
    std::string why;
    const std::optional<std::string> file = fileNamedBy(path_, why);
    if (!file) {
        refuse("cannot follow it: " + why);
        return;
    }
    const std::string where = *file == path_ ? "" : " (the link's file " + *file + ")";
    const StartFile old = readStartFile(*file, kLargestFile);
    if (!old.problem.empty()) {
        refuse(old.problem + where);
        return;
    }
    if (old.text && !readsAsSettings(*old.text)) {
        refuse("no line of it is a setting: not a settings file, left as it is" + where);
        return;
    }
    mode_t mode = newFileMode();
    if (old.text) {
        struct stat st {};
        if (stat(file->c_str(), &st) == 0) mode = st.st_mode & 07777;
        // Replacing a file nobody may write would write it all the same.
        if (access(file->c_str(), W_OK) != 0) {
            refuse("cannot write it: " + said(errno) + where);
            return;
        }
    }
    removeLeftovers(*file);
    const std::string error = writeWhole(*file, rewriteSettings(old.text.value_or(""), values), mode);
    if (!error.empty())
        std::fprintf(stderr, "kelvora: %s: cannot save the window's settings%s: %s\n", path_.c_str(), where.c_str(),
                     error.c_str());
}
