// The input script reader on any bytes at all: it either reads a script
// that keeps the format's promises or refuses with a message a terminal can
// show, and a script it read, written back out as a recording writes it
// (its WAIT and CHECK lines, keys typed before an END's game time among
// them), reads as the same script.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "programs/session/input_script.h"
#include "programs/session/key_names.h"
#include "programs/session/usage_error.h"

namespace {

void checkScript(const InputScript& script) {
    long previous = 1;
    for (size_t i = 0; i < script.lines.size(); ++i) {
        const ScriptLine& line = script.lines[i];
        if (line.read < previous) std::abort();  // from read 1, never backwards
        previous = line.read;
        const bool last = i + 1 == script.lines.size();
        if (!line.key && !last) std::abort();  // END ends the script
        if (line.endAfterNanos && (line.key || *line.endAfterNanos < 0)) std::abort();
    }
    for (const auto& [read, millis] : script.waitMillis)
        if (read < 1 || millis < 0 || millis > kLongestWaitMillis) std::abort();
    long checked = 1;
    for (const ScriptCheck& check : script.checks) {
        if (check.read < checked) std::abort();
        checked = check.read;
        if (!script.lines.empty() && !script.lines.back().key && check.read > script.lines.back().read) std::abort();
    }
}

// The script as a recording would write it: at each read its WAIT, its
// checks, then its keys and END.
std::string written(const InputScript& script) {
    std::multimap<long, std::string> lines;  // in the order of the file within a read
    for (const auto& [read, millis] : script.waitMillis) lines.emplace(read, "WAIT " + std::to_string(millis));
    for (const ScriptCheck& check : script.checks) {
        char hashes[40];
        std::snprintf(hashes, sizeof hashes, "CHECK %016" PRIx64 " %016" PRIx64, check.screen, check.state);
        lines.emplace(check.read, hashes);
    }
    for (const ScriptLine& line : script.lines) {
        if (line.key) {
            const std::optional<std::string> name = scriptNameOf(*line.key);
            if (!name) std::abort();  // read from a name, so it has one
            lines.emplace(line.read, *name);
        } else {
            lines.emplace(line.read, line.endAfterNanos ? "END +" + std::to_string(*line.endAfterNanos) + "ns" : "END");
        }
    }
    std::string text;
    for (const auto& [read, rest] : lines) text += std::to_string(read) + ' ' + rest + '\n';
    return text;
}

bool sameLines(const InputScript& a, const InputScript& b) {
    if (a.lines.size() != b.lines.size() || a.waitMillis != b.waitMillis || a.checks.size() != b.checks.size())
        return false;
    for (size_t i = 0; i < a.lines.size(); ++i) {
        const ScriptLine &x = a.lines[i], &y = b.lines[i];
        if (x.read != y.read || x.key.has_value() != y.key.has_value() || x.endAfterNanos != y.endAfterNanos)
            return false;
        if (x.key && (x.key->charCode != y.key->charCode || x.key->scanCode != y.key->scanCode)) return false;
    }
    for (size_t i = 0; i < a.checks.size(); ++i) {
        const ScriptCheck &x = a.checks[i], &y = b.checks[i];
        if (x.read != y.read || x.screen != y.screen || x.state != y.state) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    try {
        script = parseInputScript(text, "fuzz.keys");
    } catch (const UsageError& e) {
        if (e.status() != 2) std::abort();
        checkMessage(e.what());
        return 0;
    }
    checkScript(script);
    try {
        if (!sameLines(parseInputScript(written(script), "again.keys"), script)) std::abort();
    } catch (const UsageError&) {
        std::abort();  // what was read, written back, must read again
    }
    return 0;
}
