// The message pump and the input state it keeps: mouse button levels and
// press edges, and the keyboard snapshot.
#pragma once
#include <cstdint>

struct AppState;

struct MouseButtonState {
  bool down = false;       // held; set and cleared by the pump
  bool wasDown = false;    // down at the previous edge update
  bool pressEdge = false;  // true for the one frame after a press was taken
  int32_t x = 0;           // client x of the last press, in pixels
  int32_t y = 0;           // client y of the last press, in pixels
  // A press taken by the pump since the last edge update. The level alone
  // cannot give the edge: a quick click (a touchpad's tap) brings its press
  // and its release into the same pump phase, and down is false again by the
  // update. The update turns this into the edge and clears it.
  bool pressTaken = false;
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
// The client place, in pixels, of a press that lands on this logical point:
// the middle of the client pixels that the zoom maps onto it.
LogicalPoint ClientPressPoint(LogicalPoint logical, const AppState& app);

// Handles at most one queued message and sets quit on WM_QUIT, then yields
// the processor.
bool PumpMessage(AppState& app);
// Handles at most one queued message as PumpMessage does; then, while none is
// waiting and the millisecond clock has not reached deadline, waits for one.
// The clock is read after the message has been handled, so the time a
// handler (or the platform's own pending work) takes counts against the wait.
// Returns whether it took a message.
bool PumpMessageUntil(AppState& app, uint32_t deadline);
// What the pump does with a button's press message: the button is held, the
// press is kept for the next edge update, and its client position is kept.
void TakeButtonPress(MouseButtonState& button, int32_t x, int32_t y);
// For each button: the press edge for this frame, whether or not the press
// has been released since; one edge however many presses came.
bool UpdateMouseEdges(MouseState& mouse);
bool TakeKeyboardSnapshot(KeyboardState& keyboard);
