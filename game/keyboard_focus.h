// KeyboardFocus: what the keyboard acts on, a card's place on the table or a
// button of the screen, whether its frame is shown, and how the arrows and
// Tab move it. A mouse player never sees it: the frame is drawn only from the
// first navigation key on, and the next mouse press hides it again.
//
// The focus is plain data that anything may read (the accessibility layer
// reads it as well as the drawing): KeyboardFocus says what is focused, and
// ListFocusItems enumerates everything the player can act on, with the
// logical rectangle each occupies, in focus order. The focus changes only in
// MoveKeyboardFocus (a key), HideKeyboardFocus (a mouse press) and
// SettleKeyboardFocus (the game moved on under it); `changes` counts them,
// so a reader can tell at a glance that there is news.
#pragma once
#include <cstdint>

#include "game/button_list.h"

enum class FocusKind : int32_t {
  Card = 0,    // a place in the card grid; the card lying there is focused
  Button = 1,  // a button of the screen, by its index in the button list
};

// The grid of the deal has five rows of twelve places; a card's place is
// column + kGridColumns * row, and stays its place for as long as it lies
// there, whatever happens to the cards around it.
inline constexpr int32_t kFocusRows = 5;
inline constexpr int32_t kFocusPlaces = 12 * kFocusRows;

struct KeyboardFocus {
  FocusKind kind = FocusKind::Button;
  int32_t place = 0;   // the focused card's place (kind Card)
  int32_t button = 0;  // list index of the focused button (kind Button)
  // The card place the focus left the table from by Tab, to come back to.
  int32_t tablePlace = 0;
  bool shown = false;  // the frame is drawn: a key came after the last mouse press
  // What the last settle saw, so that it can tell a new screen and the end
  // of the deal: the id of the screen's button (-1 for none) and the deal.
  int32_t screenButton = -1;
  bool dealing = false;
  // Counts every change of what is focused or of shown, from 0, wrapping.
  uint32_t changes = 0;
};

// The moves of the navigation keys.
enum class FocusMove : int32_t {
  Left = 0,
  Right = 1,
  Up = 2,
  Down = 3,
  Next = 4,      // Tab: from the table to the buttons and back
  Previous = 5,  // Shift+Tab: the same stops the other way round
};

// One thing the player can act on, and where it lies on the logical screen.
struct FocusItem {
  FocusKind kind = FocusKind::Card;
  int32_t place = -1;        // a card's place; -1 for a button
  int32_t cardIndex = -1;    // a card's index in the card table; -1 for a button
  int32_t buttonIndex = -1;  // a button's index in the button list; -1 for a card
  int32_t left = 0;          // logical rectangle: left, top, width and height
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The cards of the table and the buttons of a screen at most.
inline constexpr int32_t kMaxFocusItems = 52 + kMaxButtons;

// The frame round the focused item: four yellow strips with their shadows,
// stretched from the white inside a card face, kFocusThickness pixels wide
// and reaching kFocusGrow pixels out from the item's rectangle, so that it
// reads on the green table, on a card and on a button alike; with its
// shadow it stays within the three pixels between two cards. Eight sprite
// commands, queued after everything else of the frame.
inline constexpr uint32_t kFocusColour = 0xFFFFFF00;
inline constexpr int32_t kFocusGrow = 1;
inline constexpr int32_t kFocusThickness = 4;

// Created on the first call: on the button of the screen, not shown.
KeyboardFocus& GetKeyboardFocus();

// Moves the focus where the game has gone under it: onto a new screen's
// button; onto the first card of the table once a deal has ended; from a
// place whose card has left onto the nearest card still lying, or the
// screen's button when none is left. Runs in every frame and before every
// key, so a key always acts on what the frame shows.
void SettleKeyboardFocus();
// A navigation key. The first key after the frame was hidden only shows it
// where it is; later ones move it. Arrows move in the grid as the cards lie,
// passing over empty places in the direction of the move and stopping at the
// edge; when no card lies straight on, to the nearest card of the nearest
// row or column beyond that holds one, so that every card can be reached.
// On the buttons left and right go from one to the next. Tab and Shift+Tab
// go from the table to the buttons and back.
void MoveKeyboardFocus(FocusMove move);
// Shows the frame without moving it (the keys that act on the focus).
void ShowKeyboardFocus();
// A mouse press: the frame goes until the next key.
void HideKeyboardFocus();

// Everything the player can act on, in focus order: the cards in reading
// order of their places, then the buttons in list order. Fills at most
// capacity items and returns how many there are.
int32_t ListFocusItems(FocusItem* items, int32_t capacity);
// The focused item; false when there is nothing to act on.
bool FindFocusedItem(FocusItem* item);
// The table index of the card at a place, or -1 when none lies there.
int32_t CardAtPlace(int32_t place);

// Draws the frame round the focused item if it is shown, after settling the
// focus. The last drawer of the frame, so the frame lies over everything.
bool DrawKeyboardFocus();
