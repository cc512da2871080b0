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

// A place on the logical screen, in its pixels.
struct LogicalPoint {
  int32_t x;
  int32_t y;
};
// Where the button's last press landed on the logical screen: its client
// place with the zoom's scale factors undone.
LogicalPoint LogicalPressPoint(const MouseButtonState& button, const AppState& app);

// Handles at most one queued message and sets quit on WM_QUIT, then yields
// the processor.
bool PumpMessage(AppState& app);
// Handles at most one queued message as PumpMessage does; then, while none is
// waiting and the millisecond clock has not reached deadline, waits for one.
// The clock is read after the message has been handled, so the time a
// handler (or the platform's own pending work) takes counts against the wait.
// Returns whether it took a message.
bool PumpMessageUntil(AppState& app, uint32_t deadline);
bool UpdateMouseEdges(MouseState& mouse);
bool TakeKeyboardSnapshot(KeyboardState& keyboard);
