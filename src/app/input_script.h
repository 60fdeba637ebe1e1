// Input scripts: which keystrokes are in the keyboard buffer before which
// keyboard read.
//
//   # a comment runs to the end of the line; blank lines are ignored
//   1510 SPACE     absolute: enters the buffer just before read 1510
//   +1   SPACE     relative: one read after the line before (the first line counts from 0)
//   +0   7         a printable character stands for itself
//   +300 END       the run stops just before this read
//   +300 END +40000ns  ... or earlier, 40000 ns of game time after the read
//                  before it began: where a run was stopped between reads
//
// Read numbers start at 1 and never go backwards. END ends the script:
// only comments and blank lines may follow it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

struct ScriptLine {
    long read = 0;                 // the read the keystroke must be in the buffer before
    std::optional<Keystroke> key;  // none: END
    int lineNumber = 0;            // in the file, from 1
    // END only: the run stops this long after read `read - 1` began (after
    // the start of the run for read 1), if read `read` has not come first.
    std::optional<int64_t> endAfterNanos;
};

struct InputScript {
    std::string path;
    std::vector<ScriptLine> lines;  // in the order of the file, reads never decreasing
};

// Throws UsageError "PATH:LINE: what is wrong" at the first bad line.
InputScript parseInputScript(std::string_view text, const std::string& path);
// Throws UsageError also when the file cannot be read.
InputScript loadInputScript(const std::string& path);
