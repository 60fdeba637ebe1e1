// The long soak: millions of ticks of games played by random keys, junk
// keys and bursts that overflow the keyboard buffer among them, the game
// state checked after every tick, and the memory the process holds measured
// from the first tenth of the run to its end.
//
//   kelvora_soak [TICKS]   10 000 000 unless told
//
// Prints the figures; exits 1 on an inconsistent state, a run that did not
// end cleanly or memory that grew.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "services/platform.h"
#include "services/process_end.h"
#include "shell/game_loop.h"
#include "state/game_state.h"
#include "support/monkey_host.h"
#include "support/run_end.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer holds freed memory back on purpose; its leak check
// at the exit stands in for the measure.
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
// More than a game's worth of drawing and bookkeeping could ever need.
constexpr long kLargestGrowthKb = 1024;
// A run of this many ticks, then a new seed: many games from many starts.
constexpr long kTicksPerRun = 250'000;

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    const long wanted = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    if (wanted <= 0) {
        std::fputs("usage: kelvora_soak [TICKS]\n", stderr);
        return 2;
    }
    const auto began = std::chrono::steady_clock::now();
    long ticks = 0, games = 0, firstTenthKb = 0;
    unsigned seed = 0;
    while (ticks < wanted) {
        ++seed;
        MonkeyHost monkey(seed, 1'000'000, Mischief{true, true}, std::min(kTicksPerRun, wanted - ticks));
        const int status = playWholeRun(monkey);
        ticks += monkey.ticks;
        games += monkey.games;
        if (!monkey.fault.empty() || status != 0) {
            std::fprintf(stderr, "soak: seed %u, game %d, tick %d: %s (status %d)\n", seed, monkey.games,
                         monkey.lastTick, monkey.fault.empty() ? "the run did not end cleanly" : monkey.fault.c_str(),
                         status);
            return 1;
        }
        if (!firstTenthKb && ticks >= wanted / 10) firstTenthKb = residentKb();
    }
    const long lastKb = residentKb();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "soak: %ld ticks, %ld games, %u seeds in %.1f s; resident %ld kB after the first tenth, %ld kB at the end\n",
        ticks, games, seed, seconds, firstTenthKb, lastKb);
    if (kMemoryMeasured && lastKb - firstTenthKb > kLargestGrowthKb) {
        std::fprintf(stderr, "soak: memory grew by %ld kB\n", lastKb - firstTenthKb);
        return 1;
    }
    return 0;
}
