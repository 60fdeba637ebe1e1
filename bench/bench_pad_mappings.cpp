// Reading a gamepads' mappings file: one pass, so the time per line stays
// the same however many lines the file has (SDL's own reading grows with
// the square of them).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "hosts/common/pad_mappings.h"

namespace {

std::string mappingsOf(long lines) {
    std::string text = "# a file of mappings\n";
    char guid[33];
    for (long i = 0; i < lines; ++i) {
        std::snprintf(guid, sizeof guid, "%032lx", i);
        text.append(guid).append(
            ",A pad,a:b0,b:b1,x:b2,y:b3,back:b6,start:b7,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,"
            "lefty:a1,platform:Linux,\n");
    }
    return text;
}

void BM_ReadPadMappings(benchmark::State& state) {
    const std::string text = mappingsOf(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(readPadMappings(text, "Linux"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ReadPadMappings)->Arg(1000)->Arg(8000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
