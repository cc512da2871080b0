// A full sprite queue of 8192 commands: the program's flush (std::sort on the
// draw-order key, then every command through the Qt batch) and its sort alone,
// against the plain exchange sort of the same commands, which must give the
// same order.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>

#include "bench/bench_game.h"
#include "gfx/graphics_device.h"
#include "gfx/sprite_queue.h"
#include "platform/graphics.h"

namespace {

// Fills the queue to the brim with 4096 shadowed sprites drawn from the
// built-in pictures. layers = 1 puts all on layer 0 (already in order, as the
// game's own frames nearly are); more spreads them over that many layers
// from a fixed pseudo-random sequence, so the sort has real work.
void FillQueue(int32_t layers, int32_t commands = kMaxSpriteCommands) {
  SpriteQueue& queue = GetSpriteQueue();
  queue.count = 0;
  uint32_t state = 12345;
  for (int32_t i = 0; i < commands / 2; ++i) {
    state = state * 1103515245u + 12345u;
    const int32_t layer = layers <= 1 ? 0 : static_cast<int32_t>((state >> 16) % layers) - 1;
    const int32_t texture = static_cast<int32_t>((state >> 8) % 5);
    const float x = static_cast<float>((state >> 4) % 600);
    const float y = static_cast<float>((state >> 12) % 440);
    DrawShadowedSprite(layer, texture, x, y, 0xFFFFFFFF, 1.0f, 1.0f, 0.0f, 0, 0, 32, 32);
  }
}

// The draw order as plainly described: for every pair i < j, exchange the
// commands when i belongs after j.
void ExchangeSort(SpriteCommand* commands, int32_t count) {
  for (int32_t i = 0; i + 1 < count; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      const SpriteCommand& a = commands[i];
      const SpriteCommand& b = commands[j];
      if (a.layer < b.layer || (a.layer == b.layer && a.sequence > b.sequence)) {
        std::swap(commands[i], commands[j]);
      }
    }
  }
}

SpriteCommand g_copy[kMaxSpriteCommands];

// Both sorts of the same filling put every command in the same place.
bool SameOrder(int32_t layers) {
  FillQueue(layers);
  SpriteQueue& queue = GetSpriteQueue();
  std::memcpy(g_copy, queue.commands, sizeof g_copy);
  ExchangeSort(g_copy, kMaxSpriteCommands);
  SortSpriteQueue();
  bool same = true;
  for (int32_t i = 0; i < kMaxSpriteCommands; ++i) {
    if (std::memcmp(&g_copy[i], &queue.commands[i], sizeof(SpriteCommand)) != 0) same = false;
  }
  queue.count = 0;
  return same;
}

// The state every queue benchmark starts from, whatever ran before it: the
// window at the game's own size (a zoomed benchmark leaves it large, and a
// present stretches the picture to it), the queue empty, the target cleared
// and that picture shown, and no message left for the pump.
bool OwnState(benchmark::State& state) {
  if (!GetBenchGame().ready) {
    state.SkipWithError(GetBenchGame().failure);
    return false;
  }
  if (!SetClientSize(640, 480)) {
    state.SkipWithError("the window did not take the client size asked for");
    return false;
  }
  GetSpriteQueue().count = 0;
  platform::RenderDeviceHandle device = GetGraphicsDevice().device;
  platform::ClearTarget(device, kTableGreen);
  platform::PresentTarget(device);
  DrainMessages();
  return true;
}

bool Ready(benchmark::State& state) {
  if (!OwnState(state)) return false;
  if (!SameOrder(static_cast<int32_t>(state.range(0)))) {
    state.SkipWithError("std::sort and the exchange sort disagree");
    return false;
  }
  return true;
}

void BM_SpriteQueueFlush(benchmark::State& state) {
  if (!Ready(state)) return;
  const int32_t layers = static_cast<int32_t>(state.range(0));
  platform::RenderDeviceHandle device = GetGraphicsDevice().device;
  for (auto _ : state) {
    state.PauseTiming();
    // A new frame each time, so the batch's record of 8192 sprites starts empty.
    platform::ClearTarget(device, kTableGreen);
    FillQueue(layers);
    state.ResumeTiming();
    FlushSpriteQueue();
  }
  state.SetItemsProcessed(state.iterations() * kMaxSpriteCommands);
  state.counters["commands"] = kMaxSpriteCommands;
}

void BM_SpriteQueueSortOnly(benchmark::State& state) {
  if (!Ready(state)) return;
  const int32_t layers = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FillQueue(layers);
    state.ResumeTiming();
    SortSpriteQueue();
  }
  GetSpriteQueue().count = 0;
  state.SetItemsProcessed(state.iterations() * kMaxSpriteCommands);
}

void BM_ExchangeSort(benchmark::State& state) {
  if (!Ready(state)) return;
  const int32_t layers = static_cast<int32_t>(state.range(0));
  FillQueue(layers);
  SpriteQueue& queue = GetSpriteQueue();
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(g_copy, queue.commands, sizeof g_copy);
    state.ResumeTiming();
    ExchangeSort(g_copy, kMaxSpriteCommands);
    benchmark::DoNotOptimize(g_copy);
    benchmark::ClobberMemory();
  }
  queue.count = 0;
  state.SetItemsProcessed(state.iterations() * kMaxSpriteCommands);
}

// How a frame's cost grows with its queue: n commands (n / 2 shadowed
// sprites, on one layer) flushed into the batch alone, and flushed, painted
// into the 640 x 480 target and presented to the window, which is where the
// batch's recorded sprites are drawn. Run with Qt's offscreen platform, so
// the present paints into Qt's own backing store and no X server takes part.
void BM_QueueSizeFlush(benchmark::State& state) {
  if (!OwnState(state)) return;
  const int32_t commands = static_cast<int32_t>(state.range(0));
  platform::RenderDeviceHandle device = GetGraphicsDevice().device;
  for (auto _ : state) {
    state.PauseTiming();
    platform::ClearTarget(device, kTableGreen);
    FillQueue(1, commands);
    state.ResumeTiming();
    FlushSpriteQueue();
  }
  state.SetItemsProcessed(state.iterations() * commands);
}

void BM_QueueSizeFlushPaintPresent(benchmark::State& state) {
  if (!OwnState(state)) return;
  const int32_t commands = static_cast<int32_t>(state.range(0));
  platform::RenderDeviceHandle device = GetGraphicsDevice().device;
  bool odd = false;
  for (auto _ : state) {
    state.PauseTiming();
    platform::ClearTarget(device, kTableGreen);
    FillQueue(1, commands);
    // Every frame differs from the one shown (the first shadow moves), so
    // none is recognised and skipped.
    odd = !odd;
    GetSpriteQueue().commands[0].x += odd ? 1.0f : 0.0f;
    state.ResumeTiming();
    FlushSpriteQueue();
    platform::PresentTarget(device);
  }
  state.SetItemsProcessed(state.iterations() * commands);
}

}  // namespace

BENCHMARK(BM_QueueSizeFlush)
    ->ArgName("commands")
    ->RangeMultiplier(2)
    ->Range(128, 8192)
    ->MinWarmUpTime(kWarmUpSeconds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueSizeFlushPaintPresent)
    ->ArgName("commands")
    ->RangeMultiplier(2)
    ->Range(128, 8192)
    ->MinWarmUpTime(kWarmUpSeconds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteQueueFlush)
    ->ArgName("layers")
    ->Arg(1)
    ->Arg(8)
    ->MinWarmUpTime(kWarmUpSeconds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteQueueSortOnly)
    ->ArgName("layers")
    ->Arg(1)
    ->Arg(8)
    ->MinWarmUpTime(kWarmUpSeconds)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExchangeSort)
    ->ArgName("layers")
    ->Arg(1)
    ->Arg(8)
    ->MinWarmUpTime(kWarmUpSeconds)
    ->Unit(benchmark::kMillisecond);
