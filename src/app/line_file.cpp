#include "app/line_file.h"

#include <cerrno>
#include <cstring>

#include "app/messages.h"
#include "app/usage_error.h"

LineFile::LineFile(std::string path) : path_(std::move(path)) {
    file_ = std::fopen(path_.c_str(), "w");
    if (!file_) throw fileError(path_, std::string("cannot write: ") + std::strerror(errno));
}

LineFile::~LineFile() { close(); }

void LineFile::failed(int error) {
    if (ok_) warn(path_, std::string("cannot write: ") + std::strerror(error));
    ok_ = false;
}

void LineFile::writeLine(std::string_view line) {
    if (!file_ || !ok_) return;
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0)
        failed(errno ? errno : EIO);
}

bool LineFile::close() {
    if (!file_) return ok_;
    errno = 0;
    if (std::fclose(file_) != 0) failed(errno ? errno : EIO);
    file_ = nullptr;
    return ok_;
}
