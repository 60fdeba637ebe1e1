#include "system/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

namespace {

// The XDG base directory: an absolute path or nothing.
std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return "";
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? home : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" or ="/an/absolute/path"; anything else is no answer.
std::string picturesFromUserDirs(const std::string& home) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string config = xdg && xdg[0] == '/' ? std::string(xdg) : home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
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

bool makeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

bool writeAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string configFolder() {
    const std::string home = configHome();
    return home.empty() ? "" : home + "/kelvora";
}

void makeConfigFolder(const std::string& folder) {
    const std::string parent = folder.substr(0, folder.rfind('/'));
    mkdir(parent.c_str(), 0700);  // ~/.config itself, as the XDG rules make it
    mkdir(folder.c_str(), 0755);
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
        if (!makeFolder(path.substr(0, at))) return false;
    return makeFolder(path);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::optional<std::string> readSmallFile(const std::string& path, size_t largest) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return "";
        std::fprintf(stderr, "kelvora: %s: %s, ignored\n", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    struct stat st;
    std::optional<std::string> text = "";
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[4096];
        ssize_t n;
        while (text->size() <= largest && (n = read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, size_t(n));
        if (text->size() > largest) {
            std::fprintf(stderr, "kelvora: %s: larger than a settings file can be, ignored\n", path.c_str());
            text.reset();
        }
    } else {
        std::fprintf(stderr, "kelvora: %s: not a regular file, ignored\n", path.c_str());
        text.reset();
    }
    close(fd);
    return text;
}

bool replaceWhole(const std::string& path, const std::string& text) {
    // A link (a dotfiles folder, say) keeps pointing at the file it names.
    std::string target = path;
    if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = writeAll(fd, text);
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
    }
    return ok;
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
