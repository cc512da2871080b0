// The whole program played by keyboard alone on the fake back end: Tab and
// Return at the title, the arrows to each card, Return and Space to turn
// them, Tab to the quit button and Space on it with the box answered, Shift
// and Tab back, the result and the ranking. And a key press acts in the very
// frame a mouse press would, through the same path, zoomed or not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/input_state.h"
#include "app/menu_commands.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "game/button_list.h"
#include "game/card_table.h"
#include "game/game_flow.h"
#include "game/keyboard_focus.h"
#include "game/ranking_board.h"
#include "game/turn_counter.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/scripted_mouse.h"
#include "tests/app/scripted_player.h"

namespace {

void Key(uint32_t virtualKey) { fake::PostKey(virtualKey); }

// The fewest arrow keys from the focused card to a place, found by trying
// them on the focus itself and putting it back.
std::vector<uint32_t> ArrowsTo(int target) {
  KeyboardFocus& focus = GetKeyboardFocus();
  const KeyboardFocus saved = focus;
  const uint32_t arrows[] = {platform::VK_LEFT, platform::VK_RIGHT, platform::VK_UP,
                             platform::VK_DOWN};
  const FocusMove moves[] = {FocusMove::Left, FocusMove::Right, FocusMove::Up, FocusMove::Down};
  std::map<int, std::vector<uint32_t>> paths{{saved.place, {}}};
  std::deque<int> queue{saved.place};
  std::vector<uint32_t> found;
  while (!queue.empty()) {
    const int place = queue.front();
    queue.pop_front();
    if (place == target) {
      found = paths[place];
      break;
    }
    for (int i = 0; i < 4; ++i) {
      focus.kind = FocusKind::Card;
      focus.place = place;
      focus.shown = true;
      MoveKeyboardFocus(moves[i]);
      if (paths.count(focus.place) == 0) {
        paths[focus.place] = paths[place];
        paths[focus.place].push_back(arrows[i]);
        queue.push_back(focus.place);
      }
    }
  }
  focus = saved;
  EXPECT_TRUE(found.size() > 0 || saved.place == target) << "no way to place " << target;
  return found;
}

// Plays by keyboard alone, one key a frame, and waits after each press
// until the game has shown what it did. The first turn misses; before the
// turn of the fourth pair it opens the quit box, which is cancelled.
class KeyPlayer : public apptest::ScriptedPlayer {
 public:
  KeyPlayer() : ScriptedPlayer(1) {}

  int turns_ = 0;
  int boxes_ = 0;
  int presses_ = 0;

 private:
  static constexpr uint32_t kShiftTab = 0x1000;

  bool BeforeMove(int) override {
    fake::Fake().keys[platform::VK_SHIFT] = 0;
    if (pending_.empty()) return false;
    const uint32_t key = pending_.front();
    pending_.pop_front();
    if (key == kShiftTab) {
      // Shift held while Tab is taken, in this frame's pump.
      fake::Fake().keys[platform::VK_SHIFT] = 0x80;
      Key(platform::VK_TAB);
    } else {
      Key(key);
    }
    return true;
  }

  void Press(ButtonId id) override {
    switch (id) {
      case ButtonId::Start:
        pending_ = {platform::VK_TAB, platform::VK_RETURN};
        mouse_.AwaitReaction();
        break;
      case ButtonId::Finish:
        pending_ = {platform::VK_SPACE};
        mouse_.AwaitReaction();
        break;
      case ButtonId::Quit:
        // To the button, press it, and back to the cards.
        pending_ = {platform::VK_TAB, platform::VK_SPACE, kShiftTab};
        break;
    }
  }

  void OnResult(int) override {
    turns_ = GetTurnCounter().count;
    // The focus came onto 終わる by itself.
    EXPECT_EQ(GetKeyboardFocus().kind, FocusKind::Button);
    EXPECT_EQ(GetButtonList().buttons[GetKeyboardFocus().button].id, ButtonId::Finish);
  }

  bool BetweenTurns() override {
    if (pairs != 3 || boxes_ != 0) return false;
    ++boxes_;
    Press(ButtonId::Quit);
    return true;
  }

  void PickCard(int index) override {
    ASSERT_EQ(GetKeyboardFocus().kind, FocusKind::Card);
    const std::vector<uint32_t> arrows = ArrowsTo(apptest::GridCellOf(GetCardTable().cards[index]));
    pending_.assign(arrows.begin(), arrows.end());
    // Return and Space by turns.
    pending_.push_back(++presses_ % 2 == 0 ? platform::VK_SPACE : platform::VK_RETURN);
    mouse_.AwaitReaction();
  }

  std::deque<uint32_t> pending_;
};

class KeyboardPlayTest : public apptest::AppFixture {
 protected:
  bool UsesBuiltInResources() const override { return true; }
};

TEST_F(KeyboardPlayTest, AWholeGameByKeyboardAloneToTheResultAndTheRanking) {
  std::srand(7);
  fake::Fake().boxAnswers = {platform::IDCANCEL};
  auto player = std::make_shared<KeyPlayer>();
  OnEachFrame([player](int frame) { player->Step(frame); });
  EXPECT_TRUE(RunApplication(GetAppState(), BuildWindowConfig(platform::Rect{0, 0, 640, 480})));
  EXPECT_EQ(player->gamesFinished, 1);
  EXPECT_EQ(player->boxes_, 1);
  ASSERT_EQ(fake::Fake().boxes.size(), 1u);
  EXPECT_EQ(fake::Fake().boxes[0].caption, "中断");
  // 26 pairs and the one miss.
  EXPECT_EQ(player->turns_, 27);
  EXPECT_EQ(GetRankingBoard().entries[0], 27);
  EXPECT_EQ(GetRankingBoard().used, 1);
  EXPECT_EQ(ReadFile("data/flipwell.sav"), apptest::RecordImage({27, 0, 0, 0, 0}));
  // Back at the title after 終わる, with the focus on 始める and still shown.
  EXPECT_EQ(GetGameFlow().state, GameState::Title);
  EXPECT_EQ(GetButtonList().buttons[GetKeyboardFocus().button].id, ButtonId::Start);
  EXPECT_TRUE(GetKeyboardFocus().shown);
}

// What a run does with one press on a card: the frame that first shows the
// card narrowing, the sound frames and the card, by mouse or by key.
struct PressOutcome {
  int pressFrame = 0;    // the frame at whose end the press was sent
  int flipFrame = -1;    // the first frame that drew the card narrower
  int pickedCard = -1;   // the card that turned
  int soundsAtFlip = 0;  // sounds started by the end of that frame
};

class KeyPressFrameTest : public apptest::AppFixture {
 protected:
  bool UsesBuiltInResources() const override { return true; }

  // Plays to the first pick, zoomed or not, and presses card 14 there: with
  // the mouse at its centre, or with the arrows moved there beforehand and
  // Return in the frame the click would come.
  PressOutcome PressCard(bool byKey, bool zoom) {
    RestartProgram();
    // No settings of the last run: the zoom starts off.
    std::filesystem::remove_all(std::filesystem::path(workDir_) / "data");
    std::srand(11);
    auto outcome = std::make_shared<PressOutcome>();
    auto stage = std::make_shared<int>(0);
    OnEachFrame([outcome, stage, byKey, zoom](int frame) {
      const GameFlow& flow = GetGameFlow();
      const AppState& app = GetAppState();
      const LogicalPoint start =
          ClientPressPoint({apptest::kStartMiddle.x, apptest::kStartMiddle.y}, app);
      switch (*stage) {
        case 0:
          if (zoom) {
            platform::PostPlatformMessage(GetWindowHost().window, platform::WM_COMMAND,
                                          kCommandZoom, 0);
          }
          ++*stage;
          break;
        case 1:
          if (flow.state != GameState::Title) break;
          fake::PostMouse(platform::WM_LBUTTONDOWN, start.x, start.y);
          fake::PostMouse(platform::WM_LBUTTONUP, start.x, start.y);
          ++*stage;
          break;
        case 2:
          if (flow.state != GameState::WaitPick) break;
          if (byKey) {
            // Down, then right: from place 0 to place 14.
            Key(platform::VK_DOWN);
            Key(platform::VK_DOWN);
            Key(platform::VK_RIGHT);
            Key(platform::VK_RIGHT);
          }
          *stage = 3;
          break;
        case 3:
          // The press, some frames into the wait.
          if (frame % 10 != 0) break;
          outcome->pressFrame = frame;
          if (byKey) {
            Key(platform::VK_RETURN);
          } else {
            const TableCard& card = GetCardTable().cards[14];
            const LogicalPoint client = ClientPressPoint({card.x, card.y}, app);
            fake::PostMouse(platform::WM_LBUTTONDOWN, client.x, client.y);
            fake::PostMouse(platform::WM_LBUTTONUP, client.x, client.y);
          }
          *stage = 4;
          break;
        case 4:
          for (int i = 0; i < GetCardTable().cardCount; ++i) {
            if (GetCardTable().cards[i].widthScale < 1.0f) {
              outcome->flipFrame = frame;
              outcome->pickedCard = i;
              *stage = 5;
            }
          }
          break;
        case 5:
          fake::PostKey(platform::VK_ESCAPE);
          *stage = 6;
          break;
      }
    });
    EXPECT_TRUE(RunApplication(GetAppState(), BuildWindowConfig(platform::Rect{0, 0, 640, 480})));
    EXPECT_EQ(GetAppState().zoomed, zoom);
    return *outcome;
  }
};

TEST_F(KeyPressFrameTest, ReturnActsInTheFrameAClickWouldOnTheSameCardZoomedOrNot) {
  for (bool zoom : {false, true}) {
    SCOPED_TRACE(zoom ? "zoomed" : "not zoomed");
    const PressOutcome mouse = PressCard(false, zoom);
    const PressOutcome key = PressCard(true, zoom);
    ASSERT_EQ(mouse.pickedCard, 14);
    EXPECT_EQ(key.pickedCard, 14);
    EXPECT_EQ(key.pressFrame, mouse.pressFrame);
    EXPECT_EQ(key.flipFrame, mouse.flipFrame);
    EXPECT_GT(mouse.flipFrame, mouse.pressFrame);
  }
}

TEST_F(KeyPressFrameTest, AKeyHeldDownPressesOnceAtTheCentreAndLeavesTheButtonsLevel) {
  ASSERT_TRUE(StartUp());
  AddButton(ButtonId::Start, kStartButtonX, 0);
  MouseButtonState& left = GetMouseState().left;
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "mouse button held" : "mouse button up");
    left = MouseButtonState{};
    left.down = held;
    EXPECT_EQ(Send(platform::WM_KEYDOWN, platform::VK_RETURN, 0), 0);
    EXPECT_TRUE(left.pressTaken);
    EXPECT_EQ(left.x, apptest::kStartMiddle.x);
    EXPECT_EQ(left.y, apptest::kStartMiddle.y);
    EXPECT_EQ(left.down, held);
    // Its auto-repeat: no second press.
    left.pressTaken = false;
    Send(platform::WM_KEYDOWN, platform::VK_SPACE, platform::kKeyWasDown);
    EXPECT_FALSE(left.pressTaken);
  }
  EXPECT_TRUE(GetKeyboardFocus().shown);
  // A mouse press through the pump hides the frame again.
  fake::PostMouse(platform::WM_LBUTTONDOWN, 5, 5);
  PumpMessage(GetAppState());
  EXPECT_FALSE(GetKeyboardFocus().shown);
}

}  // namespace
