// The frame loop with every frame run, painted and presented, for
// comparison. Linked by flipwell_repaint_trace in place of
// app/frame_loop_style.cpp.
#include "app/frame_hooks.h"
#include "gfx/sprite_queue.h"

bool FrameLoopPumpsBusily() { return false; }

bool FrameLoopSleepsThroughQuietFrames() { return false; }

// A one-texel sprite off the screen, at a place that alternates, makes every
// frame differ from the one shown, so none is left unpainted.
void QueueFrameExtras() {
  static bool odd = false;
  odd = !odd;
  PushSprite(0, odd ? -8.0f : -9.0f, -8.0f, 0, 0xFFFFFFFF, 1.0f, 1.0f, 0.0f, 0, 0, 1, 1);
}
