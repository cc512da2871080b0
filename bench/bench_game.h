// The program's own main window, graphics device and textures on the Qt back
// end, made once per benchmark process, and a game-in-progress frame queued
// by the game's own panels.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct BenchGame {
  bool ready = false;
  const char* failure = "";  // why the set-up failed, for SkipWithError
  platform::WindowHandle window = nullptr;
};

// Sets everything up on first use, as the run routine does, and shows the window.
BenchGame& GetBenchGame();

// Gives the main window a client area (the presented size) of width x height,
// lets Qt lay it out, and returns whether the game view now has that size.
// Every benchmark that presents sets the size it measures at, whatever ran
// before it (a zoomed benchmark leaves the window large).
bool SetClientSize(int32_t width, int32_t height);

// How long every benchmark runs untimed before it is measured, so that its
// figure is of its own state (its queue, its window size, the caches and the
// processor as its own code leaves them) and not of whatever ran before it.
inline constexpr double kWarmUpSeconds = 0.2;

// Runs Qt's pending events and drops the messages they became, as one pass of
// the frame loop's pump does.
void DrainMessages();

// Lays the 52 cards of a game on the table (some face up), a quit button and a
// visible turn counter.
void LayOutGameInProgress();

// Queues one frame of that game through the game's panels: the card table
// (which advances a running flip; with turning, one card is always turning,
// as during play), the buttons and the turn counter showing turns. About 110
// sprites with their shadows.
void QueueGameFrame(int32_t turns, bool turning);
