// The page's process: the game on the browser host, from the start or
// replaying the recording the page was given. The page learns how the run
// ended, and for the tests what it ended on.
#include <emscripten.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/input_script.h"
#include "app/run_digest.h"
#include "app/script_feed.h"
#include "app/usage_error.h"
#include "platform/host/web_host.h"
#include "platform/keyboard_buffer.h"
#include "platform/platform.h"
#include "platform/process_end.h"
#include "shell/game_loop.h"

// What the page was asked for (web/page.js): a recording's name and text,
// and whether to run flat out.
EM_JS(char*, pageScriptName, (), { return Module.page.script ? allocateUTF8(Module.page.script.name) : 0; });
EM_JS(char*, pageScriptText, (), { return Module.page.script ? allocateUTF8(Module.page.script.text) : 0; });
EM_JS(int, pageFlatOut, (), { return Module.page.flatOut ? 1 : 0; });
EM_JS(void, pageEnded, (int status, int replayed, const char* problem),
      { Module.page.ended(status, replayed, problem ? UTF8ToString(problem) : ""); });

namespace {

std::optional<std::string> taken(char* text) {
    if (!text) return std::nullopt;
    std::string s = text;
    std::free(text);
    return s;
}

RunDigester digester;

// A recording plays as the desktop's replay plays it: its keys go in before
// the reads they name, a read that must wait takes the next one at once, and
// the run stops at its END or when a read must wait and none is left.
class PageRun : public WebHost {
public:
    PageRun(WebOptions options, std::optional<InputScript> script) : WebHost(options) {
        if (script) feed_.emplace(script->lines);
    }
    void beforeRead(long read) override {
        WebHost::beforeRead(read);
        if (feed_ && feed_->feedUpTo(read)) throw ProcessEnd{0};
    }
    void awaitKeystroke(long read) override {
        if (!feed_) return WebHost::awaitKeystroke(read);
        if (!feed_->feedNext()) throw ProcessEnd{0};
    }
    void tickEnded(int gameNumber, int tickNumber) override { digester.tickEnded(gameNumber, tickNumber); }

private:
    std::optional<ScriptFeed> feed_;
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

int main() {
    std::optional<InputScript> script;
    const std::optional<std::string> name = taken(pageScriptName());
    const std::optional<std::string> text = taken(pageScriptText());
    if (name && text) {
        try {
            script = parseInputScript(*text, *name);
        } catch (const UsageError& e) {
            pageEnded(2, 0, e.what());
            return 2;
        }
    }
    const bool replaying = script.has_value();
    PageRun run({.typedKeys = !replaying, .flatOut = pageFlatOut() != 0}, std::move(script));
    startPlatform(run);
    int status = 0;
    try {
        mainRoutine();
    } catch (const ProcessEnd& end) {
        status = end.status;
    }
    pageEnded(status, replaying, nullptr);
    return status;
}
