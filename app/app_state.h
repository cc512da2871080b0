// AppState: the quit flag, frame pacing, logical client size, zoom and the
// mouse scale factors, shared by the shell and the game.
#pragma once
#include <cstdint>

struct AppState {
  bool quit = false;             // set by the pump on WM_QUIT
  int32_t targetFrameRate = 60;  // frames per second the loop paces to
  // Whether the loop sleeps through frames that would change nothing seen or
  // heard; false runs every frame, as a test that acts in each frame needs.
  bool skipQuietFrames = true;
  int32_t clientWidth = 0;   // logical client width, set by the run routine
  int32_t clientHeight = 0;  // logical client height, set by the run routine
  bool zoomed = false;       // set by SetWindowZoom
  double scaleX = 1.0;       // client pixels per logical pixel, set by SetWindowZoom
  double scaleY = 1.0;
};

// Creating it raises the timer resolution to 1 ms and seeds rand() from the
// millisecond clock, once for the process.
AppState& GetAppState();
