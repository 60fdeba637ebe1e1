// The libretro core's save states after an hour of play: their size, and the
// time to save and to restore one, as rewind (a state every frame, back one
// frame at a time) and a state loaded into a fresh run need them. The hour
// is a monkey's: a random key every few frames, in the building and at the
// prompts (never "n", ESC or "!", which would end the run).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#include "libretro/front_end.h"

namespace {

constexpr long kHour = 60L * 60 * 60;  // frames

struct Hour {
    std::unique_ptr<FrontEnd> fe;
    std::vector<uint8_t> state;
};

Hour& hour() {
    static Hour h = [] {
        Hour out;
        out.fe = std::make_unique<FrontEnd>(KELVORA_LIBRETRO_CORE);
        out.fe->load();
        std::mt19937 random(22);
        const unsigned keys[] = {RETROK_LEFT, RETROK_RIGHT, RETROK_UP, RETROK_DOWN, '1', '4', '7', 'y', ' '};
        for (long f = 0; f < kHour; ++f) {
            std::vector<KeyEvent> typed;
            if (random() % 8 == 0) {
                const unsigned k = keys[random() % std::size(keys)];
                const uint32_t c = k < 128 ? k : 0;
                typed = {{true, k, c}, {false, k, 0}};
            }
            out.fe->frame(0, typed);
        }
        out.state = out.fe->save();
        return out;
    }();
    return h;
}

StateHeader headerOf(const std::vector<uint8_t>& state) {
    StateHeader h;
    std::memcpy(&h, state.data(), sizeof h);
    return h;
}

void BM_SaveAfterAnHour(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) benchmark::DoNotOptimize(h.fe->save());
    const StateHeader header = headerOf(h.state);
    s.counters["inputs_bytes"] = header.inputBytes;
    s.counters["state_bytes"] = double(h.state.size());
    s.counters["reads"] = double(header.reads);
}
BENCHMARK(BM_SaveAfterAnHour)->Unit(benchmark::kMillisecond);

// A frame and its state, as rewind takes one every frame.
void BM_FrameAndSaveAfterAnHour(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) {
        h.fe->frame();
        benchmark::DoNotOptimize(h.fe->save());
    }
}
BENCHMARK(BM_FrameAndSaveAfterAnHour)->Unit(benchmark::kMillisecond);

void BM_FrameAfterAnHour(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) h.fe->frame();
}
BENCHMARK(BM_FrameAfterAnHour)->Unit(benchmark::kMillisecond);

// Rewind's step: a state of a moment ago, in the same run.
void BM_RestoreASecondAgo(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) {
        s.PauseTiming();
        const std::vector<uint8_t> secondAgo = h.fe->save();
        for (int i = 0; i < 60; ++i) h.fe->frame();
        s.ResumeTiming();
        if (!h.fe->restore(secondAgo)) s.SkipWithError("refused");
    }
}
BENCHMARK(BM_RestoreASecondAgo)->Unit(benchmark::kMillisecond);

// A state loaded into a fresh run (another session of the front end): the
// whole hour replayed.
void BM_RestoreAnHourInAFreshRun(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) {
        s.PauseTiming();
        h.fe->unload();
        h.fe->load();
        s.ResumeTiming();
        if (!h.fe->restore(h.state)) s.SkipWithError("refused");
    }
}
BENCHMARK(BM_RestoreAnHourInAFreshRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
