// The input state of app/input_state.h, which the game reads. The pump that
// fills it is in app/message_pump.cpp, part of the shell alone.
#include "app/input_state.h"

#include <initializer_list>

#include "app/app_state.h"
#include "platform/window.h"

MouseState& GetMouseState() {
  static MouseState* mouse = new MouseState();
  return *mouse;
}

KeyboardState& GetKeyboardState() {
  static KeyboardState* keyboard = new KeyboardState();
  return *keyboard;
}

namespace {

// In single precision, as all arithmetic once the graphics device exists:
// in double, zoomed clicks on an edge can land a pixel short.
int32_t LogicalOf(int32_t client, double scale) {
  return static_cast<int32_t>(static_cast<float>(client) / static_cast<float>(scale));
}

int32_t ClientOf(int32_t logical, double scale) {
  int32_t client = static_cast<int32_t>((logical + 0.5) * scale);
  // The rounding of the way back decides; a pixel either way mends it.
  while (client > 0 && LogicalOf(client, scale) > logical) --client;
  while (LogicalOf(client, scale) < logical) ++client;
  return client;
}

}  // namespace

LogicalPoint LogicalPressPoint(const MouseButtonState& button, const AppState& app) {
  return {LogicalOf(button.x, app.scaleX), LogicalOf(button.y, app.scaleY)};
}

LogicalPoint ClientPressPoint(LogicalPoint logical, const AppState& app) {
  return {ClientOf(logical.x, app.scaleX), ClientOf(logical.y, app.scaleY)};
}

void TakeButtonPress(MouseButtonState& button, int32_t x, int32_t y) {
  button.down = true;
  button.pressTaken = true;
  button.x = x;
  button.y = y;
}

bool UpdateMouseEdges(MouseState& mouse) {
  for (MouseButtonState* button : {&mouse.left, &mouse.right}) {
    // From the press taken, not from down rising: a press released in the
    // same pump phase still counts, and a button held across updates, or
    // held while the pointer comes back into the window, gives none.
    button->pressEdge = button->pressTaken;
    button->pressTaken = false;
    button->wasDown = button->down;
  }
  return true;
}

bool TakeKeyboardSnapshot(KeyboardState& keyboard) {
  uint8_t keys[256] = {};
  // A failed read leaves every key up; nothing in the game reads keys.
  platform::ReadKeyboardState(keys);
  for (int k = 0; k < 256; ++k) {
    const bool now = (keys[k] & 0x80) != 0;
    keyboard.raw[k] = now;
    keyboard.pressEdge[k] = now && !keyboard.down[k];
    keyboard.down[k] = now;
  }
  return true;
}
