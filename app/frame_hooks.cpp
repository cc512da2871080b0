// The program's frame loop tells no one: the measuring variants under bench/
// link their own definitions of these in place of this file.
#include "app/frame_hooks.h"

void OnFrameStarted() {}

void OnFrameRendered(bool) {}

void OnQuietFramesSkipped(int32_t) {}

void OnRunEnded() {}
