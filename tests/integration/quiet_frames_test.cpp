// Sleeping through quiet frames changes nothing anyone can see, hear or
// find on disk. A scripted session (the title, the deal, picks with a miss
// and pairs, clicks and taps, a quit box cancelled and one confirmed, menu
// commands alone and in the slot of a press, the zoom, a whole game, the
// result and the title with its blinking entry, and now and then a scene that
// cannot begin) is played once frame by frame to learn when each input is
// sent. The same inputs, arriving at those times and at various points within
// their slots, are then replayed with every frame run and with quiet frames
// skipped: the screen shows the same picture at every moment, the same sounds
// start at the same moments and volumes, the same boxes come up, and the same
// files are left behind. The replays are run again with the millisecond clock
// wrapping in the middle of a sleep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "tests/app/scripted_player.h"

namespace {

constexpr unsigned kSeed = 20240611;

// A player who thinks before each move: at the title, over each pick, at the
// result and at the next title, for different numbers of frames. The first
// turn of each game misses, every later one takes a pair.
class SessionPlayer : public apptest::ScriptedPlayer {
 public:
  int quitBoxes_ = 0;

 private:
  // Sounds run on in this session, as they would with a real device.
  bool BeforeMove(int) override { return false; }

  bool Thinks(int frame) override {
    const GameState state = GetGameFlow().state;
    if (state != lastState_) {
      lastState_ = state;
      thinkUntil_ = frame + ThinkFrames(state);
    }
    // Now and then the pointer moves while the player thinks.
    if (frame % 97 == 0) fake::PostMouse(platform::WM_MOUSEMOVE, 300 + frame % 50, 200);
    return frame < thinkUntil_;
  }

  int ThinkFrames(GameState state) {
    ++moves_;
    switch (state) {
      case GameState::Title:
        return gamesFinished > 0 ? 230 : 150;
      case GameState::Result:
        return 120;
      case GameState::WaitPick:
        return 2 + (moves_ * 13) % 41;
      default:
        return 0;
    }
  }

  bool MissesNext() const override { return misses < gamesStarted; }

  // Between turns of the first game: the quit box cancelled, a volume step,
  // the zoom on and off again, the pointer leaving, and the quit box
  // confirmed, which leads back to the title and a second, whole game. Each
  // comes once, after its number of pairs.
  bool BetweenTurns() override {
    if (extrasDoneAt_ == pairs) return false;
    extrasDoneAt_ = pairs;
    if (pairs == 3 || pairs == 14) {
      ++quitBoxes_;
      Press(ButtonId::Quit);
      return true;
    }
    if (pairs == 5) {
      PostCommand(SeVolumeSteps[4].commandId);
      return true;
    }
    if (pairs == 8 || pairs == 12) {
      PostCommand(kCommandZoom);
      return true;
    }
    if (pairs == 10) {
      fake::PostMouse(platform::WM_MOUSELEAVE, 0, 0);
      return true;
    }
    return false;
  }

  void PickCard(int index) override {
    const int faceUp = CountFaceUp();
    // Twice a menu command comes in the slot of a press: once after it, once
    // before it.
    if (pairs == 6 && faceUp == 0) {
      Click(PlaceOf(index));
      PostCommand(SeVolumeSteps[7].commandId);
      return;
    }
    if (pairs == 16 && faceUp == 1) {
      PostCommand(SeVolumeSteps[2].commandId);
      Click(PlaceOf(index));
      return;
    }
    // Every third pick is a tap: its press and release in one slot.
    ++picks_;
    Click(PlaceOf(index), picks_ % 3 == 0);
  }

  static void PostCommand(int32_t commandId) {
    platform::PostPlatformMessage(GetWindowHost().window, platform::WM_COMMAND,
                                  static_cast<uintptr_t>(commandId), 0);
  }

  GameState lastState_ = GameState::EnterTitle;
  int thinkUntil_ = 0;
  int moves_ = 0;
  int picks_ = 0;
  int extrasDoneAt_ = -1;  // the number of pairs the last extra came after
};

// Everything of a run that can be seen, heard or found on disk. Times count
// from the run's start, so that runs begun at other clock readings compare.
struct Observed {
  apptest::PresentLog presents;
  // time, buffer size, looping, volume
  std::vector<std::tuple<uint32_t, int32_t, bool, int32_t>> sounds;
  std::vector<std::pair<uint32_t, std::string>> boxes;  // time, caption
  std::string recordFile;
  std::string settingsFile;
  uint32_t endTime = 0;
  int mouseLeaveRequests = 0;
  bool zoomed = false;
  // Not compared: the game's state at each present, to find the sleeps by.
  std::vector<GameState> presentStates;
  int failedScenes = 0;
};

// Each input of the session with the moment it arrives, from the run's start.
using Timetable = std::vector<std::pair<uint32_t, platform::Message>>;

class QuietFramesTest : public apptest::AppFixture {
 protected:
  bool UsesBuiltInResources() const override { return true; }

  // A fresh process in a working folder without data files, its clock
  // reading start.
  void Fresh(uint32_t start = 0) {
    RestartProgram();
    std::filesystem::remove_all(std::filesystem::path(workDir_) / "data");
    fake::Fake().boxAnswers = {platform::IDCANCEL, platform::IDOK};
    fake::Fake().now = start;
  }

  static void Schedule(const Timetable& timetable, uint32_t start) {
    for (const auto& [time, message] : timetable) {
      fake::ScheduleMessage(start + time, message.message, message.wParam, message.lParam);
    }
  }

  // The session played frame by frame in a fresh process, with each input
  // the player sent and the time of the frame end at which it was sent.
  Observed RecordSession(std::shared_ptr<SessionPlayer> player, std::shared_ptr<Timetable> script) {
    Fresh();
    OnEachFrame([player, script](int frame) {
      std::deque<platform::Message>& queue = fake::Fake().queue;
      const size_t before = queue.size();
      player->Step(frame);
      for (size_t i = before; i < queue.size(); ++i) {
        script->emplace_back(fake::Fake().now, queue[i]);
      }
    });
    return Run(false);
  }

  // The timetable's inputs replayed in fresh processes whose clocks read
  // start: once with every frame run, then sleeping through quiet frames.
  std::pair<Observed, Observed> Replay(const Timetable& timetable, uint32_t start = 0) {
    Fresh(start);
    Schedule(timetable, start);
    Observed everyFrame = Run(false);
    Fresh(start);
    Schedule(timetable, start);
    return {std::move(everyFrame), Run(true)};
  }

  Observed Run(bool skipQuietFrames) {
    const uint32_t start = fake::Fake().now;
    auto observed = std::make_shared<Observed>();
    fake::Fake().onPresent = [observed, start] {
      observed->presents.emplace_back(fake::Fake().now - start, apptest::ShownFrameHash());
      observed->presentStates.push_back(GetGameFlow().state);
    };
    fake::Fake().onMessageBox = [observed, start](const fake::MessageBoxRecord& box) {
      observed->boxes.emplace_back(fake::Fake().now - start, box.caption);
    };
    // Now and then a frame that leaves the game quiet cannot begin its
    // scene: the third and the eighth frame that comes to wait for a pick,
    // and the third that begins judging a turn.
    struct Entries {
      GameState last = GameState::EnterTitle;
      int waitPick = 0;
      int judge = 0;
    };
    auto entries = std::make_shared<Entries>();
    fake::Fake().onBeginScene = [entries, observed] {
      const GameState state = GetGameFlow().state;
      bool fail = false;
      if (state != entries->last) {
        if (state == GameState::WaitPick) {
          ++entries->waitPick;
          fail = entries->waitPick == 3 || entries->waitPick == 8;
        }
        if (state == GameState::Judge) fail = ++entries->judge == 3;
      }
      entries->last = state;
      fake::Fake().failBeginScene = fail;
      observed->failedScenes += fail ? 1 : 0;
    };
    GetAppState().skipQuietFrames = skipQuietFrames;
    std::srand(kSeed);
    EXPECT_TRUE(RunApplication(GetAppState(), BuildWindowConfig(platform::Rect{0, 0, 640, 480})));
    for (const fake::PlayRecord& play : fake::FakeAudioState().plays) {
      observed->sounds.emplace_back(play.time - start, play.bufferBytes, play.looping, play.volume);
    }
    observed->recordFile = ReadFile("data/flipwell.sav");
    observed->settingsFile = ReadFile("data/flipwell.ini");
    observed->endTime = fake::Fake().now - start;
    observed->mouseLeaveRequests = fake::Fake().mouseLeaveRequests;
    observed->zoomed = GetAppState().zoomed;
    return *observed;
  }
};

// The run that skipped quiet frames against the one that ran them all.
void ExpectSameAsEveryFrame(const Observed& skipping, const Observed& everyFrame) {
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
  // And at every frame of the full run the screen shows the same picture.
  ASSERT_NO_FATAL_FAILURE(
      apptest::ExpectSameScreenThroughout(skipping.presents, everyFrame.presents));
  EXPECT_EQ(skipping.sounds, everyFrame.sounds);
  EXPECT_EQ(skipping.boxes, everyFrame.boxes);
  EXPECT_EQ(skipping.recordFile, everyFrame.recordFile);
  EXPECT_EQ(skipping.settingsFile, everyFrame.settingsFile);
  EXPECT_EQ(skipping.endTime, everyFrame.endTime);
  EXPECT_EQ(skipping.mouseLeaveRequests, everyFrame.mouseLeaveRequests);
  EXPECT_EQ(skipping.zoomed, everyFrame.zoomed);
}

// The time from the last present before a moment to it.
uint32_t SinceLastPresent(const Observed& run, uint32_t time) {
  uint32_t last = 0;
  for (const auto& present : run.presents) {
    if (present.first > time) break;
    last = present.first;
  }
  return time - last;
}

TEST_F(QuietFramesTest, SessionLooksSoundsAndSavesTheSameWithAndWithoutTheSleep) {
  // The session played frame by frame; the inputs it sent, with the time of
  // the frame end at which each was sent.
  auto player = std::make_shared<SessionPlayer>();
  auto script = std::make_shared<Timetable>();
  const Observed recorded = RecordSession(player, script);
  ASSERT_EQ(player->gamesFinished, 1);
  ASSERT_EQ(player->quitBoxes_, 2);
  ASSERT_GT(script->size(), 100u);
  ASSERT_EQ(recorded.failedScenes, 3);

  // The same inputs scheduled at various points of the slots they were sent
  // in: each is still taken by the pump of the same frame. Those sent
  // together arrive together.
  const uint32_t slot = FrameSlotMilliseconds(GetAppState());
  Timetable timetable;
  uint32_t lastTime = 0;
  int step = 0;
  for (const auto& [time, message] : *script) {
    if (time != lastTime) ++step;
    lastTime = time;
    timetable.emplace_back(time + static_cast<uint32_t>(step * 7) % slot, message);
  }
  const auto [everyFrame, skipping] = Replay(timetable);

  // Replayed with every frame, the session is the one recorded.
  EXPECT_EQ(everyFrame.presents, recorded.presents);
  EXPECT_EQ(everyFrame.sounds, recorded.sounds);
  ASSERT_EQ(everyFrame.boxes.size(), 2u);
  EXPECT_EQ(everyFrame.boxes[0].second, "中断");
  EXPECT_NE(everyFrame.recordFile, "");
  EXPECT_NE(everyFrame.settingsFile, "");
  EXPECT_EQ(everyFrame.failedScenes, 3);
  EXPECT_EQ(skipping.failedScenes, 3);
  ExpectSameAsEveryFrame(skipping, everyFrame);

  // Several messages arrived in slots the skipping run slept through: taps,
  // and the two presses that came with a menu command.
  int tapsSlept = 0;
  int commandsWithAPressSlept = 0;
  for (size_t i = 0; i < timetable.size();) {
    size_t end = i;
    bool press = false;
    bool release = false;
    bool command = false;
    for (; end < timetable.size() && timetable[end].first == timetable[i].first; ++end) {
      press |= timetable[end].second.message == platform::WM_LBUTTONDOWN;
      release |= timetable[end].second.message == platform::WM_LBUTTONUP;
      command |= timetable[end].second.message == platform::WM_COMMAND;
    }
    if (SinceLastPresent(skipping, timetable[i].first) >= slot) {
      tapsSlept += press && release ? 1 : 0;
      commandsWithAPressSlept += press && command ? 1 : 0;
    }
    i = end;
  }
  EXPECT_GT(tapsSlept, 5);
  EXPECT_EQ(commandsWithAPressSlept, 2);

  // The clock wraps in the middle of a sleep: of one that waits out the
  // judging of a turn, of one before the result, and of one that a pick
  // ends. The session is the same, everything at the same time from the
  // start.
  for (GameState sleeping : {GameState::Judge, GameState::ResultDelay, GameState::WaitPick}) {
    SCOPED_TRACE(static_cast<int>(sleeping));
    uint32_t middle = 0;
    for (size_t i = 0; i + 1 < skipping.presents.size() && middle == 0; ++i) {
      const uint32_t from = skipping.presents[i].first;
      const uint32_t to = skipping.presents[i + 1].first;
      if (skipping.presentStates[i] == sleeping && to - from >= 10 * slot) {
        middle = from + (to - from) / 2;
      }
    }
    ASSERT_NE(middle, 0u);
    const uint32_t start = 0u - middle;
    const auto [everyFrameWrapped, skippingWrapped] = Replay(timetable, start);
    EXPECT_EQ(everyFrameWrapped.presents, everyFrame.presents);
    EXPECT_EQ(everyFrameWrapped.sounds, everyFrame.sounds);
    ExpectSameAsEveryFrame(skippingWrapped, everyFrame);
  }
}

}  // namespace

namespace {

// The mouse player's session with keys between: arrows at the title and
// over a pick, then the mouse again. Until the first key every frame is the
// mouse-only session's; from a key to the next mouse press the focus frame
// is drawn besides; after it the frames are the mouse-only ones again. And
// the sleep through quiet frames sleeps through no key and no focus change:
// the skipping run shows the same pictures as the one that runs every frame.
TEST_F(QuietFramesTest, KeysShowTheFocusOnlyUntilTheNextMousePressAndTheSleepMissesNone) {
  auto player = std::make_shared<SessionPlayer>();
  auto script = std::make_shared<Timetable>();
  const Observed mouseOnly = RecordSession(player, script);
  ASSERT_EQ(player->gamesFinished, 1);

  // The presses of the session, and keys in the quiet waits before the
  // first (the title) and before the tenth (a pick).
  std::vector<uint32_t> presses;
  for (const auto& [time, message] : *script) {
    if (message.message == platform::WM_LBUTTONDOWN) presses.push_back(time);
  }
  ASSERT_GT(presses.size(), 12u);
  Timetable timetable = *script;
  const platform::Message right{nullptr, platform::WM_KEYDOWN, platform::VK_RIGHT, 0};
  const platform::Message down{nullptr, platform::WM_KEYDOWN, platform::VK_DOWN, 0};
  const std::pair<uint32_t, uint32_t> shownBetween[] = {{presses[0] - 700, presses[0]},
                                                        {presses[9] - 30, presses[9]}};
  timetable.emplace_back(shownBetween[0].first, right);
  timetable.emplace_back(shownBetween[0].first + 200, right);
  timetable.emplace_back(shownBetween[1].first, down);
  timetable.emplace_back(shownBetween[1].first + 5, down);
  std::stable_sort(timetable.begin(), timetable.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  const auto [everyFrame, skipping] = Replay(timetable);
  ExpectSameAsEveryFrame(skipping, everyFrame);

  // Frame for frame against the mouse-only session: the same, but for the
  // frames after a key and up to the next mouse press, which do differ.
  ASSERT_EQ(everyFrame.presents.size(), mouseOnly.presents.size());
  EXPECT_EQ(everyFrame.sounds, mouseOnly.sounds);
  EXPECT_EQ(everyFrame.recordFile, mouseOnly.recordFile);
  int differing[2] = {0, 0};
  const uint32_t slot = FrameSlotMilliseconds(GetAppState());
  for (size_t i = 0; i < mouseOnly.presents.size(); ++i) {
    const uint32_t time = mouseOnly.presents[i].first;
    ASSERT_EQ(everyFrame.presents[i].first, time);
    int shown = -1;
    for (int k = 0; k < 2; ++k) {
      // A message is taken at the end of its frame and shows in the next;
      // the press that hides the focus shows as a frame without it the same way.
      if (time > shownBetween[k].first + slot && time <= shownBetween[k].second) shown = k;
    }
    if (shown >= 0) {
      differing[shown] += everyFrame.presents[i].second != mouseOnly.presents[i].second ? 1 : 0;
    } else if (time <= shownBetween[0].first || time > shownBetween[0].second + slot) {
      if (time <= shownBetween[1].first || time > shownBetween[1].second + slot) {
        ASSERT_EQ(everyFrame.presents[i].second, mouseOnly.presents[i].second) << "at " << time;
      }
    }
  }
  EXPECT_GT(differing[0], 30);
  EXPECT_GT(differing[1], 0);
}

}  // namespace
