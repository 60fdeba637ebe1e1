/*
 * Reads a whole regular file into memory under a size limit, handing back either its text or a
 * problem in words. The path is opened first and its kind and size are checked on the descriptor,
 * so the checks concern the same file that is then read.
 */
#include "system/start_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

// Rounds down to whole units: 1,572,864 bytes becomes "1 MiB".
std::string sizeInWords(size_t bytes) {
    return bytes >= 1 << 20 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
}

}  // namespace

StartFile readStartFile(const std::string& path, size_t largest) {
    StartFile file;
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // A missing file returns with no problem set here, unlike one that cannot be opened.
        if (errno != ENOENT) file.problem = std::string("cannot read it: ") + std::strerror(errno);
        return file;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        file.problem = std::string("cannot read it: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        file.problem = kindOf(st.st_mode);
    } else if (size_t(st.st_size) > largest) {
        file.problem = "larger than " + sizeInWords(largest) + ", too large to be one";
    } else {
        std::string text(size_t(st.st_size), '\0');
        size_t done = 0;
        // One byte past the size: a file that grows while it is read is refused too.
        text.resize(text.size() + 1);
        for (;;) {
            const ssize_t n = read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                file.problem = std::string("cannot read it: ") + std::strerror(errno);
                break;
            }
            if (n == 0) {
                // Cuts off the unused room, so the text holds only bytes actually read.
                text.resize(done);
                file.text = std::move(text);
                break;
            }
            done += size_t(n);
            if (done > largest) {
                file.problem = "larger than " + sizeInWords(largest) + ", too large to be one";
                break;
            }
            // A read into a full buffer would return 0 and pass for the end of the file, so room
            // is always kept. With a limit of 100, a 60-byte file starts with 61 bytes of room;
            // filling them grows it to 101, enough to notice one byte too many.
            if (done == text.size()) text.resize(std::min(largest + 1, text.size() * 2));
        }
    }
    close(fd);
    return file;
}
