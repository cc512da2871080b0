// One game frame on the Qt back end, as the frame loop runs it: the game's
// panels queue about 110 sprites with shadows, RenderFrame draws them into the
// 640 x 480 target and presents it to the window's client area, and one pass
// of the pump follows. Measured with the picture changing every frame (a
// flip and the turn counter), which paints and presents, and with the same
// frame again and again, which the back end recognises and skips.
#include <benchmark/benchmark.h>

#include "bench/bench_game.h"
#include "gfx/graphics_device.h"
#include "gfx/sprite_queue.h"
#include "platform/qt/qt_test_access.h"

namespace {

void BM_GameFrame(benchmark::State& state, int32_t width, int32_t height, bool changing) {
  BenchGame& game = GetBenchGame();
  if (!game.ready) {
    state.SkipWithError(game.failure);
    return;
  }
  if (!SetClientSize(width, height)) {
    state.SkipWithError("the window did not take the client size asked for");
    return;
  }
  LayOutGameInProgress();
  // Nothing of the benchmark before it left for the pump.
  DrainMessages();
  const int presentsBefore = qttest::PresentCount(GetGraphicsDevice().device);
  int32_t turns = 100;
  for (auto _ : state) {
    if (changing) turns = turns == 999 ? 100 : turns + 1;
    QueueGameFrame(turns, changing);
    RenderFrame();
    DrainMessages();
  }
  const int presents = qttest::PresentCount(GetGraphicsDevice().device) - presentsBefore;
  state.counters["sprites"] = 2 * (52 + 1 + 4);
  // Frames really painted and handed to the window, per frame run.
  state.counters["presented"] =
      benchmark::Counter(static_cast<double>(presents) / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK_CAPTURE(BM_GameFrame, 640x480_changing, 640, 480, true)
    ->MinWarmUpTime(kWarmUpSeconds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GameFrame, 640x480_unchanged, 640, 480, false)
    ->MinWarmUpTime(kWarmUpSeconds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GameFrame, 1380x991_changing, 1380, 991, true)
    ->MinWarmUpTime(kWarmUpSeconds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GameFrame, 1380x991_unchanged, 1380, 991, false)
    ->MinWarmUpTime(kWarmUpSeconds)
    ->Unit(benchmark::kMicrosecond);
