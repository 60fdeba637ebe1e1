// Input scripts: which keystrokes are in the keyboard buffer before which
// keyboard read.
//
//   # a comment runs to the end of the line; blank lines are ignored
//   1510 SPACE     absolute: enters the buffer just before read 1510
//   +1   SPACE     relative: one read after the line before (the first line counts from 0)
//   +0   7         a printable character stands for itself
//   +300 END       the run stops just before this read
//   +300 END +40000ns  ... or earlier, 40000 ns of game time after the read
//                  before it began: where a run was stopped between reads.
//                  Key lines of the END's read before it are keys typed in
//                  that stretch: a read that waits in it takes them as
//                  always, and the rest are in the buffer when the run stops
//   1512 WAIT 2350 the game stood 2350 ms at read 1512 waiting for its key: a
//                  replay in the window holds the wait as long (a script
//                  with no WAIT line at all, each wait one second); without
//                  a window it is ignored. One WAIT a read, of a day at most.
//   2000 CHECK 6a8de8b5fd9c7796 0123456789abcdef 89abcdef01234567
//                  the screen and the game state just before read 2000 (at
//                  the END's read: where the run ended), hashed; a replay
//                  that finds them otherwise has diverged and stops. The
//                  third hash, of the key and WAIT lines before it in the
//                  file, is checked as the script is read: a line deleted,
//                  added, changed or moved past a check is refused. Once a
//                  recording's checks hold it, every check does, the last
//                  stands just before the END, at the END's read, and
//                  covers every line. (Recordings of older builds have
//                  checks of two hashes, which cover the screen and state.)
//
// Read numbers start at 1, never go backwards and stay within what a run
// can reach. END ends the script: only comments and blank lines may follow.
// Called by the rest of the session, the page's program and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/session/run_digest.h"
#include "services/keyboard.h"

// Far beyond any recording and any comment, and small enough that a file
// that is not a script is refused before it fills the memory.
constexpr size_t kLargestScript = 16 << 20;
// The longest wait a WAIT line holds: a recording notes a longer one as this.
constexpr int64_t kLongestWaitMillis = 24 * 3600 * 1000;

struct ScriptLine {
    long read = 0;                 // the read the keystroke must be in the buffer before
    std::optional<Keystroke> key;  // none: END
    int lineNumber = 0;            // in the file, from 1
    // END only: the run stops this long after read `read - 1` began (after
    // the start of the run for read 1), if read `read` has not come first.
    std::optional<int64_t> endAfterNanos;
};

struct ScriptCheck {
    long read = 0;
    uint64_t screen = 0, state = 0;
    int lineNumber = 0;
    std::optional<uint64_t> lines;  // of the key and WAIT lines before it: checked as it is read
};

// Read numbers go no further: a count of 32 bits holds them on every build
// (the page's long has 32). A read a tick, that is three years of play; the
// title's glow, reading 1,500 times a second, passes it in sixteen days.
constexpr long kLargestRead = 0x7fffffff;

// The key and WAIT lines as a recording writes them, and the hash its check
// lines hold of those before them: each line and its newline, in order.
std::string scriptKeyLine(long read, std::string_view keyName);
std::string scriptWaitLine(long read, int64_t millis);
class ScriptLinesHash {
public:
    void add(const std::string& line) {
        fnv_.add(line);
        fnv_.add(std::string(1, '\n'));
    }
    uint64_t value() const { return fnv_.value; }

private:
    Fnv1a fnv_;
};

struct InputScript {
    std::string path;
    std::vector<ScriptLine> lines;       // keys and END, in the order of the file, reads never decreasing
    std::map<long, int64_t> waitMillis;  // read: how long the game stood waiting at it
    std::vector<ScriptCheck> checks;     // in the order of the file
};

// Throws UsageError "PATH:LINE: what is wrong" at the first bad line, and
// "PATH: more than 16 MiB: ..." for a text longer than kLargestScript.
InputScript parseInputScript(std::string_view text, const std::string& path);
// Throws UsageError also when the file cannot be read.
InputScript loadInputScript(const std::string& path);
