// The keyboard's focus: how the arrows and Tab move it over the cards as
// they lie and the screen's button, where it goes when the game moves on
// under it, what it lists for a reader, and the frame it draws only once
// shown.
#include "game/keyboard_focus.h"

#include <algorithm>
#include <set>
#include <vector>

#include "game/button_list.h"
#include "game/card_table.h"
#include "game/deck.h"
#include "platform/fake/fake_platform.h"
#include "tests/game/game_test_fixture.h"
#include "tests/game/windowed_game_fixture.h"

namespace gametest {
namespace {

constexpr int32_t kWhiteTexelX = 7;
constexpr int32_t kWhiteTexelY = 31;

class KeyboardFocusTest : public WindowedGameFixture {
 protected:
  // The table as the deal leaves it, less the cards of some places, and
  // the quit button of a game.
  static void LayTable(const std::set<int>& removed) {
    for (int place = 0; place < 52; ++place) {
      if (removed.count(place) != 0) continue;
      AddCard(place % 4, static_cast<uint8_t>(place % 13 + 1),
              kGridLeft + kGridStepX * (place % kGridColumns),
              kGridTop + kGridStepY * (place / kGridColumns));
    }
    AddButton(ButtonId::Quit, 32, 32);
  }

  static void FocusPlace(int place) {
    SettleKeyboardFocus();
    KeyboardFocus& focus = GetKeyboardFocus();
    focus.kind = FocusKind::Card;
    focus.place = place;
    focus.shown = true;
  }

  // The strips of the focus frame among the last frame's sprites.
  std::vector<SpriteCommand> Strips() const {
    std::vector<SpriteCommand> strips;
    for (const SpriteCommand& command : Drawn()) {
      if (command.texture == kCardSheetTexture && command.source.left == kWhiteTexelX &&
          command.source.top == kWhiteTexelY) {
        strips.push_back(command);
      }
    }
    return strips;
  }

  // The rectangle the strips cover: left, top, right, bottom.
  std::vector<float> StripBounds() const {
    std::vector<float> bounds{1e9f, 1e9f, -1e9f, -1e9f};
    for (const SpriteCommand& strip : Strips()) {
      const float width = strip.scaleX * static_cast<float>(strip.source.right - strip.source.left);
      const float height =
          strip.scaleY * static_cast<float>(strip.source.bottom - strip.source.top);
      bounds[0] = std::min(bounds[0], strip.x);
      bounds[1] = std::min(bounds[1], strip.y);
      bounds[2] = std::max(bounds[2], strip.x + width);
      bounds[3] = std::max(bounds[3], strip.y + height);
    }
    return bounds;
  }
};

struct ArrowCase {
  const char* what;
  std::set<int> removed;
  int from;
  FocusMove move;
  int to;
};

TEST_F(KeyboardFocusTest, ArrowsMoveAsTheCardsLieOverEmptyPlacesAndStopAtTheEdge) {
  const ArrowCase cases[] = {
      {"right along a row", {}, 0, FocusMove::Right, 1},
      {"down a column", {}, 3, FocusMove::Down, 15},
      {"right at the right edge", {}, 11, FocusMove::Right, 11},
      {"left at the left edge", {}, 24, FocusMove::Left, 24},
      {"up at the top", {}, 5, FocusMove::Up, 5},
      {"down at the bottom", {}, 49, FocusMove::Down, 49},
      {"down from a column the short row lacks: the nearest of that row",
       {},
       40,
       FocusMove::Down,
       51},
      {"up from the short row", {}, 51, FocusMove::Up, 39},
      {"right over two empty places", {1, 2}, 0, FocusMove::Right, 3},
      {"left over an empty place", {22}, 23, FocusMove::Left, 21},
      {"down over two empty places", {13, 25}, 1, FocusMove::Down, 37},
      {"up over two empty places", {37, 25}, 49, FocusMove::Up, 13},
      {"right past the row's last card: the next column's nearest", {11}, 10, FocusMove::Right, 23},
      {"down an emptied column: the next row's nearest, the later of two",
       {17, 29, 41},
       5,
       FocusMove::Down,
       18},
      {"to the lone card of the short row under an emptied column",
       {0, 12, 24, 36, 1, 13, 25, 37, 49, 2, 14, 26, 38, 50, 3, 15, 27, 39, 51},
       28,
       FocusMove::Left,
       48},
      {"nothing beyond: the focus stays",
       {6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23, 30, 31, 32, 33, 34, 35, 42, 43, 44, 45, 46, 47},
       5,
       FocusMove::Right,
       5},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.what);
    GetCardTable() = CardTable{};
    GetButtonList() = ButtonList{};
    GetKeyboardFocus() = KeyboardFocus{};
    LayTable(c.removed);
    FocusPlace(c.from);
    MoveKeyboardFocus(c.move);
    EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Card);
    EXPECT_EQ(GetKeyboardFocus().place, c.to);
  }
}

TEST_F(KeyboardFocusTest, TheFirstKeyShowsTheFocusWhereItIsAndAMousePressHidesIt) {
  LayTable({});
  GetGameFlow().state = GameState::WaitPick;
  FocusPlace(7);
  GetKeyboardFocus().shown = false;
  Frame();
  EXPECT_TRUE(Strips().empty());
  const uint32_t changes = GetKeyboardFocus().changes;
  MoveKeyboardFocus(FocusMove::Right);
  EXPECT_TRUE(GetKeyboardFocus().shown);
  EXPECT_EQ(GetKeyboardFocus().place, 7);
  EXPECT_EQ(GetKeyboardFocus().changes, changes + 1);
  MoveKeyboardFocus(FocusMove::Right);
  EXPECT_EQ(GetKeyboardFocus().place, 8);
  EXPECT_EQ(GetKeyboardFocus().changes, changes + 2);
  HideKeyboardFocus();
  EXPECT_FALSE(GetKeyboardFocus().shown);
  EXPECT_EQ(GetKeyboardFocus().changes, changes + 3);
  MoveKeyboardFocus(FocusMove::Down);
  EXPECT_EQ(GetKeyboardFocus().place, 8);
}

TEST_F(KeyboardFocusTest, TabGoesFromTheTableToTheButtonAndBackToThePlaceItLeft) {
  LayTable({});
  FocusPlace(30);
  MoveKeyboardFocus(FocusMove::Next);
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
  EXPECT_EQ(GetKeyboardFocus().button, 0);
  // Arrows on the one button go nowhere.
  for (FocusMove move : {FocusMove::Left, FocusMove::Right, FocusMove::Up, FocusMove::Down}) {
    MoveKeyboardFocus(move);
    EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
  }
  MoveKeyboardFocus(FocusMove::Next);
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Card);
  EXPECT_EQ(GetKeyboardFocus().place, 30);
  MoveKeyboardFocus(FocusMove::Previous);
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
  // The place left has been emptied meanwhile: back to the nearest card.
  RemoveCard(CardAtPlace(30));
  MoveKeyboardFocus(FocusMove::Previous);
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Card);
  EXPECT_EQ(GetKeyboardFocus().place, 31);
  // With the table empty, Tab stays on the button.
  GetCardTable().cardCount = 0;
  MoveKeyboardFocus(FocusMove::Next);
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
  MoveKeyboardFocus(FocusMove::Next);
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
}

TEST_F(KeyboardFocusTest, FollowsTheScreensTheDealAndThePairsThatLeave) {
  // The title: on 始める.
  GetGameFlow().state = GameState::EnterTitle;
  Frame();
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
  EXPECT_EQ(GetButtonList().buttons[GetKeyboardFocus().button].id, ButtonId::Start);
  // The game: on やめる during the deal, on the first card when it ends.
  ClickFrame(256 + 64, 416 + 16);
  RunUntilState(GameState::Dealing, 20);
  Frame();
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
  EXPECT_EQ(GetButtonList().buttons[GetKeyboardFocus().button].id, ButtonId::Quit);
  RunUntilState(GameState::NextTurn, 200);
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Card);
  EXPECT_EQ(GetKeyboardFocus().place, 0);
  RunUntilState(GameState::WaitPick, 5);

  // A pair leaves from under the focus: onto the nearest card still lying.
  // Every pair in turn, until the table is empty and the focus is on the
  // button; the nearest is the later in reading order of two as near.
  std::set<int> lying;
  for (int place = 0; place < 52; ++place) lying.insert(place);
  while (GetCardTable().cardCount > 0) {
    const int a = CardAtPlace(GetKeyboardFocus().place);
    ASSERT_GE(a, 0);
    const int placeA = GetKeyboardFocus().place;
    const int b = PartnerOf(a);
    const TableCard cardB = GetCardTable().cards[b];
    const int placeB = (cardB.x - 28) / 53 + 12 * ((cardB.y - 41) / 78);
    ClickCard(a);
    RunUntilState(GameState::WaitPick, 40);
    GetKeyboardFocus().place = placeB;
    ClickFrame(cardB.x, cardB.y);
    lying.erase(placeA);
    lying.erase(placeB);
    RunUntilState(GetCardTable().cardCount == 2 ? GameState::ResultDelay : GameState::WaitPick, 80);
    if (lying.empty()) break;
    int expected = -1;
    long best = 0;
    for (int place : lying) {
      const long dx = (place % 12 - placeB % 12) * 53L;
      const long dy = (place / 12 - placeB / 12) * 78L;
      if (expected < 0 || dx * dx + dy * dy <= best) {
        expected = place;
        best = dx * dx + dy * dy;
      }
    }
    ASSERT_EQ(GetKeyboardFocus().kind, FocusKind::Card);
    ASSERT_EQ(GetKeyboardFocus().place, expected);
  }
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
  EXPECT_EQ(GetButtonList().buttons[GetKeyboardFocus().button].id, ButtonId::Quit);
  // The result: on 終わる; back at the title, on 始める again.
  RunUntilState(GameState::Result, 100);
  Frame();
  EXPECT_EQ(GetButtonList().buttons[GetKeyboardFocus().button].id, ButtonId::Finish);
  ClickFrame(256 + 64, 416 + 16);
  RunUntilState(GameState::Title, 20);
  Frame();
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
  EXPECT_EQ(GetButtonList().buttons[GetKeyboardFocus().button].id, ButtonId::Start);
}

TEST_F(KeyboardFocusTest, AQuitConfirmedFromTheTableTakesTheFocusToTheTitlesButton) {
  DealToFirstPick();
  FocusPlace(17);
  ClickQuitButton();
  RunUntilState(GameState::Title, 20);
  Frame();
  EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
  EXPECT_EQ(GetButtonList().buttons[GetKeyboardFocus().button].id, ButtonId::Start);
  EXPECT_TRUE(GetKeyboardFocus().shown);
}

TEST_F(KeyboardFocusTest, ListsTheCardsInReadingOrderThenTheButtonsWithTheirRectangles) {
  LayTable({0, 5});
  // Laid out of order: the list follows the places, not the table.
  GetCardTable().cards[0].x = 28 + 53 * 11;
  GetCardTable().cards[0].y = 41 + 78 * 4;
  FocusItem items[kMaxFocusItems];
  const int32_t count = ListFocusItems(items, kMaxFocusItems);
  ASSERT_EQ(count, 51);
  EXPECT_EQ(items[0].place, 2);
  EXPECT_EQ(items[0].cardIndex, 1);
  EXPECT_EQ(items[0].left, 28 + 53 * 2 - 25);
  EXPECT_EQ(items[0].top, 41 - 37);
  EXPECT_EQ(items[0].width, 50);
  EXPECT_EQ(items[0].height, 75);
  EXPECT_EQ(items[3].place, 6);
  EXPECT_EQ(items[49].place, 59);
  EXPECT_EQ(items[49].cardIndex, 0);
  EXPECT_EQ(items[50].kind, FocusKind::Button);
  EXPECT_EQ(items[50].buttonIndex, 0);
  EXPECT_EQ(items[50].left, 32);
  EXPECT_EQ(items[50].top, 416);
  EXPECT_EQ(items[50].width, 128);
  EXPECT_EQ(items[50].height, 32);
  // A short array gets what fits; the count is still all of them.
  EXPECT_EQ(ListFocusItems(items, 2), 51);
  FocusPlace(59);
  FocusItem focused;
  ASSERT_TRUE(FindFocusedItem(&focused));
  EXPECT_EQ(focused.cardIndex, 0);
}

TEST_F(KeyboardFocusTest, TheFrameLiesRoundTheFocusedItemOnTopOfEverythingOnlyWhenShown) {
  DealToFirstPick();
  Frame();
  EXPECT_TRUE(Strips().empty());
  FocusPlace(13);
  Frame();
  ASSERT_EQ(Strips().size(), 4u);
  // Card 13 spans 28 + 53 - 25 = 56 to 106 across and 119 - 37 = 82 to 157 down.
  EXPECT_EQ(StripBounds(), (std::vector<float>{55, 81, 107, 158}));
  for (const SpriteCommand& strip : Strips()) {
    EXPECT_EQ(strip.colour, kFocusColour);
    EXPECT_EQ(strip.layer, 0);
  }
  // The last sprites of the frame: over the cards and the button.
  EXPECT_EQ(Drawn().back().source.left, kWhiteTexelX);
  // On the button.
  MoveKeyboardFocus(FocusMove::Next);
  Frame();
  EXPECT_EQ(StripBounds(), (std::vector<float>{31, 415, 161, 449}));
  HideKeyboardFocus();
  Frame();
  EXPECT_TRUE(Strips().empty());
}

}  // namespace
}  // namespace gametest
