#include "hosts/sdl/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "hosts/common/settings_file.h"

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

// The file's text, empty when there is none; nothing, with the fault
// reported, when it cannot be read as a settings file.
std::optional<std::string> readAll(const std::string& path) {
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
        while (text->size() <= kLargestFile && (n = read(fd, buffer, sizeof buffer)) > 0)
            text->append(buffer, size_t(n));
        if (text->size() > kLargestFile) {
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

// Whole or not at all: the new text goes into a file beside the old one,
// which it then replaces.
bool writeWhole(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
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
    const SettingsRead read = readSettings(readAll(path_).value_or(""));
    for (const SettingsProblem& p : read.problems)
        std::fprintf(stderr, "kelvora: %s:%d: %s\n", path_.c_str(), p.line, p.what.c_str());
    applySettings(read.settings, options);
    return options;
}

void SettingsFile::remember(const std::vector<std::pair<std::string, std::string>>& values) {
    if (path_.empty()) return;
    const std::string folder = path_.substr(0, path_.rfind('/'));
    const std::string parent = folder.substr(0, folder.rfind('/'));
    mkdir(parent.c_str(), 0700);  // ~/.config itself, as the XDG rules make it
    mkdir(folder.c_str(), 0755);
    // A file that could not be read is left as it is.
    const std::optional<std::string> old = readAll(path_);
    if (!old) return;
    // A link (a dotfiles folder, say) keeps pointing at the file it names.
    std::string target = path_;
    if (char* real = realpath(path_.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    if (!writeWhole(target, rewriteSettings(*old, values)))
        std::fprintf(stderr, "kelvora: %s: cannot save the window's settings: %s\n", path_.c_str(),
                     std::strerror(errno));
}
