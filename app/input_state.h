// The message pump and the input state it keeps: mouse button levels and
// press edges, and the keyboard snapshot.
#pragma once
#include <cstdint>

struct AppState;

struct MouseButtonState {
  bool down = false;       // held; set and cleared by the pump
  bool wasDown = false;    // down at the previous edge update
  bool pressEdge = false;  // true for the one frame after down was first seen
  int32_t x = 0;           // client x of the last press, in pixels
  int32_t y = 0;           // client y of the last press, in pixels
};

struct MouseState {
  MouseButtonState left;
  MouseButtonState right;
};

struct KeyboardState {
  bool down[256] = {};
  bool raw[256] = {};
  bool pressEdge[256] = {};
};

MouseState& GetMouseState();
KeyboardState& GetKeyboardState();

// Handles at most one queued message and sets quit on WM_QUIT. Then, when no
// further message is waiting, it waits up to waitMilliseconds for one; with 0
// it only yields the processor.
bool PumpMessage(AppState& app, uint32_t waitMilliseconds = 0);
bool UpdateMouseEdges(MouseState& mouse);
bool TakeKeyboardSnapshot(KeyboardState& keyboard);

// Whether a leave notification has been asked for and not yet arrived.
bool IsMouseLeaveArmed();
