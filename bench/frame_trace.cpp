// The frame trace of the measuring variants of the program: when each frame
// began, when the first frame was presented and when a click was first seen,
// on the monotonic clock, written to standard error. It defines the frame
// loop's hooks that are told of each frame (app/frame_hooks.h) in place of
// the program's, which do nothing; every variant in bench/CMakeLists.txt
// links it.
#include <time.h>

#include <cstdint>
#include <cstdio>

#include "app/frame_hooks.h"

namespace {

// Room for half an hour of frames; a fixed array, so tracing allocates nothing.
constexpr int32_t kMaxFrames = 1 << 17;

struct Trace {
  int64_t frameStarts[kMaxFrames];   // monotonic nanoseconds, one per frame
  int32_t skippedAfter[kMaxFrames];  // quiet frames slept through after each frame
  int32_t renderMicros[kMaxFrames];  // from each frame's start to the end of its render
  int32_t count = 0;
  bool presented = false;
};

Trace& GetTrace() {
  static Trace trace;
  return trace;
}

// CLOCK_MONOTONIC, the clock a measuring script reads as time.monotonic().
int64_t NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

void OnFrameStarted() {
  Trace& trace = GetTrace();
  if (trace.count < kMaxFrames) {
    trace.skippedAfter[trace.count] = 0;
    trace.renderMicros[trace.count] = -1;
    trace.frameStarts[trace.count++] = NowNanoseconds();
  }
}

// The loop slept through this many frames after the one last started.
void OnQuietFramesSkipped(int32_t frames) {
  Trace& trace = GetTrace();
  if (trace.count > 0 && trace.count <= kMaxFrames) trace.skippedAfter[trace.count - 1] = frames;
}

// Called after each frame's render; the first one is told at once, so a
// script can read it while the program goes on running. A frame that saw a
// fresh left press is told with its own start and the one before it, and
// the frames slept through between the two.
void OnFrameRendered(bool sawPress) {
  Trace& trace = GetTrace();
  const int64_t now = NowNanoseconds();
  if (trace.count >= 1 && trace.count <= kMaxFrames) {
    trace.renderMicros[trace.count - 1] =
        static_cast<int32_t>((now - trace.frameStarts[trace.count - 1]) / 1000);
  }
  if (!trace.presented) {
    trace.presented = true;
    std::fprintf(stderr, "trace first-present-ns %lld\n", static_cast<long long>(now));
    std::fflush(stderr);
  }
  if (sawPress && trace.count >= 2 && trace.count <= kMaxFrames) {
    std::fprintf(
        stderr,
        "trace press-frame previous-start-ns %lld start-ns %lld rendered-ns %lld skipped %d\n",
        static_cast<long long>(trace.frameStarts[trace.count - 2]),
        static_cast<long long>(trace.frameStarts[trace.count - 1]), static_cast<long long>(now),
        trace.skippedAfter[trace.count - 2]);
    std::fflush(stderr);
  }
}

// At the end of the run: every interval between frame starts, in
// microseconds, with the frames slept through within it and how long the
// frame that began it took to its render's end (its present included), so
// that a long interval tells whether its frame's work or the wait after it
// ran over.
void OnRunEnded() {
  const Trace& trace = GetTrace();
  std::fprintf(stderr, "trace frames %d\n", trace.count);
  if (trace.count > 0) {
    std::fprintf(stderr, "trace first-start-ns %lld\n",
                 static_cast<long long>(trace.frameStarts[0]));
  }
  for (int32_t i = 1; i < trace.count; ++i) {
    std::fprintf(stderr, "trace interval-us %lld skipped %d render-us %d\n",
                 static_cast<long long>((trace.frameStarts[i] - trace.frameStarts[i - 1]) / 1000),
                 trace.skippedAfter[i - 1], trace.renderMicros[i - 1]);
  }
  std::fflush(stderr);
}
