#include "system/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "system/signals.h"

namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t fileCreationMask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

struct Identity {
    dev_t device;
    ino_t inode;
    std::string name;  // in that directory, when there is no file yet
    bool characterDevice;
};

std::optional<Identity> identityOf(const std::string& path) {
    struct stat s {};
    if (stat(path.c_str(), &s) == 0) return Identity{s.st_dev, s.st_ino, "", S_ISCHR(s.st_mode)};
    if (stat(directoryOf(path).c_str(), &s) == 0) return Identity{s.st_dev, s.st_ino, nameOf(path), false};
    return std::nullopt;
}

// Once a signal has come, the outputs that cannot take their bytes at once
// get this long all together, from the first moment one could not: the run
// then ends within a second of the signal, however many outputs wait.
constexpr std::chrono::milliseconds kGraceAfterSignal{300};
// How often a FIFO is tried again for a reader meanwhile.
constexpr std::chrono::milliseconds kReaderLookEvery{10};
std::optional<std::chrono::steady_clock::time_point> giveUpAt;

// Milliseconds an output may still wait; none while no signal has come.
std::optional<int> graceLeft() {
    using namespace std::chrono;
    if (signalledStatus() == 0) return std::nullopt;
    const auto now = steady_clock::now();
    if (!giveUpAt) giveUpAt = now + kGraceAfterSignal;
    return std::max<int>(0, int(duration_cast<milliseconds>(*giveUpAt - now).count()));
}

}  // namespace

OutputTarget checkOutput(const std::string& path) {
    const auto refuse = [&](const std::string& why) { throw OutputRefused("cannot write: " + why); };
    const auto refuseFor = [&](int error) { refuse(std::strerror(error)); };
    OutputTarget target{path};
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) {
        if (errno != ENOENT) refuseFor(errno);
        if (nameOf(path).empty()) refuse("a file name must not end with '/'");
        const std::string directory = directoryOf(path);
        struct stat d {};
        if (stat(directory.c_str(), &d) != 0) refuseFor(errno);
        if (!S_ISDIR(d.st_mode)) refuseFor(ENOTDIR);
        if (access(directory.c_str(), W_OK | X_OK) != 0) refuseFor(errno);
        target.mode = 0666 & ~fileCreationMask();
        return target;
    }
    if (S_ISREG(link.st_mode)) {
        // The file is replaced, not written: it must be writable, and its
        // directory must take the temporary file.
        if (access(path.c_str(), W_OK) != 0) refuseFor(errno);
        if (access(directoryOf(path).c_str(), W_OK | X_OK) != 0)
            refuse(std::string(std::strerror(errno)) + " (its directory takes no new file)");
        target.mode = link.st_mode & 0777;
        return target;
    }
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) {
        if (errno == ENOENT) refuse("a symbolic link to nothing");
        refuseFor(errno);
    }
    if (S_ISDIR(file.st_mode)) refuseFor(EISDIR);
    if (access(path.c_str(), W_OK) != 0) refuseFor(errno);
    if (S_ISREG(file.st_mode)) {
        // Replaced as a plain file is, where the link points.
        char* real = realpath(path.c_str(), nullptr);
        if (!real) refuseFor(errno);
        target.replaces = real;
        std::free(real);
        if (access(directoryOf(target.replaces).c_str(), W_OK | X_OK) != 0)
            refuse(std::string(std::strerror(errno)) + " (the folder of " + target.replaces + " takes no new file)");
        target.mode = file.st_mode & 0777;
        return target;
    }
    target.inPlace = true;
    return target;
}

bool sameFile(const std::string& a, const std::string& b) {
    const std::optional<Identity> x = identityOf(a), y = identityOf(b);
    if (!x || !y) return a == b;
    if (x->characterDevice || y->characterDevice) return false;
    return x->device == y->device && x->inode == y->inode && x->name == y->name;
}

bool nameTaken(const std::string& path) {
    struct stat s {};
    return lstat(path.c_str(), &s) == 0;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::fail(int error) {
    errno = error ? error : EIO;
    failure_ = std::strerror(errno);
    return false;
}

bool OutputFile::giveUp() {
    errno = EAGAIN;
    failure_ = "nobody read it once a signal had ended the run";
    return false;
}

// From a signal on, a write that would block returns at once instead.
void OutputFile::stopBlocking() {
    if (!blocking_) return;
    const int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0 && fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0) blocking_ = false;
}

bool OutputFile::open() {
    if (target_.inPlace) {
        for (;;) {
            // After a signal a FIFO is looked at, not waited on: without a
            // reader it does not open.
            const std::optional<int> left = graceLeft();
            fd_ = ::open(target_.path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | (left ? O_NONBLOCK : 0));
            if (fd_ >= 0) {
                blocking_ = !left;
                return true;
            }
            if (errno == EINTR) continue;  // the signal came: tried again without waiting
            if (!left || errno != ENXIO) return fail(errno);
            if (*left == 0) return giveUp();
            std::this_thread::sleep_for(kReaderLookEvery);
        }
    }
    std::string pattern = directoryOf(target_.file()) + "/.kelvora-XXXXXX";
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return fail(errno);
    temporary_ = pattern;
    return fchmod(fd_, target_.mode) == 0 || fail(errno);
}

bool OutputFile::putInPlace() {
    if (temporary_.empty()) return true;
    if (rename(temporary_.c_str(), target_.file().c_str()) != 0) return fail(errno);
    temporary_.clear();
    return true;
}

bool OutputFile::write(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const std::optional<int> left = graceLeft();
        if (left) stopBlocking();
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;  // a signal noted: the record is finished first
        const bool full = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (full && left && *left > 0) {
            pollfd room{fd_, POLLOUT, 0};
            poll(&room, 1, *left);
            continue;
        }
        const int error = n < 0 ? errno : EIO;
        if (error == EPIPE) forgetSignalOfWrite(SIGPIPE);
        if (error == EFBIG) forgetSignalOfWrite(SIGXFSZ);
        // A file keeps whole records only (a pipe cannot be cut back).
        if (done > 0 && !moved_ && ftruncate(fd_, written_) == 0) lseek(fd_, written_, SEEK_SET);
        return full ? giveUp() : fail(error);
    }
    written_ += static_cast<off_t>(done);
    return true;
}

bool OutputFile::close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || errno == EINTR || fail(errno);  // after EINTR Linux has closed it all the same
}

int64_t OutputFile::readAt(char* bytes, size_t size, int64_t at) const { return pread(fd_, bytes, size, at); }

int64_t OutputFile::seek(int64_t offset, int whence) {
    moved_ = true;
    return lseek(fd_, offset, whence);
}
