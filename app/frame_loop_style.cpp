// The program's own frame loop: it waits for messages and sleeps through
// quiet frames, and adds nothing to a frame. The comparison variants under
// bench/ link their own definitions of these in place of this file.
#include "app/frame_hooks.h"

bool FrameLoopPumpsBusily() { return false; }

bool FrameLoopSleepsThroughQuietFrames() { return true; }

void QueueFrameExtras() {}
