// Feeds an input script into the keyboard buffer as the reads go by.
// Used within the session, and by the tests.
#pragma once

#include <cstddef>
#include <vector>

#include "programs/session/input_script.h"

class ScriptFeed {
public:
    // The lines stay the script's: a recording of millions of keys is not copied.
    explicit ScriptFeed(const std::vector<ScriptLine>& lines) : lines_(lines) {}

    // Read `read` begins: every key due by then goes into the buffer (one
    // that finds it full is lost, as on a PC). True when END is due: the
    // run stops just before this read.
    bool feedUpTo(long read);
    // A read must wait and the buffer is empty: the next line's key goes in
    // at once, whatever read it names. False when there is none (END or no
    // line left): the run stops.
    bool feedNext();
    // No line is left, END included.
    bool exhausted() const { return next_ == lines_.size(); }
    // The script's END line, fed or not; none when the script has none.
    const ScriptLine* endLine() const { return lines_.empty() || lines_.back().key ? nullptr : &lines_.back(); }

private:
    const std::vector<ScriptLine>& lines_;
    size_t next_ = 0;
};
