#include "game/keyboard_focus.h"

#include "game/card_table.h"
#include "game/deck.h"
#include "gfx/sprite_queue.h"

namespace {

// A white square inside the face of the ace of hearts, clear of its border
// and its pips by two texels each way, so that a stretched copy samples
// nothing but white.
constexpr int32_t kWhiteTexelX = 7;
constexpr int32_t kWhiteTexelY = 31;
constexpr int32_t kWhiteTexels = 2;

int32_t ColumnOf(int32_t place) { return place % kGridColumns; }
int32_t RowOf(int32_t place) { return place / kGridColumns; }

// The place of a card lying on a cell of the grid, or -1 for one lying
// elsewhere (which the deal never does).
int32_t PlaceOf(const TableCard& card) {
  const int32_t dx = card.x - kGridLeft;
  const int32_t dy = card.y - kGridTop;
  if (dx < 0 || dy < 0 || dx % kGridStepX != 0 || dy % kGridStepY != 0) return -1;
  const int32_t column = dx / kGridStepX;
  const int32_t row = dy / kGridStepY;
  if (column >= kGridColumns || row >= kFocusRows) return -1;
  return column + kGridColumns * row;
}

// Writes the fields and counts the change when there is one.
void Focus(KeyboardFocus& focus, FocusKind kind, int32_t place, int32_t button) {
  if (focus.kind == kind &&
      (kind == FocusKind::Card ? focus.place == place : focus.button == button)) {
    return;
  }
  focus.kind = kind;
  if (kind == FocusKind::Card) {
    focus.place = place;
  } else {
    focus.button = button;
  }
  ++focus.changes;
}

// The first card in reading order of the places, -1 on an empty table.
int32_t FirstPlace() {
  for (int32_t place = 0; place < kFocusPlaces; ++place) {
    if (CardAtPlace(place) >= 0) return place;
  }
  return -1;
}

// The card nearest to a place, by the distance of the places' centres on the
// screen. Of two as near, the later in reading order, as a list moves on to
// the next item when one goes. -1 on an empty table.
int32_t NearestPlace(int32_t from) {
  int32_t best = -1;
  int64_t bestDistance = 0;
  for (int32_t place = 0; place < kFocusPlaces; ++place) {
    if (CardAtPlace(place) < 0) continue;
    const int64_t dx = int64_t{ColumnOf(place) - ColumnOf(from)} * kGridStepX;
    const int64_t dy = int64_t{RowOf(place) - RowOf(from)} * kGridStepY;
    const int64_t distance = dx * dx + dy * dy;
    if (best < 0 || distance <= bestDistance) {
      best = place;
      bestDistance = distance;
    }
  }
  return best;
}

// Onto the table at a place or the card nearest to it; false on an empty table.
bool FocusTable(KeyboardFocus& focus, int32_t place) {
  const int32_t nearest = CardAtPlace(place) >= 0 ? place : NearestPlace(place);
  if (nearest < 0) return false;
  Focus(focus, FocusKind::Card, nearest, focus.button);
  return true;
}

void FocusButton(KeyboardFocus& focus, int32_t index) {
  Focus(focus, FocusKind::Button, focus.place, index);
}

// An arrow on the table: the next card straight on in that direction, over
// empty places. When none lies straight on up to the edge, the nearest card
// of the nearest row (or column) beyond that holds one; without this a card
// could not be reached at all, such as the last card of the short bottom
// row under an emptied column. With nothing beyond, the focus stays.
void MoveInGrid(KeyboardFocus& focus, int32_t dColumn, int32_t dRow) {
  const int32_t fromColumn = ColumnOf(focus.place);
  const int32_t fromRow = RowOf(focus.place);
  int32_t column = fromColumn + dColumn;
  int32_t row = fromRow + dRow;
  while (column >= 0 && column < kGridColumns && row >= 0 && row < kFocusRows) {
    const int32_t place = column + kGridColumns * row;
    if (CardAtPlace(place) >= 0) {
      Focus(focus, FocusKind::Card, place, focus.button);
      return;
    }
    column += dColumn;
    row += dRow;
  }
  int32_t best = -1;
  int32_t bestAhead = 0;
  int32_t bestAside = 0;
  for (int32_t place = 0; place < kFocusPlaces; ++place) {
    if (CardAtPlace(place) < 0) continue;
    const int32_t columns = ColumnOf(place) - fromColumn;
    const int32_t rows = RowOf(place) - fromRow;
    // How far the place lies in the direction of the move, and to its side.
    const int32_t ahead = columns * dColumn + rows * dRow;
    const int32_t side = dColumn != 0 ? rows : columns;
    const int32_t aside = side < 0 ? -side : side;
    if (ahead <= 0) continue;
    if (best < 0 || ahead < bestAhead || (ahead == bestAhead && aside <= bestAside)) {
      best = place;
      bestAhead = ahead;
      bestAside = aside;
    }
  }
  if (best >= 0) Focus(focus, FocusKind::Card, best, focus.button);
}

// Tab and Shift+Tab: the stops are the table (while a card lies on it) and
// each button, in that order, round and round.
void MoveToStop(KeyboardFocus& focus, bool forward) {
  const ButtonList& buttons = GetButtonList();
  const bool table = GetCardTable().cardCount > 0;
  const int32_t stops = buttons.count + (table ? 1 : 0);
  if (stops < 2) return;
  // Stop 0 is the table when there is one; the buttons follow.
  const int32_t first = table ? 1 : 0;
  const int32_t current = focus.kind == FocusKind::Card ? 0 : first + focus.button;
  const int32_t next = (current + (forward ? 1 : stops - 1)) % stops;
  if (table && next == 0) {
    FocusTable(focus, focus.tablePlace);
    return;
  }
  if (focus.kind == FocusKind::Card) focus.tablePlace = focus.place;
  FocusButton(focus, next - first);
}

// Layer 0 like everything else; queued last, the strips lie on top.
void DrawStrip(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour) {
  DrawShadowedSprite(0, kCardSheetTexture, static_cast<float>(left), static_cast<float>(top),
                     colour, static_cast<float>(width) / kWhiteTexels,
                     static_cast<float>(height) / kWhiteTexels, 0.0f, kWhiteTexelX, kWhiteTexelY,
                     kWhiteTexels, kWhiteTexels);
}

// A ring of four strips whose outer edge lies grow pixels outside the
// rectangle and whose strips are thickness pixels wide. Each strip's shadow
// gives the ring a dark edge inside at the top and left and outside at the
// bottom and right.
void DrawRing(const FocusItem& item, int32_t grow, int32_t thickness, uint32_t colour) {
  const int32_t left = item.left - grow;
  const int32_t top = item.top - grow;
  const int32_t width = item.width + 2 * grow;
  const int32_t height = item.height + 2 * grow;
  DrawStrip(left, top, width, thickness, colour);
  DrawStrip(left, top + height - thickness, width, thickness, colour);
  DrawStrip(left, top + thickness, thickness, height - 2 * thickness, colour);
  DrawStrip(left + width - thickness, top + thickness, thickness, height - 2 * thickness, colour);
}

void CardItem(int32_t place, int32_t index, FocusItem* item) {
  const TableCard& card = GetCardTable().cards[index];
  *item = FocusItem{};
  item->kind = FocusKind::Card;
  item->place = place;
  item->cardIndex = index;
  item->left = card.x - kCardHalfWidth;
  item->top = card.y - kCardHalfHeight;
  item->width = kCardWidth;
  item->height = kCardHeight;
}

void ButtonItem(int32_t index, FocusItem* item) {
  const Button& button = GetButtonList().buttons[index];
  *item = FocusItem{};
  item->kind = FocusKind::Button;
  item->buttonIndex = index;
  item->left = button.x;
  item->top = button.y;
  item->width = kButtonWidth;
  item->height = kButtonHeight;
}

}  // namespace

KeyboardFocus& GetKeyboardFocus() {
  static KeyboardFocus* focus = new KeyboardFocus();
  return *focus;
}

int32_t CardAtPlace(int32_t place) {
  const CardTable& table = GetCardTable();
  for (int32_t i = 0; i < table.cardCount; ++i) {
    if (PlaceOf(table.cards[i]) == place) return i;
  }
  return -1;
}

void SettleKeyboardFocus() {
  KeyboardFocus& focus = GetKeyboardFocus();
  const ButtonList& buttons = GetButtonList();
  const CardTable& table = GetCardTable();
  // Each screen shows one button of its own; another one means another screen.
  const int32_t screenButton = buttons.count > 0 ? static_cast<int32_t>(buttons.buttons[0].id) : -1;
  if (screenButton != focus.screenButton) {
    focus.screenButton = screenButton;
    if (buttons.count > 0) FocusButton(focus, 0);
  }
  // The deal has ended: the game waits for a card, so the focus goes to the
  // first, unless the player took it onto the table during the deal.
  const bool dealing = GetDeck().dealing;
  if (focus.dealing && !dealing && table.cardCount > 0 && focus.kind == FocusKind::Button) {
    const int32_t first = FirstPlace();
    focus.tablePlace = first;
    FocusTable(focus, first);
  }
  focus.dealing = dealing;
  if (focus.kind == FocusKind::Card) {
    if (!FocusTable(focus, focus.place) && buttons.count > 0) FocusButton(focus, 0);
  } else if (focus.button >= buttons.count) {
    // Only a test empties the list without a screen of its own.
    if (!FocusTable(focus, focus.tablePlace) && buttons.count > 0) FocusButton(focus, 0);
  }
}

void MoveKeyboardFocus(FocusMove move) {
  SettleKeyboardFocus();
  KeyboardFocus& focus = GetKeyboardFocus();
  if (!focus.shown) {
    // Where the focus is has not been seen yet: the first key shows it.
    ShowKeyboardFocus();
    return;
  }
  if (focus.kind == FocusKind::Button && focus.button >= GetButtonList().count) return;
  switch (move) {
    case FocusMove::Left:
    case FocusMove::Right: {
      const int32_t step = move == FocusMove::Left ? -1 : 1;
      if (focus.kind == FocusKind::Card) {
        MoveInGrid(focus, step, 0);
      } else if (focus.button + step >= 0 && focus.button + step < GetButtonList().count) {
        FocusButton(focus, focus.button + step);
      }
      break;
    }
    case FocusMove::Up:
    case FocusMove::Down:
      if (focus.kind == FocusKind::Card) MoveInGrid(focus, 0, move == FocusMove::Up ? -1 : 1);
      break;
    case FocusMove::Next:
    case FocusMove::Previous:
      MoveToStop(focus, move == FocusMove::Next);
      break;
  }
}

void ShowKeyboardFocus() {
  KeyboardFocus& focus = GetKeyboardFocus();
  if (focus.shown) return;
  focus.shown = true;
  ++focus.changes;
}

void HideKeyboardFocus() {
  KeyboardFocus& focus = GetKeyboardFocus();
  if (!focus.shown) return;
  focus.shown = false;
  ++focus.changes;
}

int32_t ListFocusItems(FocusItem* items, int32_t capacity) {
  int32_t count = 0;
  for (int32_t place = 0; place < kFocusPlaces; ++place) {
    const int32_t index = CardAtPlace(place);
    if (index < 0) continue;
    if (count < capacity) CardItem(place, index, &items[count]);
    ++count;
  }
  const ButtonList& buttons = GetButtonList();
  for (int32_t i = 0; i < buttons.count; ++i) {
    if (count < capacity) ButtonItem(i, &items[count]);
    ++count;
  }
  return count;
}

bool FindFocusedItem(FocusItem* item) {
  const KeyboardFocus& focus = GetKeyboardFocus();
  if (focus.kind == FocusKind::Card) {
    const int32_t index = CardAtPlace(focus.place);
    if (index < 0) return false;
    CardItem(focus.place, index, item);
    return true;
  }
  if (focus.button < 0 || focus.button >= GetButtonList().count) return false;
  ButtonItem(focus.button, item);
  return true;
}

bool DrawKeyboardFocus() {
  SettleKeyboardFocus();
  FocusItem item;
  if (!GetKeyboardFocus().shown || !FindFocusedItem(&item)) return true;
  DrawRing(item, kFocusGrow, kFocusThickness, kFocusColour);
  return true;
}
