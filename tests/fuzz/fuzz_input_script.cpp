// The input script reader on any bytes at all: it either reads a script
// that keeps the format's promises or refuses with a message a terminal can
// show, and a script it read, written back out, reads as the same script.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/input_script.h"
#include "app/key_names.h"
#include "app/usage_error.h"
#include "fuzz_checks.h"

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
}

// The script as a recording would write it.
std::string written(const InputScript& script) {
    std::string text;
    for (const ScriptLine& line : script.lines) {
        text += std::to_string(line.read) + ' ';
        if (line.key) {
            const std::optional<std::string> name = scriptNameOf(*line.key);
            if (!name) std::abort();  // read from a name, so it has one
            text += *name;
        } else {
            text += "END";
            if (line.endAfterNanos) text += " +" + std::to_string(*line.endAfterNanos) + "ns";
        }
        text += '\n';
    }
    return text;
}

bool sameLines(const InputScript& a, const InputScript& b) {
    if (a.lines.size() != b.lines.size()) return false;
    for (size_t i = 0; i < a.lines.size(); ++i) {
        const ScriptLine &x = a.lines[i], &y = b.lines[i];
        if (x.read != y.read || x.key.has_value() != y.key.has_value() || x.endAfterNanos != y.endAfterNanos)
            return false;
        if (x.key && (x.key->charCode != y.key->charCode || x.key->scanCode != y.key->scanCode)) return false;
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
