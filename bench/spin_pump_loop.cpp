// The frame loop as it was before it waited for messages, for comparison:
// it pumps and yields until each frame's slot is over, and runs every frame.
// Linked by flipwell_spin_trace in place of app/frame_loop_style.cpp.
#include "app/frame_hooks.h"

bool FrameLoopPumpsBusily() { return true; }

bool FrameLoopSleepsThroughQuietFrames() { return false; }

void QueueFrameExtras() {}
