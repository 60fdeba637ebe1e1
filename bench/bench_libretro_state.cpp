// The libretro core's save states after an hour of play: their size, and
// the time to save and to restore one, as rewind (a state every frame),
// run-ahead (a state and its return every frame) and a state loaded into a
// fresh instance of the core need them. The hour is a monkey's: a random
// key every few frames, in the building and at the prompts (never "n", ESC
// or "!", which would end the run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include "libretro/front_end.h"

namespace {

constexpr long kHour = 60L * 60 * 60;  // frames

struct Hour {
    std::unique_ptr<FrontEnd> fe;
    std::vector<uint8_t> state;
    std::mt19937 random{22};
    FrameInput next() {
        static const unsigned keys[] = {RETROK_LEFT, RETROK_RIGHT, RETROK_UP, RETROK_DOWN, RETROK_1,
                                        RETROK_4,    RETROK_7,     RETROK_y,  RETROK_SPACE};
        FrameInput in;
        if (random() % 8 == 0) in.keys.push_back(keys[random() % std::size(keys)]);
        return in;
    }
};

Hour& hour() {
    static Hour h = [] {
        Hour out;
        out.fe = std::make_unique<FrontEnd>(KELVORA_LIBRETRO_CORE);
        out.fe->load();
        for (long f = 0; f < kHour; ++f) out.fe->frame(out.next());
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

void BM_SerializeSizeAfterAnHour(benchmark::State& s) {
    Hour& h = hour();
    size_t size = 0;
    for (auto _ : s) benchmark::DoNotOptimize(size = h.fe->stateSize());
    const StateHeader header = headerOf(h.state);
    s.counters["state_bytes"] = double(size);
    s.counters["snapshot_bytes"] = header.snapshotBytes;
    s.counters["input_bytes"] = header.inputBytes;
    s.counters["games"] = header.gameNumber;
}
BENCHMARK(BM_SerializeSizeAfterAnHour);

void BM_SerializeAfterAnHour(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) benchmark::DoNotOptimize(h.fe->save());
}
BENCHMARK(BM_SerializeAfterAnHour)->Unit(benchmark::kMicrosecond);

// The state of the frame just played, back (run-ahead's return, every frame).
void BM_UnserializeAfterAnHour(benchmark::State& s) {
    Hour& h = hour();
    const std::vector<uint8_t> state = h.fe->save();
    for (auto _ : s)
        if (!h.fe->restore(state)) s.SkipWithError("refused");
}
BENCHMARK(BM_UnserializeAfterAnHour)->Unit(benchmark::kMicrosecond);

void BM_FrameAfterAnHour(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) h.fe->frame(h.next());
}
BENCHMARK(BM_FrameAfterAnHour)->Unit(benchmark::kMicrosecond);

// Rewind: a frame and its state.
void BM_FrameAndSerializeAfterAnHour(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) {
        h.fe->frame(h.next());
        benchmark::DoNotOptimize(h.fe->save());
    }
}
BENCHMARK(BM_FrameAndSerializeAfterAnHour)->Unit(benchmark::kMicrosecond);

// Run-ahead by one frame, as RetroArch runs it: the frame hidden, its
// state, the frame ahead shown, the state back.
void BM_FrameAndUnserializeAfterAnHour(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) {
        const FrameInput in = h.next();
        h.fe->frame(in, false);
        const std::vector<uint8_t> state = h.fe->save();
        h.fe->frame(in, true);
        if (!h.fe->restore(state)) s.SkipWithError("refused");
    }
}
BENCHMARK(BM_FrameAndUnserializeAfterAnHour)->Unit(benchmark::kMicrosecond);

// Rewind's step back: a state of a second ago, in the same run.
void BM_UnserializeASecondAgo(benchmark::State& s) {
    Hour& h = hour();
    for (auto _ : s) {
        s.PauseTiming();
        const std::vector<uint8_t> secondAgo = h.fe->save();
        for (int i = 0; i < 60; ++i) h.fe->frame(h.next());
        s.ResumeTiming();
        if (!h.fe->restore(secondAgo)) s.SkipWithError("refused");
    }
}
BENCHMARK(BM_UnserializeASecondAgo)->Unit(benchmark::kMicrosecond);

// The hour's state loaded into a fresh instance of the core (a copy of its
// file loaded anew, as a new RetroArch has it): from its tick, not its start.
void BM_RestoreAnHourInAFreshInstance(benchmark::State& s) {
    Hour& h = hour();
    const std::string copy = std::filesystem::temp_directory_path() / "kelvora_bench_fresh_libretro.so";
    std::filesystem::copy_file(KELVORA_LIBRETRO_CORE, copy, std::filesystem::copy_options::overwrite_existing);
    long played = 0;
    for (auto _ : s) {
        s.PauseTiming();
        auto fresh = std::make_unique<FrontEnd>(copy);
        fresh->load();
        s.ResumeTiming();
        if (!fresh->restore(h.state)) s.SkipWithError("refused");
        s.PauseTiming();
        played = fresh->framesPlayedByLastRestore();
        fresh.reset();
        s.ResumeTiming();
    }
    std::filesystem::remove(copy);
    s.counters["frames_played"] = double(played);
}
BENCHMARK(BM_RestoreAnHourInAFreshInstance)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
