#include "app/input_state.h"
#include "app/input_state_test_access.h"

#include <initializer_list>

#include "app/app_state.h"
#include "app/window_host.h"
#include "game/keyboard_focus.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

// Set when a leave notification has been asked for and has not yet arrived,
// so that the request is made once per entry into the window.
bool& MouseLeaveArmed() {
  static bool armed = false;
  return armed;
}

void Press(MouseButtonState& button, intptr_t lParam) {
  const uint32_t packed = static_cast<uint32_t>(lParam);
  TakeButtonPress(button, static_cast<int32_t>(packed & 0xFFFF),
                  static_cast<int32_t>(packed >> 16));
}

// Takes one message if there is one and acts on it; true when it took one.
bool TakeMessage(AppState& app) {
  platform::Message message;
  if (!platform::PeekPlatformMessage(&message)) return false;
  MouseState& mouse = GetMouseState();
  switch (message.message) {
    case platform::WM_QUIT:
      app.quit = true;
      break;
    case platform::WM_MOUSEMOVE:
      if (!MouseLeaveArmed()) {
        MouseLeaveArmed() = true;
        platform::TrackMouseLeave(GetWindowHost().window);
      }
      break;
    case platform::WM_LBUTTONDOWN:
      // A mouse player does not see the keyboard's focus.
      HideKeyboardFocus();
      Press(mouse.left, message.lParam);
      break;
    case platform::WM_LBUTTONUP:
      mouse.left.down = false;
      break;
    case platform::WM_RBUTTONDOWN:
      HideKeyboardFocus();
      Press(mouse.right, message.lParam);
      break;
    case platform::WM_RBUTTONUP:
      mouse.right.down = false;
      break;
    case platform::WM_MOUSELEAVE:
      MouseLeaveArmed() = false;
      mouse.left.down = false;
      mouse.right.down = false;
      break;
    default:
      platform::DispatchPlatformMessage(message);
      break;
  }
  return true;
}

}  // namespace

MouseState& GetMouseState() {
  static MouseState* mouse = new MouseState();
  return *mouse;
}

KeyboardState& GetKeyboardState() {
  static KeyboardState* keyboard = new KeyboardState();
  return *keyboard;
}

bool IsMouseLeaveArmed() { return MouseLeaveArmed(); }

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

bool PumpMessage(AppState& app) {
  TakeMessage(app);
  platform::YieldProcessor();
  return true;
}

bool PumpMessageUntil(AppState& app, uint32_t deadline) {
  const bool took = TakeMessage(app);
  // Signed difference: the clock may wrap between now and the deadline.
  const int32_t left = static_cast<int32_t>(deadline - platform::GetMilliseconds());
  if (left > 0) {
    platform::WaitPlatformMessage(static_cast<uint32_t>(left));
  } else {
    platform::YieldProcessor();
  }
  return took;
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
