/*
 * Reads the game's table, buttons, focus, turn counter and ranking, and turns them into a list of
 * items with ids, names, states and client rectangles. UpdateAccessibleScene runs the steps: it
 * takes a key of the screen, stops if the key equals the stored one, then calls AnnounceChanges,
 * BuildScene and the platform. AnnounceChanges has to come before BuildScene, because it looks up
 * departed cards in the old scene, and BuildScene copies the text and serials it sets. The stored
 * key is replaced after both, since the announcements come from comparing old with new.
 */
#include "app/accessible_scene.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/input_state.h"
#include "game/button_list.h"
#include "game/card_table.h"
#include "game/deck.h"
#include "game/game_flow.h"
#include "game/keyboard_focus.h"
#include "game/ranking_board.h"
#include "game/turn_counter.h"

namespace {

using platform::AccessibleItem;
using platform::AccessibleRole;
using platform::AccessibleScene;

constexpr const char* kSuitNames[4] = {"ハート", "スペード", "ダイヤ", "クラブ"};
// Ranks 11 to 13 use entries 0 to 2; the ace, rank 1, uses entry 3.
constexpr const char* kCourtNames[4] = {"ジャック", "クイーン", "キング", "エース"};

const char* ButtonCaption(ButtonId id) {
  switch (id) {
    case ButtonId::Start:
      return "始める";
    case ButtonId::Quit:
      return "やめる";
    case ButtonId::Finish:
      return "終わる";
  }
  // Reached only by an id outside the cases above, which gets an empty caption.
  return "";
}

// Places count from 0 along each row, while the text counts from 1: place 0 is column 1, row 1,
// and place kGridColumns is column 1, row 2.
void WritePlace(int32_t place, char* out, int32_t size) {
  std::snprintf(out, static_cast<size_t>(size), "%d列目 %d段目", place % kGridColumns + 1,
                place / kGridColumns + 1);
}

void Copy(char* out, int32_t size, const char* text) {
  std::snprintf(out, static_cast<size_t>(size), "%s", text);
}

// BuildScene runs only when this key differs from the last, so whatever is added to the scene
// needs a field here too; otherwise a change in it alone would leave the old scene standing.
AccessibleSceneKey KeyOfScreen(const AppState& app) {
  AccessibleSceneKey key;
  const KeyboardFocus& focus = GetKeyboardFocus();
  key.focusChanges = focus.changes;
  key.focusKind = static_cast<int32_t>(focus.kind);
  key.focusPlace = focus.place;
  key.focusButton = focus.button;
  key.focusShown = focus.shown;
  const CardTable& table = GetCardTable();
  for (int32_t place = 0; place < kFocusPlaces; ++place) {
    const int32_t index = CardAtPlace(place);
    if (index < 0) continue;
    // One bit per place, so a card on place 9 sets 512. The 64-bit masks need kFocusPlaces to be
    // no more than 64.
    key.cardPlaces |= uint64_t{1} << place;
    if (!table.cards[index].faceDown) key.faceUpPlaces |= uint64_t{1} << place;
  }
  const ButtonList& buttons = GetButtonList();
  key.buttonCount = buttons.count;
  // The key has four id slots; buttonCount still holds the full count.
  for (int32_t i = 0; i < buttons.count && i < 4; ++i) {
    key.buttonIds[i] = static_cast<int32_t>(buttons.buttons[i].id);
    if (buttons.buttons[i].enabled) key.buttonsEnabled |= 1u << i;
  }
  key.state = static_cast<int32_t>(GetGameFlow().state);
  const TurnCounter& counter = GetTurnCounter();
  key.turns = counter.count;
  key.turnsVisible = counter.visible;
  const RankingBoard& board = GetRankingBoard();
  key.rankingVisible = board.visible;
  for (int32_t i = 0; i < kRankingSize; ++i) key.ranking[i] = board.entries[i];
  key.newest = board.newest;
  // Whole thousandths make the comparison exact: a scale of 1.5 becomes 1500.
  key.scaleX1000 = static_cast<int32_t>(app.scaleX * 1000.0);
  key.scaleY1000 = static_cast<int32_t>(app.scaleY * 1000.0);
  return key;
}

platform::Rect ClientRect(int32_t left, int32_t top, int32_t width, int32_t height,
                          const AppState& app) {
  // Both corners go through the mapping used for presses, so the rectangle agrees with where
  // clicks land. At scale 2, left 10 and width 20 give client edges 21 and 61.
  const LogicalPoint topLeft = ClientPressPoint({left, top}, app);
  const LogicalPoint bottomRight = ClientPressPoint({left + width, top + height}, app);
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

AccessibleItem& AddItem(AccessibleScene& scene, int32_t id, AccessibleRole role) {
  AccessibleItem& item = scene.items[scene.count];
  // The scene is reused from one build to the next, so the slot may still hold an old item's
  // states, parent or description.
  item = AccessibleItem{};
  item.id = id;
  item.role = role;
  ++scene.count;
  return item;
}

const AccessibleItem* FindItem(const AccessibleScene& scene, int32_t id) {
  for (int32_t i = 0; i < scene.count; ++i) {
    if (scene.items[i].id == id) return &scene.items[i];
  }
  return nullptr;
}

void Announce(AccessiblePublisher& publisher, const char* text) {
  Copy(publisher.announcement, platform::kAccessibleTextSize, text);
  // The serial rises even when the text is the same as before, which tells a repeated announcement
  // from an unchanged one.
  ++publisher.announcementSerial;
}

// What happened since the last scene that the names alone do not tell: two
// cards that left the table together were a pair; the result screen is the
// game's end.
void AnnounceChanges(AccessiblePublisher& publisher, const AccessibleSceneKey& key) {
  // With no earlier scene since listening began there is nothing to compare, so changes made while
  // nobody listened are not announced.
  if (!publisher.published) return;
  const AccessibleSceneKey& last = publisher.key;
  // Bits set before and clear now: 1011 followed by 0001 leaves 1010, places 1 and 3.
  const uint64_t gone = last.cardPlaces & ~key.cardPlaces;
  // The last pair leaves an empty table, so the two states named here let it through although no
  // card remains.
  if (key.cardPlaces != 0 || key.state == static_cast<int32_t>(GameState::Record) ||
      key.state == static_cast<int32_t>(GameState::ResultDelay)) {
    // Not the table cleared for the title: only a pair leaves in play.
    int32_t places[2] = {-1, -1};
    int32_t count = 0;
    for (int32_t place = 0; place < kFocusPlaces; ++place) {
      if ((gone >> place & 1) == 0) continue;
      if (count < 2) places[count] = place;
      // Counting goes on past two, so that three or more departed cards are not taken for a pair.
      ++count;
    }
    if (count == 2) {
      // A card's item id is its place, and publisher.scene is still the previous scene, so this
      // finds the name the card had before it left.
      const AccessibleItem* a = FindItem(publisher.scene, places[0]);
      const AccessibleItem* b = FindItem(publisher.scene, places[1]);
      char text[platform::kAccessibleTextSize];
      std::snprintf(text, sizeof text, "ペア %.56s と %.56s", a != nullptr ? a->name : "",
                    b != nullptr ? b->name : "");
      Announce(publisher, text);
    }
  }
  const int32_t result = static_cast<int32_t>(GameState::Result);
  // Only entering the result state announces it; later key changes within that state do not.
  if (key.state == result && last.state != result) {
    char text[platform::kAccessibleTextSize];
    std::snprintf(text, sizeof text, "ゲーム終了 %d ターン", key.turns);
    Announce(publisher, text);
  }
  // A key shows the focus where it stands: the reader says it again.
  if (key.focusShown && !last.focusShown) ++publisher.focusSerial;
  if (key.state == static_cast<int32_t>(GameState::Title) &&
      last.state != static_cast<int32_t>(GameState::Title)) {
    // Clearing the text makes BuildScene drop the status item. The serial stays as it is, because
    // nothing new is being announced.
    publisher.announcement[0] = '\0';
  }
}

void BuildScene(AccessibleScene& scene, const AccessiblePublisher& publisher,
                const AccessibleSceneKey& key, const AppState& app) {
  // Resetting the count is enough, as AddItem clears each slot it takes.
  scene.count = 0;
  scene.focusedId = -1;
  FocusItem focused;
  if (FindFocusedItem(&focused)) {
    // Uses the same id scheme as the items below, which are compared with it to set the focused
    // state: a card on place 12 is 12, a button with id 1 is 101.
    scene.focusedId =
        focused.kind == FocusKind::Card
            ? focused.place
            : kAccessibleButtonBase +
                  static_cast<int32_t>(GetButtonList().buttons[focused.buttonIndex].id);
  }
  const ButtonList& buttons = GetButtonList();
  FocusItem items[kMaxFocusItems];
  const int32_t count = ListFocusItems(items, kMaxFocusItems);
  for (int32_t i = 0; i < count && i < kMaxFocusItems; ++i) {
    const FocusItem& focus = items[i];
    AccessibleItem* item = nullptr;
    if (focus.kind == FocusKind::Card) {
      const TableCard& card = GetCardTable().cards[focus.cardIndex];
      item = &AddItem(scene, focus.place, AccessibleRole::Card);
      WriteCardName(card, focus.place, item->name, platform::kAccessibleNameSize);
      // A face-down card already has its place as its name, so the description says that it lies
      // face down; a face-up card is named by its face and described by its place.
      if (card.faceDown) {
        Copy(item->description, platform::kAccessibleNameSize, "裏向きのカード");
      } else {
        WritePlace(focus.place, item->description, platform::kAccessibleNameSize);
        item->states |= platform::kAccessibleFaceUp;
      }
    } else {
      const Button& button = buttons.buttons[focus.buttonIndex];
      item = &AddItem(scene, kAccessibleButtonBase + static_cast<int32_t>(button.id),
                      AccessibleRole::Button);
      Copy(item->name, platform::kAccessibleNameSize, ButtonCaption(button.id));
      if (!button.enabled) item->states |= platform::kAccessibleDisabled;
    }
    item->states |= platform::kAccessibleFocusable;
    if (item->id == scene.focusedId) item->states |= platform::kAccessibleFocused;
    item->rect = ClientRect(focus.left, focus.top, focus.width, focus.height, app);
  }
  const TurnCounter& counter = GetTurnCounter();
  if (key.turnsVisible) {
    const bool result = key.state == static_cast<int32_t>(GameState::Result);
    // The same number appears under a different id on the result screen, making it a separate item
    // from the running counter.
    AccessibleItem& item =
        AddItem(scene, result ? kAccessibleResultId : kAccessibleTurnsId, AccessibleRole::Text);
    std::snprintf(item.name, sizeof item.name, "%d ターン", key.turns);
    Copy(item.description, platform::kAccessibleNameSize, result ? "結果" : "ターン数");
    item.rect =
        ClientRect(counter.x, counter.y, kTurnLabelOffset + kTurnLabelWidth, kDigitSize, app);
  }
  if (key.rankingVisible) {
    AccessibleItem& list = AddItem(scene, kAccessibleRankingId, AccessibleRole::List);
    Copy(list.name, platform::kAccessibleNameSize, "ランキング");
    // The height runs from the heading to the end of the last row's step, so the list encloses its
    // rows.
    list.rect = ClientRect(kRowLabelX, kHeadingY, kRankingCellWidth,
                           kFirstRowTop + kRowStep * kRankingSize - kHeadingY, app);
    for (int32_t i = 0; i < kRankingSize; ++i) {
      AccessibleItem& row = AddItem(scene, kAccessibleRankingRowBase + i, AccessibleRole::ListItem);
      row.parent = kAccessibleRankingId;
      // An entry of 0 or less means no record: 0 at index 2 reads as third place without one.
      if (key.ranking[i] > 0) {
        std::snprintf(row.name, sizeof row.name, "%d位 %d ターン", i + 1, key.ranking[i]);
      } else {
        std::snprintf(row.name, sizeof row.name, "%d位 記録なし", i + 1);
      }
      // A newest of -1 matches no row.
      if (i == key.newest) Copy(row.description, platform::kAccessibleNameSize, "今回の記録");
      row.rect = ClientRect(kRowLabelX, kFirstRowTop + kRowStep * i, kRankingCellWidth,
                            kRankingCellHeight, app);
    }
  }
  // The last announcement stays readable as an item in every rebuilt scene until another replaces
  // it or the title clears it.
  if (publisher.announcement[0] != '\0') {
    AccessibleItem& status = AddItem(scene, kAccessibleStatusId, AccessibleRole::Text);
    Copy(status.name, platform::kAccessibleNameSize, publisher.announcement);
    Copy(status.description, platform::kAccessibleNameSize, "お知らせ");
  }
  Copy(scene.announcement, platform::kAccessibleTextSize, publisher.announcement);
  scene.announcementSerial = publisher.announcementSerial;
  scene.focusSerial = publisher.focusSerial;
}

}  // namespace

namespace {

// Made only once someone listens: a game nobody reads holds none of it.
AccessiblePublisher*& PublisherSlot() {
  // Handing out the pointer by reference lets GetAccessiblePublisher fill it and lets
  // UpdateAccessibleScene test it without creating anything.
  static AccessiblePublisher* publisher = nullptr;
  return publisher;
}

}  // namespace

AccessiblePublisher& GetAccessiblePublisher() {
  AccessiblePublisher*& publisher = PublisherSlot();
  if (publisher == nullptr) publisher = new AccessiblePublisher();
  return *publisher;
}

void WriteCardName(const TableCard& card, int32_t place, char* out, int32_t size) {
  // The face must stay out of the name here, or the listener would learn a card that the screen
  // hides.
  if (card.faceDown) {
    WritePlace(place, out, size);
    return;
  }
  // A suit outside 0 to 3 reads as a question mark instead of indexing past the table.
  const char* suit = card.suit >= 0 && card.suit < 4 ? kSuitNames[card.suit] : "?";
  if (card.rank == 1) {
    std::snprintf(out, static_cast<size_t>(size), "%sの%s", suit, kCourtNames[3]);
  } else if (card.rank >= 11 && card.rank <= 13) {
    std::snprintf(out, static_cast<size_t>(size), "%sの%s", suit, kCourtNames[card.rank - 11]);
  } else {
    std::snprintf(out, static_cast<size_t>(size), "%sの%d", suit, card.rank);
  }
}

bool UpdateAccessibleScene(platform::WindowHandle window, const AppState& app) {
  if (!platform::AccessibilityActive()) {
    // Nobody listens: nothing is built, and a listener that comes later is
    // handed a whole scene.
    if (PublisherSlot() != nullptr) PublisherSlot()->published = false;
    // Having nobody to tell is not a failure.
    return true;
  }
  AccessiblePublisher& publisher = GetAccessiblePublisher();
  const AccessibleSceneKey key = KeyOfScreen(app);
  if (publisher.published && key == publisher.key) return true;
  AnnounceChanges(publisher, key);
  BuildScene(publisher.scene, publisher, key, app);
  publisher.key = key;
  publisher.published = true;
  return platform::PublishAccessibleScene(window, publisher.scene);
}
