/*
 * Writes a run as an input script while it is played. Key and WAIT lines go through
 * writeCovered(), which hashes and writes them, and each check line carries the hash so far.
 * Comments, checks and the END stay out of the hash. finish() must come last, since it closes the
 * file.
 */
#include "programs/session/recorder.h"

#include <cinttypes>
#include <cstdio>

#include "programs/session/key_names.h"
#include "programs/session/messages.h"
#include "services/version.h"

void Recorder::begin() {
    file_.writeLine("# kelvora " KELVORA_VERSION " recording; play it back with kelvora --keys FILE");
}

void Recorder::keystroke(long read, Keystroke k) {
    if (const auto name = scriptNameOf(k)) {
        writeCovered(scriptKeyLine(read, *name));
        return;
    }
    // '#' and keys such as Shift+Tab have no place in a script. The line says
    // where one was; the replay goes without it.
    ++unnamed_;
    // Written past the hash: the script reader ignores comments, so counting this line would make
    // later checks fail.
    file_.writeLine("# " + std::to_string(read) + ": left out a keystroke with no name (character " +
                    std::to_string(k.charCode) + ", extended code " + std::to_string(k.scanCode) + ")");
}

void Recorder::writeCovered(const std::string& line) {
    lines_.add(line);
    file_.writeLine(line);
}

std::string Recorder::waitLine(long read, int64_t millis) { return scriptWaitLine(read, millis); }

std::string Recorder::checkLine(long read, const RunDigest& digest, const ScriptLinesHash& lines) {
    // Seven characters of " CHECK ", three hashes of 16 digits, two spaces and the NUL take 58
    // bytes.
    char hashes[64];
    std::snprintf(hashes, sizeof hashes, " CHECK %016" PRIx64 " %016" PRIx64 " %016" PRIx64, digest.screen,
                  digest.state, lines.value());
    return std::to_string(read) + hashes;
}

// Read 300 with 40000 gives "300 END +40000ns"; without a time it gives "300 END".
std::string Recorder::endLine(long endRead, std::optional<int64_t> afterNanos) {
    std::string end = std::to_string(endRead) + " END";
    if (afterNanos) end += " +" + std::to_string(*afterNanos) + "ns";
    return end;
}

void Recorder::wait(long read, int64_t millis) { writeCovered(waitLine(read, millis)); }

void Recorder::check(long read, const RunDigest& digest) { file_.writeLine(checkLine(read, digest, lines_)); }

bool Recorder::finish(long endRead, std::optional<int64_t> afterNanos) {
    file_.writeLine(endLine(endRead, afterNanos));
    // Left-out keys bring only a warning; the result speaks for the file alone.
    if (unnamed_ > 0)
        warn(file_.path(),
             std::to_string(unnamed_) + " keystroke(s) with no name in a script left out; the replay may differ");
    return file_.close();
}
