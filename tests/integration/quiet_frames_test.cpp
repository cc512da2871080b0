// Sleeping through quiet frames changes nothing anyone can see, hear or
// find on disk. A scripted session (the title, the deal, picks with a miss
// and pairs, a quit box cancelled and one confirmed, a menu command, the zoom,
// a whole game, the result and the title with its blinking entry) is played
// once frame by frame to learn when each input is sent. The same inputs,
// arriving at those times and at various points within their slots, are then
// replayed with every frame run and with quiet frames skipped: the screen
// shows the same picture at every moment, the same sounds start at the same
// moments, the same boxes come up, and the same files are left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/menu_commands.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "game/card_table.h"
#include "game/game_flow.h"
#include "game/ranking_board.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/scripted_mouse.h"

namespace {

constexpr unsigned kSeed = 20240611;

// A player who thinks before each move: at the title, over each pick, at the
// result and at the next title, for different numbers of frames.
class SessionPlayer {
 public:
  void Step(int frame) {
    if (mouse_.ReleaseIfDue()) return;
    if (mouse_.AwaitingReaction()) return;
    const GameFlow& flow = GetGameFlow();
    if (flow.state != lastState_) {
      lastState_ = flow.state;
      thinkUntil_ = frame + ThinkFrames(flow.state);
    }
    // Now and then the pointer moves while the player thinks.
    if (frame % 97 == 0) fake::PostMouse(platform::WM_MOUSEMOVE, 300 + frame % 50, 200);
    if (frame < thinkUntil_) return;
    switch (flow.state) {
      case GameState::Title:
        if (gamesFinished_ > 0) {
          if (!escapeSent_) fake::PostKey(platform::VK_ESCAPE);
          escapeSent_ = true;
        } else {
          ClickLogical(256 + 40, 416 + 10);  // the start button
        }
        break;
      case GameState::WaitPick:
        Pick();
        break;
      case GameState::Result:
        ++gamesFinished_;
        ClickLogical(256 + 40, 416 + 10);  // the finish button
        break;
      default:
        break;
    }
  }

  int gamesFinished_ = 0;
  int quitBoxes_ = 0;

 private:
  int ThinkFrames(GameState state) {
    ++moves_;
    switch (state) {
      case GameState::Title:
        return gamesFinished_ > 0 ? 230 : 150;
      case GameState::Result:
        return 120;
      case GameState::WaitPick:
        return 2 + (moves_ * 13) % 41;
      default:
        return 0;
    }
  }

  void Pick() {
    const CardTable& table = GetCardTable();
    if (table.flipCount > 0) return;
    // Between turns of the first game: the quit box cancelled, a volume
    // step, the zoom on and off again, the pointer leaving, and the quit box
    // confirmed, which leads back to the title and a second, whole game.
    if (CountFaceUp() == 0 && !extraDone_) {
      extraDone_ = true;
      if (pairs_ == 3 || pairs_ == 14) {
        ++quitBoxes_;
        ClickLogical(32 + 60, 416 + 10);
        mouse_.StopAwaiting();
        return;
      }
      if (pairs_ == 5) {
        platform::PostPlatformMessage(GetWindowHost().window, platform::WM_COMMAND,
                                      static_cast<uintptr_t>(SeVolumeSteps[4].commandId), 0);
        return;
      }
      if (pairs_ == 8 || pairs_ == 12) {
        platform::PostPlatformMessage(GetWindowHost().window, platform::WM_COMMAND, kCommandZoom,
                                      0);
        return;
      }
      if (pairs_ == 10) {
        fake::PostMouse(platform::WM_MOUSELEAVE, 0, 0);
        return;
      }
    }
    int target = -1;
    const int faceUp = CountFaceUp();
    if (faceUp == 0) {
      target = apptest::FirstFaceDown(-1);
    } else if (faceUp == 1) {
      const TableCard& up = table.cards[FindFaceUp(0)];
      // The first turn of each game misses, every later one is a pair.
      if (!missedThisGame_) {
        target = apptest::FirstFaceDownNotOf(up.rank);
        missedThisGame_ = true;
      } else {
        target = apptest::FirstFaceDown(up.rank);
        ++pairs_;
        extraDone_ = false;
      }
    }
    if (target < 0) return;
    const TableCard& card = table.cards[target];
    ClickLogical(card.x, card.y);
  }

  void ClickLogical(int x, int y) {
    const AppState& app = GetAppState();
    if (GetGameFlow().state == GameState::Title) missedThisGame_ = false;
    mouse_.Click(static_cast<int>((x + 0.5) * app.scaleX),
                 static_cast<int>((y + 0.5) * app.scaleY));
  }

  apptest::ScriptedMouse mouse_;
  GameState lastState_ = GameState::EnterTitle;
  int thinkUntil_ = 0;
  int moves_ = 0;
  int pairs_ = 0;
  bool missedThisGame_ = false;
  bool extraDone_ = false;
  bool escapeSent_ = false;
};

// Everything of a run that can be seen, heard or found on disk.
struct Observed {
  std::vector<std::pair<uint32_t, uint64_t>> presents;      // time, what the frame drew
  std::vector<std::tuple<uint32_t, int32_t, bool>> sounds;  // time, buffer size, looping
  std::vector<std::pair<uint32_t, std::string>> boxes;      // time, caption
  std::string recordFile;
  std::string settingsFile;
  uint32_t endTime = 0;
  int mouseLeaveRequests = 0;
  bool zoomed = false;
};

// One value for a frame's draws: textures by their creation order, source
// rectangles, colours and transforms.
uint64_t FrameHash() {
  const fake::FakeState& state = fake::Fake();
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](uint64_t value) {
    hash ^= value;
    hash *= 1099511628211ull;
  };
  mix(state.lastClear);
  for (const fake::DrawRecord& draw : state.draws) {
    uint64_t texture = 99;
    for (size_t i = 0; i < state.textures.size(); ++i) {
      if (fake::TextureOf(draw.texture) == &state.textures[i]) texture = i;
    }
    mix(texture);
    mix(static_cast<uint32_t>(draw.source.left));
    mix(static_cast<uint32_t>(draw.source.top));
    mix(static_cast<uint32_t>(draw.source.right));
    mix(static_cast<uint32_t>(draw.source.bottom));
    mix(draw.colour);
    for (const auto& row : draw.transform.m) {
      for (float value : row) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        mix(bits);
      }
    }
  }
  return hash;
}

class QuietFramesTest : public apptest::AppFixture {
 protected:
  bool UsesBuiltInResources() const override { return true; }

  // A fresh process in a working folder without data files.
  void Fresh() {
    RestartProgram();
    std::filesystem::remove_all(std::filesystem::path(workDir_) / "data");
    fake::Fake().boxAnswers = {platform::IDCANCEL, platform::IDOK};
  }

  Observed Run(bool skipQuietFrames) {
    auto observed = std::make_shared<Observed>();
    fake::Fake().onPresent = [observed] {
      observed->presents.emplace_back(fake::Fake().now, FrameHash());
    };
    fake::Fake().onMessageBox = [observed](const fake::MessageBoxRecord& box) {
      observed->boxes.emplace_back(fake::Fake().now, box.caption);
    };
    GetAppState().skipQuietFrames = skipQuietFrames;
    std::srand(kSeed);
    EXPECT_TRUE(RunApplication(GetAppState(), BuildWindowConfig(platform::Rect{0, 0, 640, 480})));
    for (const fake::PlayRecord& play : fake::FakeAudioState().plays) {
      observed->sounds.emplace_back(play.time, play.bufferBytes, play.looping);
    }
    observed->recordFile = ReadFile("data/flipwell.sav");
    observed->settingsFile = ReadFile("data/flipwell.ini");
    observed->endTime = fake::Fake().now;
    observed->mouseLeaveRequests = fake::Fake().mouseLeaveRequests;
    observed->zoomed = GetAppState().zoomed;
    return *observed;
  }
};

TEST_F(QuietFramesTest, SessionLooksSoundsAndSavesTheSameWithAndWithoutTheSleep) {
  // The session played frame by frame; the inputs it sent, with the time of
  // the frame end at which each was sent.
  Fresh();
  auto player = std::make_shared<SessionPlayer>();
  auto script = std::make_shared<std::vector<std::pair<uint32_t, platform::Message>>>();
  OnEachFrame([player, script](int frame) {
    std::deque<platform::Message>& queue = fake::Fake().queue;
    const size_t before = queue.size();
    player->Step(frame);
    for (size_t i = before; i < queue.size(); ++i) script->emplace_back(fake::Fake().now, queue[i]);
  });
  const Observed recorded = Run(false);
  ASSERT_EQ(player->gamesFinished_, 1);
  ASSERT_EQ(player->quitBoxes_, 2);
  ASSERT_GT(script->size(), 100u);

  // The same inputs scheduled at various points of the slots they were sent
  // in: each is still taken by the pump of the same frame.
  auto schedule = [&script] {
    uint32_t lastTime = 0;
    int step = 0;
    for (const auto& [time, message] : *script) {
      if (time != lastTime) ++step;
      lastTime = time;
      fake::ScheduleMessage(time + static_cast<uint32_t>(step * 7 % 16), message.message,
                            message.wParam, message.lParam);
    }
  };
  Fresh();
  schedule();
  const Observed everyFrame = Run(false);
  Fresh();
  schedule();
  const Observed skipping = Run(true);

  // Replayed with every frame, the session is the one recorded.
  EXPECT_EQ(everyFrame.presents, recorded.presents);
  EXPECT_EQ(everyFrame.sounds, recorded.sounds);
  ASSERT_EQ(everyFrame.boxes.size(), 2u);
  EXPECT_EQ(everyFrame.boxes[0].second, "中断");
  EXPECT_NE(everyFrame.recordFile, "");
  EXPECT_NE(everyFrame.settingsFile, "");

  // Skipping ran far fewer frames, and each one it ran is a frame of the
  // full run, at the same moment, drawing the same.
  EXPECT_LT(skipping.presents.size() * 3, everyFrame.presents.size());
  size_t a = 0;
  for (const auto& [time, hash] : skipping.presents) {
    while (a < everyFrame.presents.size() && everyFrame.presents[a].first < time) ++a;
    ASSERT_LT(a, everyFrame.presents.size());
    ASSERT_EQ(everyFrame.presents[a].first, time);
    ASSERT_EQ(everyFrame.presents[a].second, hash) << "frame at " << time;
  }
  // And at every frame of the full run the screen shows the same picture:
  // what the last frame presented by then drew.
  size_t b = 0;
  for (const auto& [time, hash] : everyFrame.presents) {
    while (b + 1 < skipping.presents.size() && skipping.presents[b + 1].first <= time) ++b;
    ASSERT_LE(skipping.presents[b].first, time);
    ASSERT_EQ(skipping.presents[b].second, hash) << "screen at " << time;
  }
  EXPECT_EQ(skipping.sounds, everyFrame.sounds);
  EXPECT_EQ(skipping.boxes, everyFrame.boxes);
  EXPECT_EQ(skipping.recordFile, everyFrame.recordFile);
  EXPECT_EQ(skipping.settingsFile, everyFrame.settingsFile);
  EXPECT_EQ(skipping.endTime, everyFrame.endTime);
  EXPECT_EQ(skipping.mouseLeaveRequests, everyFrame.mouseLeaveRequests);
  EXPECT_EQ(skipping.zoomed, everyFrame.zoomed);
}

}  // namespace
