// The message pump of app/input_state.h. It lives apart from the input state
// it fills because it reaches the window host and the game's keyboard focus:
// the input state is linked below the game, which reads it, and the pump is
// the shell's.
#include "app/input_state.h"
#include "app/input_state_test_access.h"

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

bool IsMouseLeaveArmed() { return MouseLeaveArmed(); }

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
