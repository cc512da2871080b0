// A drop-down of the menu bar held open stops the game, as a modal box does:
// its tracking blocks inside the pump's dispatch. A short session (the start
// button, the deal, two picks and the pause that compares them, Escape) is
// played with no menu, with a menu held open during the deal and one held
// during the pause and a volume chosen from it, and with both menus while
// quiet frames are slept through. The frames are those of the session
// without menus, in the same order; none is presented while a menu is open,
// and after each menu the game goes on from the frame where it stood.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/menu_commands.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "game/card_table.h"
#include "game/game_flow.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "sound/sound_table.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/scripted_mouse.h"

namespace {

constexpr unsigned kSeed = 77;
constexpr uint32_t kDealHold = 2000;   // the menu held during the deal, no choice
constexpr uint32_t kJudgeHold = 1500;  // the menu held during the pause, SE 50 chosen

struct Hold {
  uint32_t from = 0;
  uint32_t until = 0;
};

struct Observed {
  apptest::PresentLog presents;
  std::vector<std::pair<uint32_t, int32_t>> sounds;  // time, buffer size
  std::vector<Hold> holds;
  uint32_t judgeStart = 0;  // the first frame of the pause
  uint32_t endTime = 0;
  int menuTracks = 0;
  int32_t effectVolume = 0;
  std::string seOnDisk;
};

// The player, acting on the first frame of each state the session reaches,
// so that the inputs come at the same moments whether every frame runs or
// quiet ones are slept through. Times are scheduled in increasing order.
class Player {
 public:
  Player(Observed* observed, bool holdMenus) : observed_(observed), holdMenus_(holdMenus) {}

  void OnFrame() {
    const uint32_t now = fake::Fake().now;
    const GameState state = GetGameFlow().state;
    if (state == last_) return;
    last_ = state;
    switch (state) {
      case GameState::Title:
        Click(now + 40, apptest::kStartClick.x, apptest::kStartClick.y);
        break;
      case GameState::Dealing:
        // Ten frames into the deal, 5 ms into a slot.
        if (holdMenus_) HoldMenu(SlotsAfter(now, 10) + 5, kDealHold, 0);
        break;
      case GameState::WaitPick: {
        // The first two times a card each, then Escape.
        const CardTable& table = GetCardTable();
        ++picks_;
        if (picks_ <= 2) {
          Click(now + 50, table.cards[picks_ - 1].x, table.cards[picks_ - 1].y);
        } else if (picks_ == 3) {
          fake::ScheduleMessage(now + 300, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
        }
        break;
      }
      case GameState::Judge:
        // The pause with both cards up; with one the state lasts a frame.
        if (CountFaceUp() != 2) break;
        observed_->judgeStart = now;
        // Five frames into the pause, 3 ms into a slot.
        if (holdMenus_) {
          HoldMenu(SlotsAfter(now, 5) + 3, kJudgeHold, SeVolumeSteps[5].commandId);
        }
        break;
      default:
        break;
    }
  }

 private:
  // The start of the frame slot that many slots after the one at now.
  static uint32_t SlotsAfter(uint32_t now, uint32_t slots) {
    return now + slots * FrameSlotMilliseconds(GetAppState());
  }

  static void Click(uint32_t time, int x, int y) {
    fake::ScheduleMessage(time, platform::WM_LBUTTONDOWN, 0, platform::MakePointParam(x, y));
    fake::ScheduleMessage(time + 50, platform::WM_LBUTTONUP, 0, platform::MakePointParam(x, y));
  }

  void HoldMenu(uint32_t time, uint32_t milliseconds, int32_t command) {
    fake::HoldMenuOpen(time, milliseconds, command);
    observed_->holds.push_back({time, time + milliseconds});
  }

  Observed* observed_;
  bool holdMenus_;
  GameState last_ = GameState::EnterTitle;
  int picks_ = 0;
};

class MenuHoldTest : public apptest::AppFixture {
 protected:
  bool UsesBuiltInResources() const override { return true; }

  Observed Run(bool holdMenus, bool skipQuietFrames) {
    RestartProgram();
    auto observed = std::make_shared<Observed>();
    auto player = std::make_shared<Player>(observed.get(), holdMenus);
    fake::Fake().onPresent = [observed, player] {
      observed->presents.emplace_back(fake::Fake().now, apptest::ShownFrameHash());
      player->OnFrame();
    };
    GetAppState().skipQuietFrames = skipQuietFrames;
    std::srand(kSeed);
    EXPECT_TRUE(RunApplication(GetAppState(), BuildWindowConfig(platform::Rect{0, 0, 640, 480})));
    for (const fake::PlayRecord& play : fake::FakeAudioState().plays) {
      observed->sounds.emplace_back(play.time, play.bufferBytes);
    }
    observed->endTime = fake::Fake().now;
    observed->menuTracks = fake::Fake().menuTracks;
    observed->effectVolume = GetSoundTable().effectVolume;
    observed->seOnDisk = SettingOnDisk("SE");
    fake::Fake().onPresent = nullptr;
    return *observed;
  }
};

TEST_F(MenuHoldTest, NoFrameRunsWhileAMenuIsHeldOpenAndTheGameGoesOnWhereItStood) {
  const Observed plain = Run(false, false);
  const Observed held = Run(true, false);
  ASSERT_EQ(held.holds.size(), 2u);
  EXPECT_EQ(held.menuTracks, 2);

  // The same frames in the same order: no frame was lost to the menus and
  // none was run to catch up with them.
  ASSERT_EQ(held.presents.size(), plain.presents.size());
  for (size_t i = 0; i < held.presents.size(); ++i) {
    ASSERT_EQ(held.presents[i].second, plain.presents[i].second) << "frame " << i;
  }
  // None while a menu was open; each frame is later than without the menus
  // by the time the menus before it were held, less at most the rest of the
  // slot each opened in.
  for (size_t i = 0; i < held.presents.size(); ++i) {
    const uint32_t time = held.presents[i].first;
    uint32_t heldBefore = 0;
    int menusBefore = 0;
    for (const Hold& hold : held.holds) {
      EXPECT_FALSE(time >= hold.from && time < hold.until) << "frame " << i << " at " << time;
      if (time >= hold.until) {
        heldBefore += hold.until - hold.from;
        ++menusBefore;
      }
    }
    const uint32_t late = time - plain.presents[i].first;
    EXPECT_LE(late, heldBefore) << "frame " << i;
    EXPECT_GE(late + FrameSlotMilliseconds(GetAppState()) * menusBefore, heldBefore)
        << "frame " << i;
  }
  // The first frame after each menu starts as it closes (the pump yields once
  // after the menu, which the fake clock counts as a millisecond).
  for (const Hold& hold : held.holds) {
    uint32_t next = 0;
    for (const auto& present : held.presents) {
      if (present.first >= hold.until) {
        next = present.first;
        break;
      }
    }
    EXPECT_LE(next - hold.until, 1u) << "the menu closed at " << hold.until;
  }
  // The same sounds, the same way later.
  ASSERT_EQ(held.sounds.size(), plain.sounds.size());
  for (size_t i = 0; i < held.sounds.size(); ++i) {
    EXPECT_EQ(held.sounds[i].second, plain.sounds[i].second);
  }
  // The command chosen in the second menu was taken once it closed.
  EXPECT_NE(plain.seOnDisk, "50");
  EXPECT_EQ(held.effectVolume, 50);
  EXPECT_EQ(held.seOnDisk, "50");
}

TEST_F(MenuHoldTest, SleepingThroughQuietFramesKeepsTheHeldMenusAsEveryFrameDoes) {
  const Observed everyFrame = Run(true, false);
  const Observed skipping = Run(true, true);
  ASSERT_EQ(skipping.holds.size(), 2u);
  EXPECT_EQ(skipping.menuTracks, 2);
  // The pause's menu opened while the loop slept: no frame ran between the
  // pause's first one and the menu.
  for (const auto& present : skipping.presents) {
    EXPECT_FALSE(present.first > skipping.judgeStart && present.first < skipping.holds[1].from)
        << "frame at " << present.first;
  }
  EXPECT_LT(skipping.presents.size(), everyFrame.presents.size());
  ASSERT_NO_FATAL_FAILURE(
      apptest::ExpectSameScreenThroughout(skipping.presents, everyFrame.presents));
  EXPECT_EQ(skipping.sounds, everyFrame.sounds);
  EXPECT_EQ(skipping.endTime, everyFrame.endTime);
  EXPECT_EQ(skipping.seOnDisk, "50");
}

}  // namespace
