/*
 * Keeps one shared list of buttons and runs it once a frame through UpdateButtons. A click on an
 * enabled button starts a press, later frames count it up, and its id then goes to OnButtonAction.
 * Only one press runs at a time, and clicks during it are ignored.
 */
#include "game/button_list.h"

#include "app/app_state.h"
#include "app/input_state.h"
#include "game/game_flow.h"
#include "gfx/sprite_queue.h"

ButtonList& GetButtonList() {
  static ButtonList* list = new ButtonList();
  return *list;
}

bool AddButton(ButtonId id, int32_t x, int32_t sheetY) {
  ButtonList& list = GetButtonList();
  if (list.count >= kMaxButtons) return false;
  Button& button = list.buttons[list.count];
  button.id = id;
  button.x = x;
  button.y = kButtonTop;
  button.sheetY = sheetY;
  button.enabled = true;
  ++list.count;
  return true;
}

void ClearButtons() {
  ButtonList& list = GetButtonList();
  list.count = 0;
  // Otherwise pressedIndex could point at an unrelated button added later.
  list.pressed = false;
}

bool SetQuitButtonEnabled(bool enabled) {
  ButtonList& list = GetButtonList();
  for (int32_t i = 0; i < list.count; ++i) {
    if (list.buttons[i].id == ButtonId::Quit) list.buttons[i].enabled = enabled;
  }
  return true;
}

bool UpdateButtons() {
  ButtonList& list = GetButtonList();
  if (list.pressed) {
    // A press that has begun completes even if its button was dimmed since.
    ++list.pressFrame;
    // The click frame sets pressFrame to 0, so the action runs on the sixth update after it.
    if (list.pressFrame >= kPressFrames) {
      // Copied before the call, so the id holds even if the action changes the list.
      const ButtonId id = list.buttons[list.pressedIndex].id;
      OnButtonAction(id);
      list.pressed = false;
    }
  } else if (GetMouseState().left.pressEdge) {
    const LogicalPoint press = LogicalPressPoint(GetMouseState().left, GetAppState());
    for (int32_t i = 0; i < list.count; ++i) {
      const Button& button = list.buttons[i];
      if (!button.enabled) continue;
      // The right and bottom edges are exclusive: x = 100 takes presses from 100 to 227.
      if (press.x < button.x || press.x >= button.x + kButtonWidth) continue;
      if (press.y < button.y || press.y >= button.y + kButtonHeight) continue;
      list.pressed = true;
      list.pressFrame = 0;
      list.pressedIndex = i;
      break;
    }
  }

  for (int32_t i = 0; i < list.count; ++i) {
    const Button& button = list.buttons[i];
    // The pressed button sinks 1, 2, 3 pixels and comes back up.
    int32_t offset = 0;
    if (list.pressed && i == list.pressedIndex) {
      // Frames 0 to 5 give offsets 0, 1, 2, 3, 2, 1.
      offset = list.pressFrame < 3 ? list.pressFrame : kPressFrames - list.pressFrame;
    }
    DrawShadowedSprite(i, kButtonSheetTexture, static_cast<float>(button.x + offset),
                       static_cast<float>(button.y + offset),
                       button.enabled ? kButtonColour : kDimmedButtonColour, 1.0f, 1.0f, 0.0f, 0,
                       button.sheetY, kButtonWidth, kButtonHeight);
  }
  return true;
}
