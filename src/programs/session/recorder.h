// --record: every keystroke that enters the keyboard buffer, written as an
// input script with absolute read numbers, and an END line at the end, so
// that --keys replays the run exactly.
// Called by the rest of the session and the libretro core.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "programs/session/input_script.h"
#include "programs/session/line_file.h"
#include "programs/session/run_digest.h"
#include "services/keyboard.h"

class Recorder {
public:
    explicit Recorder(OutputTarget target) : file_(std::move(target)) {}
    LineFile& file() { return file_; }
    // The file is in place: its first line says what it is.
    void begin();
    // A keystroke that must be in the buffer before read `read`.
    void keystroke(long read, Keystroke k);
    // The game stood this long at read `read`, waiting for its key.
    void wait(long read, int64_t millis);
    // The screen and the game state just before read `read`, or where the
    // run ended when `read` is the END's, and the lines written before it.
    void check(long read, const RunDigest& digest);
    // The key and WAIT lines written so far, as a check holds them.
    const ScriptLinesHash& lines() const { return lines_; }
    // The run stopped just before read `endRead`, or would have gone on
    // with it, or stopped `afterNanos` of game time after the read before it
    // began: writes the END line and closes the file. True when every line
    // reached the file.
    bool finish(long endRead, std::optional<int64_t> afterNanos);

    // The lines as wait(), check() and finish() write them, without their
    // newline: the page also offers a run it is still playing.
    static std::string waitLine(long read, int64_t millis);
    static std::string checkLine(long read, const RunDigest& digest, const ScriptLinesHash& lines);
    static std::string endLine(long endRead, std::optional<int64_t> afterNanos);

private:
    void writeCovered(const std::string& line);

    LineFile file_;
    ScriptLinesHash lines_;
    long unnamed_ = 0;  // keystrokes a script cannot hold
};
