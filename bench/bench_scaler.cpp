// The software presenter's cost on the processor: a whole screen scaled into
// the window, and the few window rows that one changed screen row or a
// figure's step touches. A changed row must cost a small part of a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "hosts/common/palette_rows.h"
#include "hosts/common/scaler.h"
#include "services/screen.h"

namespace {

// A busy picture: every colour, changing every few pixels.
const SoftwareScreen& busyScreen() {
    SoftwareScreen& screen = softwareScreen();
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) screen.pixel[y][x] = static_cast<uint8_t>((x / 3 + y * 7) & 15);
    return screen;
}

struct Window {
    int width, height;
    std::vector<uint32_t> pixels;
    Palette32 palette = egaPaletteIn(kArgb);
    Scaler scaler;

    Window(int w, int h)
        : width(w), height(h), pixels(size_t(w) * h), scaler(w, h, kMonitorProportion, ScaleMode::smooth) {
        scaler.redraw(busyScreen(), palette.colour, pixels.data(), width * 4);
    }
};

// Arguments: the window's width and height.
void BM_RedrawWholeScreen(benchmark::State& state) {
    Window w(int(state.range(0)), int(state.range(1)));
    const SoftwareScreen& screen = softwareScreen();
    for (auto _ : state) {
        w.scaler.redraw(screen, w.palette.colour, w.pixels.data(), w.width * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w.width * w.height);
}

void BM_UpdateOneChangedRow(benchmark::State& state) {
    Window w(int(state.range(0)), int(state.range(1)));
    const SoftwareScreen& screen = softwareScreen();
    for (auto _ : state) {
        w.scaler.update(screen, w.palette.colour, 175, 175, w.pixels.data(), w.width * 4);
        benchmark::ClobberMemory();
    }
}

// The guard's step: a box of about 20 x 45 screen pixels.
void BM_UpdateAFiguresStep(benchmark::State& state) {
    Window w(int(state.range(0)), int(state.range(1)));
    const SoftwareScreen& screen = softwareScreen();
    for (auto _ : state) {
        w.scaler.update(screen, w.palette.colour, PixelRect{300, 100, 20, 45}, w.pixels.data(), w.width * 4);
        benchmark::ClobberMemory();
    }
}

// A pulse of the title's glow: the rows of a few letter cells across the
// title's width, as the window sees it change 55 times a second.
void BM_UpdateATitlePulse(benchmark::State& state) {
    Window w(int(state.range(0)), int(state.range(1)));
    const SoftwareScreen& screen = softwareScreen();
    for (auto _ : state) {
        w.scaler.update(screen, w.palette.colour, PixelRect{220, 150, 390, 60}, w.pixels.data(), w.width * 4);
        benchmark::ClobberMemory();
    }
}

#define KELVORA_WINDOW_SIZES ->Args({1280, 960})->Args({1920, 1440})->Args({1920, 1200})->Args({3840, 2160})
BENCHMARK(BM_RedrawWholeScreen) KELVORA_WINDOW_SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateOneChangedRow) KELVORA_WINDOW_SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAFiguresStep) KELVORA_WINDOW_SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateATitlePulse) KELVORA_WINDOW_SIZES->Unit(benchmark::kMicrosecond);

}  // namespace
