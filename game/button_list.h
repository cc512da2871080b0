// ButtonList: the on-screen buttons, their six-frame press animation and the
// hand-over of a completed press to the game flow.
#pragma once
#include <cstdint>

#include "game/asset_slots.h"

enum class ButtonId : int32_t {
  Start = 0,
  Quit = 1,
  Finish = 2,
};

struct Button {
  ButtonId id = ButtonId::Start;  // handed to OnButtonAction when a press completes
  int32_t x = 0;                  // left edge, logical pixels
  int32_t y = 0;                  // top edge, logical pixels; always kButtonTop
  int32_t sheetY = 0;             // top of the button's cell in the button sheet
  bool enabled = true;            // reacts to clicks and is drawn at full brightness
};

inline constexpr int32_t kMaxButtons = 32;
inline constexpr int32_t kButtonTop = 416;
inline constexpr int32_t kButtonWidth = 128;
inline constexpr int32_t kButtonHeight = 32;
// Frames from the click until the action runs.
inline constexpr int32_t kPressFrames = 6;
inline constexpr uint32_t kButtonColour = 0xFFFFFFFF;
inline constexpr uint32_t kDimmedButtonColour = 0xFF888888;

struct ButtonList {
  Button buttons[kMaxButtons];  // the first count, in the order added
  int32_t count = 0;
  bool pressed = false;      // a press animation runs
  int32_t pressedIndex = 0;  // list index of the button being pressed
  int32_t pressFrame = 0;    // frames of the press done so far, 0 to 5
};

// Created empty on the first call.
ButtonList& GetButtonList();

// Appends an enabled button at (x, kButtonTop); false when the list is full.
bool AddButton(ButtonId id, int32_t x, int32_t sheetY);
// Empties the list and drops a press in progress: its action never runs.
void ClearButtons();
// Enables or dims every quit button.
bool SetQuitButtonEnabled(bool enabled);
// One frame: advances a press (running its action when it completes) or
// starts one on a fresh click, then draws every button.
bool UpdateButtons();
