// What the game shows, as assistive technology (a screen reader) is told it:
// the cards, buttons and texts of the screen as items with a role, a name,
// states and a rectangle, which item has the keyboard focus, and the last
// thing to announce. The program fills a scene and hands it over whenever
// something in it changed; the back end presents it and tells the listener
// what changed.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace platform {

enum class AccessibleRole : int32_t {
  Card = 0,      // a card on the table, which a press turns
  Button = 1,    // a button of the screen
  Text = 2,      // a line of text: the turns, the result, the last announcement
  List = 3,      // the ranking
  ListItem = 4,  // one of its rows
};

// State bits of an item.
inline constexpr uint32_t kAccessibleFocusable = 0x1;
inline constexpr uint32_t kAccessibleFocused = 0x2;
inline constexpr uint32_t kAccessibleDisabled = 0x4;
// A card that shows its face.
inline constexpr uint32_t kAccessibleFaceUp = 0x8;

inline constexpr int32_t kAccessibleNameSize = 128;
inline constexpr int32_t kAccessibleTextSize = 128;
// Every card of the table, the buttons of a screen, the texts and the
// ranking's list with its rows.
inline constexpr int32_t kMaxAccessibleItems = 52 + 32 + 16;

struct AccessibleItem {
  // Stays the item's for as long as it is on the screen, so the back end can
  // tell an item that changed from one that came or went.
  int32_t id = 0;
  AccessibleRole role = AccessibleRole::Text;
  int32_t parent = -1;  // the id of the item that holds it (a row's list), -1 for none
  uint32_t states = 0;
  Rect rect;                            // client pixels of the window's game area
  char name[kAccessibleNameSize] = {};  // UTF-8
  char description[kAccessibleNameSize] = {};
};

struct AccessibleScene {
  AccessibleItem items[kMaxAccessibleItems];  // the first count, in reading order
  int32_t count = 0;
  int32_t focusedId = -1;  // the item with the keyboard focus, -1 for none
  // Changes when the focus is to be told again though it has not moved: the
  // first key after a mouse press shows it where it stands.
  uint32_t focusSerial = 0;
  // The last announcement (UTF-8) and a number that changes with each new
  // one, so that the same words said twice are said again.
  char announcement[kAccessibleTextSize] = {};
  uint32_t announcementSerial = 0;
};

// Whether assistive technology listens. While it does not, the program
// builds no scene at all.
bool AccessibilityActive();
// Hands the window the scene to present from now on. False for a window the
// back end does not know.
bool PublishAccessibleScene(WindowHandle window, const AccessibleScene& scene);

}  // namespace platform
