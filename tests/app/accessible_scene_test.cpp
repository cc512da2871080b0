// The scene a screen reader is told, as the fake records it: at the title,
// in play with cards face up and pairs gone, at the result; the names of
// the cards; and nothing built while nobody listens.
#include "app/accessible_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "game/button_list.h"
#include "game/card_table.h"
#include "game/game_flow.h"
#include "game/keyboard_focus.h"
#include "game/ranking_board.h"
#include "platform/fake/fake_platform.h"
#include "tests/game/game_test_fixture.h"

namespace {

using platform::AccessibleItem;
using platform::AccessibleRole;
using platform::AccessibleScene;

class AccessibleSceneTest : public gametest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    GetAccessiblePublisher() = AccessiblePublisher{};
    fake::Fake().accessibilityActive = true;
    fake::Fake().windows.emplace_back();
    window_ = reinterpret_cast<platform::WindowHandle>(&fake::Fake().windows.back());
  }

  // A frame as the loop runs it: the tick, then the scene.
  void Tick() {
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(UpdateAccessibleScene(window_, GetAppState()));
  }
  void Click(int32_t index) {
    ASSERT_TRUE(ClickCard(index));
    ASSERT_TRUE(UpdateAccessibleScene(window_, GetAppState()));
  }
  void TickUntil(GameState state, int limit = 3000) {
    for (int i = 0; i < limit && GetGameFlow().state != state; ++i) ASSERT_NO_FATAL_FAILURE(Tick());
    ASSERT_EQ(GetGameFlow().state, state);
  }
  // Title to the first pick, with the scene of every frame.
  void Deal() {
    TickUntil(GameState::Title);
    ASSERT_TRUE(ClickFrame(256 + 64, 416 + 16));
    TickUntil(GameState::WaitPick);
  }
  // Both cards of a turn picked, and the frames until the next pick.
  void Turn(int32_t a, int32_t b) {
    ASSERT_NO_FATAL_FAILURE(Click(a));
    TickUntil(GameState::WaitPick);
    ASSERT_NO_FATAL_FAILURE(Click(b));
    TickUntil(GameState::Judge);
    for (int i = 0; i < 200; ++i) {
      const GameState state = GetGameFlow().state;
      if (state == GameState::WaitPick || state == GameState::Result) break;
      ASSERT_NO_FATAL_FAILURE(Tick());
    }
  }

  const AccessibleScene& Scene() const { return fake::Fake().accessibleScene; }
  const AccessibleItem* Item(int32_t id) const {
    for (int32_t i = 0; i < Scene().count; ++i) {
      if (Scene().items[i].id == id) return &Scene().items[i];
    }
    return nullptr;
  }
  std::string Name(int32_t id) const {
    const AccessibleItem* item = Item(id);
    return item != nullptr ? item->name : "(none)";
  }
  int CountRole(AccessibleRole role) const {
    int count = 0;
    for (int32_t i = 0; i < Scene().count; ++i) count += Scene().items[i].role == role ? 1 : 0;
    return count;
  }

  platform::WindowHandle window_ = nullptr;
};

// The faces as a player names them, written out apart from the program's.
std::string FaceOf(const TableCard& card) {
  static const char* const kSuits[4] = {"ハート", "スペード", "ダイヤ", "クラブ"};
  static const char* const kRanks[14] = {
      "", "エース", "2", "3", "4", "5", "6", "7", "8", "9", "10", "ジャック", "クイーン", "キング"};
  return std::string(kSuits[card.suit]) + "の" + kRanks[card.rank];
}

std::string PlaceName(int32_t place) {
  return std::to_string(place % 12 + 1) + "列目 " + std::to_string(place / 12 + 1) + "段目";
}

TEST(CardNameTest, FaceUpByFaceAndFaceDownByPlace) {
  struct Case {
    int32_t suit;
    uint8_t rank;
    bool faceDown;
    int32_t place;
    const char* name;
  };
  const Case cases[] = {
      {0, 7, false, 0, "ハートの7"},         {1, 1, false, 5, "スペードのエース"},
      {2, 11, false, 9, "ダイヤのジャック"}, {3, 12, false, 20, "クラブのクイーン"},
      {0, 13, false, 51, "ハートのキング"},  {1, 10, false, 3, "スペードの10"},
      {2, 2, true, 0, "1列目 1段目"},        {3, 13, true, 13, "2列目 2段目"},
      {0, 1, true, 59, "12列目 5段目"},
  };
  for (const Case& c : cases) {
    TableCard card;
    card.suit = c.suit;
    card.rank = c.rank;
    card.faceDown = c.faceDown;
    char name[platform::kAccessibleNameSize];
    WriteCardName(card, c.place, name, sizeof name);
    EXPECT_STREQ(name, c.name) << "suit " << c.suit << " rank " << int{c.rank};
  }
}

TEST_F(AccessibleSceneTest, TitleShowsTheStartButtonFocusedAndTheRankingAsAList) {
  RankingBoard& board = GetRankingBoard();
  board.entries[0] = 12;
  board.entries[1] = 30;
  board.used = 2;
  board.newest = 1;
  TickUntil(GameState::Title);
  ASSERT_NO_FATAL_FAILURE(Tick());

  EXPECT_EQ(fake::Fake().accessibleWindow, window_);
  const int32_t start = kAccessibleButtonBase + static_cast<int32_t>(ButtonId::Start);
  ASSERT_NE(Item(start), nullptr);
  EXPECT_EQ(Item(start)->role, AccessibleRole::Button);
  EXPECT_EQ(Name(start), "始める");
  EXPECT_EQ(Item(start)->states, platform::kAccessibleFocusable | platform::kAccessibleFocused);
  EXPECT_EQ(Scene().focusedId, start);
  // The button's rectangle, in client pixels at the scale of 1.
  EXPECT_EQ(Item(start)->rect.left, 256);
  EXPECT_EQ(Item(start)->rect.top, 416);
  EXPECT_EQ(Item(start)->rect.right, 256 + 128);
  EXPECT_EQ(Item(start)->rect.bottom, 416 + 32);

  ASSERT_NE(Item(kAccessibleRankingId), nullptr);
  EXPECT_EQ(Item(kAccessibleRankingId)->role, AccessibleRole::List);
  const char* const rows[5] = {"1位 12 ターン", "2位 30 ターン", "3位 記録なし", "4位 記録なし",
                               "5位 記録なし"};
  for (int32_t i = 0; i < 5; ++i) {
    const AccessibleItem* row = Item(kAccessibleRankingRowBase + i);
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->role, AccessibleRole::ListItem);
    EXPECT_EQ(row->parent, kAccessibleRankingId);
    EXPECT_STREQ(row->name, rows[i]);
    EXPECT_STREQ(row->description, i == 1 ? "今回の記録" : "");
  }
  EXPECT_EQ(CountRole(AccessibleRole::Card), 0);
  EXPECT_EQ(Item(kAccessibleTurnsId), nullptr);
  EXPECT_EQ(Item(kAccessibleStatusId), nullptr);
}

TEST_F(AccessibleSceneTest, InPlayCardsAreNamedByPlaceOrFaceAndAPairLeaves) {
  TickUntil(GameState::Title);
  ASSERT_TRUE(ClickFrame(256 + 64, 416 + 16));
  TickUntil(GameState::Dealing);
  for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(Tick());
  // During the deal the quit button is there but dimmed.
  const int32_t quit = kAccessibleButtonBase + static_cast<int32_t>(ButtonId::Quit);
  ASSERT_NE(Item(quit), nullptr);
  EXPECT_EQ(Name(quit), "やめる");
  EXPECT_NE(Item(quit)->states & platform::kAccessibleDisabled, 0u);
  TickUntil(GameState::WaitPick);

  EXPECT_EQ(CountRole(AccessibleRole::Card), 52);
  EXPECT_EQ(Item(quit)->states & platform::kAccessibleDisabled, 0u);
  EXPECT_EQ(Name(kAccessibleTurnsId), "1 ターン");
  // The deal has ended: the focus is on the first card.
  EXPECT_EQ(Scene().focusedId, 0);
  for (int32_t place = 0; place < 52; ++place) {
    ASSERT_EQ(Name(place), PlaceName(place)) << place;
    EXPECT_EQ(Item(place)->role, AccessibleRole::Card);
    EXPECT_STREQ(Item(place)->description, "裏向きのカード");
  }
  EXPECT_EQ(Item(0)->states, platform::kAccessibleFocusable | platform::kAccessibleFocused);
  EXPECT_EQ(Item(1)->states, platform::kAccessibleFocusable);

  // A miss: both are named by their faces while up, by their places again after.
  const int32_t a = 0;
  const int32_t miss = MismatchFor(a);
  const CardTable& table = GetCardTable();
  ASSERT_NO_FATAL_FAILURE(Click(a));
  TickUntil(GameState::WaitPick);
  EXPECT_EQ(Name(a), FaceOf(table.cards[a]));
  EXPECT_EQ(Item(a)->states & platform::kAccessibleFaceUp, platform::kAccessibleFaceUp);
  EXPECT_EQ(std::string(Item(a)->description), PlaceName(a));
  ASSERT_NO_FATAL_FAILURE(Click(miss));
  TickUntil(GameState::Judge);
  EXPECT_EQ(Name(miss), FaceOf(table.cards[miss]));
  TickUntil(GameState::WaitPick);
  EXPECT_EQ(Name(a), PlaceName(a));
  EXPECT_EQ(Name(miss), PlaceName(miss));
  EXPECT_EQ(Item(kAccessibleStatusId), nullptr) << "a miss announces nothing";

  // A pair: both leave the scene, and it is announced by their faces.
  const int32_t b = PartnerOf(a);
  const std::string faceA = FaceOf(table.cards[a]);
  const std::string faceB = FaceOf(table.cards[b]);
  const uint32_t serial = Scene().announcementSerial;
  ASSERT_NO_FATAL_FAILURE(Turn(a, b));
  EXPECT_EQ(Item(a), nullptr);
  EXPECT_EQ(Item(b), nullptr);
  EXPECT_EQ(CountRole(AccessibleRole::Card), 50);
  const std::string said = "ペア " + faceA + " と " + faceB;
  EXPECT_EQ(std::string(Scene().announcement), said);
  EXPECT_EQ(Scene().announcementSerial, serial + 1);
  EXPECT_EQ(Name(kAccessibleStatusId), said);
  // The focus went on to a card still lying, and says so.
  ASSERT_NE(Item(Scene().focusedId), nullptr);
  EXPECT_EQ(Item(Scene().focusedId)->role, AccessibleRole::Card);
  EXPECT_NE(Item(Scene().focusedId)->states & platform::kAccessibleFocused, 0u);
}

TEST_F(AccessibleSceneTest, ResultShowsTheTurnsAndTheFinishButtonAndIsAnnounced) {
  Deal();
  int turns = 1;
  while (GetCardTable().cardCount > 0) {
    ASSERT_NO_FATAL_FAILURE(Turn(0, PartnerOf(0)));
    if (GetCardTable().cardCount > 0) ++turns;
  }
  TickUntil(GameState::Result);
  ASSERT_NO_FATAL_FAILURE(Tick());

  EXPECT_EQ(CountRole(AccessibleRole::Card), 0);
  EXPECT_EQ(Item(kAccessibleTurnsId), nullptr);
  ASSERT_NE(Item(kAccessibleResultId), nullptr);
  EXPECT_EQ(Item(kAccessibleResultId)->role, AccessibleRole::Text);
  EXPECT_EQ(Name(kAccessibleResultId), std::to_string(turns) + " ターン");
  EXPECT_STREQ(Item(kAccessibleResultId)->description, "結果");
  const int32_t finish = kAccessibleButtonBase + static_cast<int32_t>(ButtonId::Finish);
  EXPECT_EQ(Name(finish), "終わる");
  EXPECT_EQ(Scene().focusedId, finish);
  EXPECT_EQ(std::string(Scene().announcement), "ゲーム終了 " + std::to_string(turns) + " ターン");

  // Back at the title the announcement is gone with the game.
  ASSERT_TRUE(ClickFrame(256 + 64, 416 + 16));
  TickUntil(GameState::Title);
  ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(Item(kAccessibleStatusId), nullptr);
  EXPECT_EQ(Name(kAccessibleRankingRowBase), "1位 " + std::to_string(turns) + " ターン");
}

TEST_F(AccessibleSceneTest, ScenesAreHandedOverOnlyWhileSomeoneListensAndSomethingChanged) {
  fake::Fake().accessibilityActive = false;
  Deal();
  EXPECT_EQ(fake::Fake().accessibleScenes, 0);

  // A listener comes: the next frame hands over the whole scene at once.
  fake::Fake().accessibilityActive = true;
  ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(fake::Fake().accessibleScenes, 1);
  EXPECT_EQ(CountRole(AccessibleRole::Card), 52);
  // Quiet frames change nothing.
  for (int i = 0; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(fake::Fake().accessibleScenes, 1);
  // The first key shows the focus where it stands: told again, not moved.
  const uint32_t serial = Scene().focusSerial;
  MoveKeyboardFocus(FocusMove::Right);
  ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(fake::Fake().accessibleScenes, 2);
  EXPECT_EQ(Scene().focusedId, 0);
  EXPECT_EQ(Scene().focusSerial, serial + 1);
  // A mouse press hides it, which the reader is not told again.
  HideKeyboardFocus();
  ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(Scene().focusSerial, serial + 1);
  // A key that moves the focus is one new scene with the focus moved.
  ShowKeyboardFocus();
  MoveKeyboardFocus(FocusMove::Right);
  ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(fake::Fake().accessibleScenes, 4);
  EXPECT_EQ(Scene().focusedId, 1);
  EXPECT_EQ(Item(0)->states & platform::kAccessibleFocused, 0u);
  EXPECT_NE(Item(1)->states & platform::kAccessibleFocused, 0u);
  // A zoom moves every rectangle.
  GetAppState().scaleX = 2.0;
  GetAppState().scaleY = 2.0;
  ASSERT_NO_FATAL_FAILURE(Tick());
  EXPECT_EQ(fake::Fake().accessibleScenes, 5);
  EXPECT_GE(Item(1)->rect.right - Item(1)->rect.left, 99);
  EXPECT_LE(Item(1)->rect.right - Item(1)->rect.left, 101);
}

}  // namespace
