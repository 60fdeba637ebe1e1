/*
 * Each step's result goes through check(), which warns once and then keeps ok_ false, so later
 * lines are dropped.
 */
#include "programs/session/line_file.h"

#include "programs/session/messages.h"

bool LineFile::check(bool done) {
    if (!done && ok_) {
        warn(path(), "cannot write: " + file_.failure());
        ok_ = false;
    }
    return ok_;
}

bool LineFile::open() { return check(file_.open()); }

bool LineFile::putInPlace() { return ok_ && check(file_.putInPlace()); }

void LineFile::writeLine(std::string_view line) {
    if (!ok_) return;
    line_.assign(line);
    line_ += '\n';
    check(file_.write(line_));
}

// Closes even after a failure, but returns false then.
bool LineFile::close() { return check(file_.close()); }
