#include "hosts/sdl/screenshot_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "hosts/sdl/start_file.h"

namespace {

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

bool makeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// Every folder of the path, from the top down.
bool makeFolders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        if (!makeFolder(path.substr(0, at))) return false;
    return makeFolder(path);
}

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

std::string picturesFolder() {
    const std::string home = homeFolder();
    if (home.empty()) return "";
    const std::string fromUserDirs = picturesFromUserDirs(home);
    return fromUserDirs.empty() ? home + "/Pictures" : fromUserDirs;
}

Saved saveScreenshot(const SoftwareScreen& screen, const PngEncoder& encode) {
    std::string png, error;
    if (!encode) return {false, "this build cannot write PNG files"};
    if (!encode(screen, png, error)) return {false, error};
    const std::string pictures = picturesFolder();
    if (pictures.empty()) return {false, "no home folder to save pictures in"};
    const std::string folder = pictures + "/KELVORA";
    if (!makeFolders(folder)) return {false, folder + ": " + std::strerror(errno)};
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 1000; ++n) {
        std::string path = folder;
        path.append("/kelvora-").append(stamp);
        if (n > 1) path.append("-").append(std::to_string(n));
        path.append(".png");
        // Made here and now, never a file or a link that was there.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {false, path + ": " + std::strerror(errno)};
        }
        const bool written = writeAll(fd, png);
        const int writeError = errno;
        if (close(fd) != 0 || !written) {
            unlink(path.c_str());
            return {false, path + ": " + std::strerror(written ? errno : writeError)};
        }
        return {true, path};
    }
    return {false, folder + ": a thousand pictures in one second"};
}
