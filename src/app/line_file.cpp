/*
 * Each file operation hands its result to check(), which warns at the first failure and leaves ok_
 * false from then on.
 */
#include "app/line_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/messages.h"

bool LineFile::check(bool done) {
    if (!done && ok_) {
        // Callers zero errno first, so a stale value isn't blamed; EIO stands in when the failure
        // set none.
        const int error = errno ? errno : EIO;
        warn(path(), std::string("cannot write: ") + std::strerror(error));
        ok_ = false;
    }
    return ok_;
}

bool LineFile::open() {
    errno = 0;
    return check(file_.open());
}

bool LineFile::putInPlace() {
    errno = 0;
    return ok_ && check(file_.putInPlace());
}

void LineFile::writeLine(std::string_view line) {
    if (!ok_) return;
    line_.assign(line);
    line_ += '\n';
    errno = 0;
    check(file_.write(line_));
}

bool LineFile::close() {
    errno = 0;
    const bool closed = file_.close();
    return check(closed);
}
