// The window's cost per picture on the CPU: the whole 640 x 350 screen of
// colour indices turned into 32-bit pixels. It must stay well inside a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "hosts/common/palette_rows.h"
#include "services/screen.h"

namespace {

void BM_ConvertScreen(benchmark::State& state) {
    // A busy picture: every colour, changing every few pixels.
    SoftwareScreen& screen = softwareScreen();
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) screen.pixel[y][x] = static_cast<uint8_t>((x / 3 + y * 7) & 15);

    constexpr Palette32 palette = egaPaletteIn(kArgb);
    // A texture row is often padded; give it a pitch wider than the row.
    constexpr int kPitchPixels = kScreenWidth + 64;
    std::vector<uint32_t> texture(static_cast<size_t>(kPitchPixels) * kScreenHeight);

    for (auto _ : state) {
        convertScreen(screen, palette.colour, texture.data(), kPitchPixels * 4);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
    state.SetBytesProcessed(state.iterations() * kScreenWidth * kScreenHeight * 4);
}
BENCHMARK(BM_ConvertScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
