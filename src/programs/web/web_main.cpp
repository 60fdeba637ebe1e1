// The page's process: the game on the browser host, from the start or
// replaying the recording the page was given, as the desktop replays one:
// the same bytes read by the same reader, its waits held, its check lines
// compared, its end where it ended. The page learns how the run ended, and
// for the tests what it ended on.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "hosts/web/web_host.h"
#include "programs/session/input_script.h"
#include "programs/session/run_digest.h"
#include "programs/session/run_game.h"
#include "programs/session/usage_error.h"
#include "system/output_file.h"

// What the page was asked for (web/page.js, web/replay-file.js): the
// recording to replay, as the bytes of a file, read to at most `largest` + 1
// bytes so that the reader's own limit refuses a longer one in its own words;
// and whether to run flat out.
EM_ASYNC_JS(int, pageTakeRecording, (double largest), {
    Module.page.taken = await Module.page.recording(largest);
    return Module.page.taken ? 1 : 0;
});
EM_JS(char*, pageRecordingName, (), { return allocateUTF8(Module.page.taken.name); });
EM_JS(char*, pageRecordingProblem, (),
      { return Module.page.taken.problem ? allocateUTF8(Module.page.taken.problem) : 0; });
EM_JS(double, pageRecordingSize, (), { return Module.page.taken.bytes ? Module.page.taken.bytes.length : 0; });
EM_JS(void, pageRecordingCopy, (char* to), {
    if (Module.page.taken.bytes) HEAPU8.set(Module.page.taken.bytes, to);
    Module.page.taken = null;
});
EM_JS(int, pageFlatOut, (), { return Module.page.flatOut ? 1 : 0; });
EM_JS(void, pageEnded, (int status, int replayed, const char* problem),
      { Module.page.ended(status, replayed, problem ? UTF8ToString(problem) : ""); });

namespace {

std::string taken(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

struct PageRecording {
    std::string name;
    std::string bytes;    // as they are, NUL bytes and all
    std::string problem;  // why the page could not get them
};

std::optional<PageRecording> pageRecording() {
    if (!pageTakeRecording(double(kLargestScript))) return std::nullopt;
    PageRecording r{taken(pageRecordingName()), {}, taken(pageRecordingProblem())};
    r.bytes.resize(size_t(pageRecordingSize()));
    pageRecordingCopy(r.bytes.data());
    return r;
}

RunDigester digester;

// Every game played in the page is recorded as the window records one, into
// the module's own memory; the page offers it as a file and keeps the last few.
constexpr const char* kRecordingPath = "/kelvora.keys";

class PageHost : public WebHost {
public:
    using WebHost::WebHost;
    void tickEnded(int gameNumber, int tickNumber) override { digester.tickEnded(gameNumber, tickNumber); }
};

}  // namespace

// For the page's tests: what the run ends on, and the state as it stands
// (the trace's line of the last tick, with the state of now).
extern "C" EMSCRIPTEN_KEEPALIVE const char* kelvora_digest() {
    static std::string json;
    json = digestJson(digester.digest());
    return json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* kelvora_state() {
    static std::string json;
    json = digester.stateLine();
    return json.c_str();
}

// The recording of the page's game: as far as it has gone, ended as a
// closed window ends one, while the game runs; the whole file once it has
// ended. Empty before the game reached its screen, and in a replay.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kelvora_recording() {
    static std::string text;
    text.clear();
    if (std::FILE* file = std::fopen(kRecordingPath, "rb")) {
        char block[4096];
        for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
        std::fclose(file);
    }
    if (const SessionHost* session = SessionHost::running()) text += session->recordingEnd();
    return text.c_str();
}

int main() {
    RunPlan plan;
    if (const std::optional<PageRecording> recording = pageRecording()) {
        try {
            if (!recording->problem.empty()) throw fileError(recording->name, recording->problem);
            plan.script = parseInputScript(recording->bytes, recording->name);
        } catch (const UsageError& e) {
            pageEnded(2, 0, e.what());
            return 2;
        }
    }
    const bool replaying = plan.script.has_value();
    const bool flatOut = pageFlatOut() != 0;
    if (!replaying) plan.recording = OutputTarget{kRecordingPath};
    // Somebody watches a replay at normal speed: each wait as long as it was.
    plan.holdsWaits = replaying && !flatOut;
    PageHost host({.typedKeys = !replaying, .flatOut = flatOut});
    const int status = runGame(host, plan);
    pageEnded(status, replaying, nullptr);
    return status;
}
