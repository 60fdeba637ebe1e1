// What the headless host ends on for an input script, in the numbers the
// page gives for the same script (programs/session/run_digest.h): the page's tests hold
// the browser's run against this one.
//   kelvora_headless_digest FILE      prints {"reads":...,"screen":"...",...}
#include <cstdio>

#include "hosts/headless/headless_host.h"
#include "programs/desktop/command_line.h"
#include "programs/desktop/run.h"
#include "programs/session/run_digest.h"
#include "programs/session/usage_error.h"

namespace {

struct DigestedHost : HeadlessHost {
    RunDigester digester;
    void tickEnded(int gameNumber, int tickNumber) override { digester.tickEnded(gameNumber, tickNumber); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: kelvora_headless_digest FILE\n", stderr);
        return 2;
    }
    Options options;
    options.headless = true;
    options.keysPath = argv[1];
    DigestedHost host;
    try {
        RunPlan plan = prepareRun(options);
        const int status = runGame(host, plan);
        std::printf("{\"status\":%d,\"digest\":%s}\n", status, digestJson(host.digester.digest()).c_str());
    } catch (const UsageError& e) {
        std::fprintf(stderr, "kelvora_headless_digest: %s\n", e.what());
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
