// Feeds an input script into the keyboard buffer as the reads go by.
#pragma once

#include <cstddef>
#include <vector>

#include "app/input_script.h"

class ScriptFeed {
public:
    explicit ScriptFeed(std::vector<ScriptLine> lines) : lines_(std::move(lines)) {}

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
    // The line to come; none when no line is left.
    const ScriptLine* nextLine() const { return exhausted() ? nullptr : &lines_[next_]; }

private:
    std::vector<ScriptLine> lines_;
    size_t next_ = 0;
};
