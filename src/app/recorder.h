// --record: every keystroke that enters the keyboard buffer, written as an
// input script with absolute read numbers, and an END line at the end, so
// that --keys replays the run exactly.
#pragma once

#include <string>

#include "app/line_file.h"
#include "platform/keyboard.h"

class Recorder {
public:
    explicit Recorder(std::string path);  // throws UsageError
    // A keystroke that must be in the buffer before read `read`.
    void keystroke(long read, Keystroke k);
    // The run stopped just before read `endRead`, or would have gone on
    // with it: writes "endRead END" and closes the file. True when every
    // line reached the file.
    bool finish(long endRead);
    const std::string& path() const { return file_.path(); }

private:
    LineFile file_;
    long unnamed_ = 0;  // keystrokes a script cannot hold
};
