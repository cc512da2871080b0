// Where the measuring variants of the program (bench/) hook into the frame
// loop. The core defines every hook, in two files, one per group below: the
// program's own loop, told nothing. A variant defines a whole group again in
// a source of its own, linked before the core, so the linker never takes the
// core's file of that group (a group defined in part would bring that file
// in, and the link would fail on the hooks then defined twice).
#pragma once
#include <cstdint>

// Told at these points of every frame (app/frame_hooks.cpp: nothing done).
void OnFrameStarted();  // as the frame starts, before its input and tick
// After the frame's render; sawPress: the frame saw a fresh left press.
void OnFrameRendered(bool sawPress);
// After a frame whose pump took no message: the quiet frames slept through
// after it, 0 for none.
void OnQuietFramesSkipped(int32_t frames);
void OnRunEnded();  // after the tear-down, once

// How the loop runs (app/frame_loop_style.cpp: the program's own way).
// Pump and yield until the slot is over, instead of waiting for a message.
bool FrameLoopPumpsBusily();
// Sleep through the frames that would change nothing, where
// AppState::skipQuietFrames lets the loop.
bool FrameLoopSleepsThroughQuietFrames();
// Queue anything of the variant's own, after the frame started and before its tick.
void QueueFrameExtras();
