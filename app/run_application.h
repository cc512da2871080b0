// RunApplication: brings the system up in order, runs the paced frame loop
// until a quit message, reports a failure in one box, and tears down.
#pragma once
#include <cstdint>

#include "app/window_config.h"

struct AppState;

// The frame's slot in milliseconds at the app's frame rate (16 at 60).
uint32_t FrameSlotMilliseconds(const AppState& app);

// True after a normal quit, false after an error was reported.
bool RunApplication(AppState& app, WindowConfig config);
