#include "app/keyboard_play.h"

#include "app/app_state.h"
#include "app/input_state.h"
#include "game/keyboard_focus.h"
#include "platform/window.h"

namespace {

bool ShiftHeld() {
  uint8_t keys[256] = {};
  platform::ReadKeyboardState(keys);
  return (keys[platform::VK_SHIFT] & 0x80) != 0;
}

// A press at the focused item's centre, taken as the pump takes a tap: the
// press is kept for the next edge update, and the button's level is left as
// the mouse has it.
void PressFocusedItem() {
  SettleKeyboardFocus();
  ShowKeyboardFocus();
  FocusItem item;
  if (!FindFocusedItem(&item)) return;
  const LogicalPoint centre{item.left + item.width / 2, item.top + item.height / 2};
  const LogicalPoint client = ClientPressPoint(centre, GetAppState());
  MouseButtonState& left = GetMouseState().left;
  const bool held = left.down;
  TakeButtonPress(left, client.x, client.y);
  left.down = held;
}

}  // namespace

bool OnPlayKey(uintptr_t virtualKey, intptr_t lParam) {
  switch (virtualKey) {
    case platform::VK_LEFT:
      MoveKeyboardFocus(FocusMove::Left);
      return true;
    case platform::VK_RIGHT:
      MoveKeyboardFocus(FocusMove::Right);
      return true;
    case platform::VK_UP:
      MoveKeyboardFocus(FocusMove::Up);
      return true;
    case platform::VK_DOWN:
      MoveKeyboardFocus(FocusMove::Down);
      return true;
    case platform::VK_TAB:
      MoveKeyboardFocus(ShiftHeld() ? FocusMove::Previous : FocusMove::Next);
      return true;
    case platform::VK_RETURN:
    case platform::VK_SPACE:
      if ((lParam & platform::kKeyWasDown) == 0) PressFocusedItem();
      return true;
    default:
      return false;
  }
}
