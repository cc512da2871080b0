// The whole program on the fake back end, frame by frame: RunApplication
// plays a game from the title to the result by clicks at the cards'
// positions, the result reaches the record file, and the next run's title
// screen shows it. These runs use the pictures and sounds built into the
// program.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/input_state.h"
#include "app/menu_commands.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "game/asset_slots.h"
#include "game/button_list.h"
#include "game/card_table.h"
#include "game/deck.h"
#include "game/game_flow.h"
#include "game/ranking_board.h"
#include "game/turn_counter.h"
#include "gfx/texture_table.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "store/record_file.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/scripted_player.h"

namespace {

// Plays one game the way a player would: the start button, a number of turns
// with two cards that differ (one unless told), then every pair, then the
// finish button, then Escape. On the result it notes the turns shown and
// the record file as it then is.
class Player : public apptest::ScriptedPlayer {
 public:
  explicit Player(int misses = 1) : ScriptedPlayer(misses) {}

  // Runs once on the title after the result, before the Escape.
  std::function<void()> beforeLeaving;

  int turnsShown_ = 0;
  std::string recordFile_;

 private:
  void OnResult(int) override {
    turnsShown_ = GetTurnCounter().count;
    recordFile_ = ReadWholeFile("data/flipwell.sav");
  }
  void BeforeLeaving() override {
    if (beforeLeaving) beforeLeaving();
  }

  static std::string ReadWholeFile(const char* path) {
    std::string bytes;
    if (FILE* file = std::fopen(path, "rb")) {
      char buffer[64];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
      std::fclose(file);
    }
    return bytes;
  }
};

// One end of a pair of pipes between two copies of the program: each waits
// for the other's word at the points where the test interleaves them.
class Baton {
 public:
  Baton(int readEnd, int writeEnd) : read_(readEnd), write_(writeEnd) {}
  void Pass(char word) const { ASSERT_EQ(write(write_, &word, 1), 1); }
  // The other copy's next word, or 0 after 30 s without one.
  char Await() const {
    pollfd wait{read_, POLLIN, 0};
    char word = 0;
    if (poll(&wait, 1, 30000) != 1 || read(read_, &word, 1) != 1) return 0;
    return word;
  }

 private:
  int read_;
  int write_;
};

class WholeProgramTest : public apptest::AppFixture {
 protected:
  bool UsesBuiltInResources() const override { return true; }

  bool Run() {
    // The deal depends on rand(), seeded here after the state was created.
    AppState& app = GetAppState();
    std::srand(20240611);
    return RunApplication(app, BuildWindowConfig(platform::Rect{0, 0, 640, 480}));
  }

  std::shared_ptr<struct NarrowScreenRun> RunZoomedOnANarrowScreen(bool restored);

  // One of two copies run side by side: at its first frame it tells the
  // other it is up ('L'), notes whether the other's next word is the one
  // awaited, and picks a menu command; from then on the player plays.
  void PlayAfterWord(std::shared_ptr<Player> player, const Baton& baton, char awaited,
                     int32_t commandId, bool& heard) {
    OnEachFrame([player, &baton, awaited, commandId, &heard](int frame) {
      if (frame == 1) {
        baton.Pass('L');
        heard = baton.Await() == awaited;
        fake::Fake().queue.push_back(
            {GetWindowHost().window, platform::WM_COMMAND, static_cast<uintptr_t>(commandId), 0});
        return;
      }
      player->Step(frame);
    });
  }
};

TEST_F(WholeProgramTest, BuiltInResourcesAreThere) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  for (int32_t id : {400, 401, 402, 403, 404}) {
    EXPECT_TRUE(platform::FindResourceBytes(platform::ResourceKind::Bitmap, id, &data, &size))
        << id;
  }
  for (int32_t id : {300, 301, 303, 304}) {
    EXPECT_TRUE(platform::FindResourceBytes(platform::ResourceKind::Wave, id, &data, &size)) << id;
  }
}

TEST_F(WholeProgramTest, TitleScreenRunsUntilEscape) {
  EscapeAfterFrame(30);
  EXPECT_TRUE(Run());
  ExpectEndAtTheEscape();
  EXPECT_EQ(GetGameFlow().state, GameState::Title);
  EXPECT_TRUE(GetRankingBoard().visible);
  // The music was started on the title and loops.
  bool musicLooping = false;
  for (const fake::PlayRecord& play : fake::FakeAudioState().plays) musicLooping |= play.looping;
  EXPECT_TRUE(musicLooping);
  EXPECT_TRUE(fake::Fake().windows.front().visible);
  EXPECT_TRUE(fake::Fake().windows.front().destroyed);
}

TEST_F(WholeProgramTest, WholeGameReachesTheRecordFileAndTheNextRunShowsIt) {
  auto player = std::make_shared<Player>();
  OnEachFrame([player](int frame) { player->Step(frame); });
  EXPECT_TRUE(Run());
  EXPECT_TRUE(fake::Fake().boxes.empty());
  ASSERT_EQ(player->gamesFinished, 1);
  EXPECT_EQ(player->misses, 1);
  EXPECT_EQ(player->pairs, 26);
  // One turn that missed and 26 pairs.
  EXPECT_EQ(player->turnsShown_, 27);
  const int32_t expected[kRecordEntryCount] = {27, 0, 0, 0, 0};
  EXPECT_EQ(player->recordFile_, apptest::RecordImage(expected));
  EXPECT_EQ(ReadFile("data/flipwell.sav"), apptest::RecordImage(expected));

  // A second run in the same folder, as after restarting the program.
  RestartProgram();
  struct Seen {
    bool checked = false;
    int32_t first = -1;
    int32_t used = -1;
    bool units = false;
    bool tens = false;
  };
  auto seen = std::make_shared<Seen>();
  OnEachFrame([seen](int frame) {
    if (frame != 2) {
      if (frame == 3) fake::PostKey(platform::VK_ESCAPE);
      return;
    }
    seen->checked = true;
    seen->first = GetRankingBoard().entries[0];
    seen->used = GetRankingBoard().used;
    // The first row's number: 7 with its left edge at 200, 2 at 168.
    const platform::TextureHandle digits = GetTextureTable().slots[1].texture;
    for (const fake::DrawRecord& draw : fake::Fake().draws) {
      if (draw.texture != digits || draw.colour != 0xFFDDDDDD || draw.transform.m[3][1] != 64.0f) {
        continue;
      }
      seen->units |= draw.source.left == 7 * 32 && draw.transform.m[3][0] == 200.0f;
      seen->tens |= draw.source.left == 2 * 32 && draw.transform.m[3][0] == 168.0f;
    }
  });
  EXPECT_TRUE(Run());
  ASSERT_TRUE(seen->checked);
  EXPECT_EQ(seen->first, 27);
  EXPECT_EQ(seen->used, 1);
  EXPECT_TRUE(seen->units);
  EXPECT_TRUE(seen->tens);
}

TEST_F(WholeProgramTest, TwoCopiesInOneFolderKeepBothResultsAndBothMenuChanges) {
  // Both copies start before either changes anything; then the first sets
  // the effect volume to 50 and finishes a game in 26 turns, then the second
  // sets the music volume to 30 and finishes one in 27. Each writes over a
  // file that changed since it read it.
  int toSecond[2];
  int toFirst[2];
  ASSERT_EQ(pipe(toSecond), 0);
  ASSERT_EQ(pipe(toFirst), 0);
  const pid_t second = fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    // The second copy, a process of its own in the same folder.
    const Baton baton(toSecond[0], toFirst[1]);
    if (baton.Await() != 'L') _exit(2);
    auto player = std::make_shared<Player>(1);
    bool waited = false;
    PlayAfterWord(player, baton, 'D', BgmVolumeSteps[3].commandId, waited);
    const bool ran = Run();
    _exit(ran && waited && player->gamesFinished == 1 && player->turnsShown_ == 27 ? 0 : 1);
  }

  const Baton baton(toFirst[0], toSecond[1]);
  auto player = std::make_shared<Player>(0);
  player->beforeLeaving = [&baton] { baton.Pass('D'); };
  bool secondStarted = false;
  PlayAfterWord(player, baton, 'L', SeVolumeSteps[5].commandId, secondStarted);
  EXPECT_TRUE(Run());
  EXPECT_TRUE(secondStarted);
  EXPECT_EQ(player->turnsShown_, 26);
  int status = 0;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (int fd : {toSecond[0], toSecond[1], toFirst[0], toFirst[1]}) close(fd);

  const int32_t both[kRecordEntryCount] = {26, 27, 0, 0, 0};
  EXPECT_EQ(ReadFile("data/flipwell.sav"), apptest::RecordImage(both));
  EXPECT_EQ(SettingOnDisk("SE"), "50");
  EXPECT_EQ(SettingOnDisk("BGM"), "30");
  EXPECT_EQ(SettingOnDisk("ZOOM"), "0");
}

// A tap brings its press and its release into the same slot, as a
// touchpad's tap-to-click and many quick mice do. Each is taken: the tick of
// the frame after the tap's slot reacts to it, the start button on the title
// and each face-down card picked, the second card of a turn included.
TEST_F(WholeProgramTest, TapsInOneSlotAreTakenByTheFrameAfterIt) {
  struct Taps {
    int slot = 0;     // the frame in whose pump phase the last tap arrives
    int target = -1;  // the card tapped; -1 for the start button
    int taps = 0;
    int inOneSlot = 0;  // taps whose press and release that one pump phase took
    int taken = 0;      // taps whose effect the frame after the slot showed
    int takenLate = 0;  // taps whose effect showed only a frame later
    bool done = false;
  };
  auto taps = std::make_shared<Taps>();
  OnEachFrame(
      [taps](int frame) {
        Taps& t = *taps;
        const ButtonList& buttons = GetButtonList();
        const CardTable& table = GetCardTable();
        auto reacted = [&t, &buttons, &table] {
          if (t.target < 0) {
            return buttons.pressed && buttons.pressFrame == 0 &&
                   buttons.buttons[buttons.pressedIndex].id == ButtonId::Start;
          }
          // The pick's tick queues the flip and takes its first step.
          for (int i = 0; i < table.flipCount; ++i) {
            if (table.flips[i].cardIndex == t.target) return table.flips[i].frame == 1;
          }
          return false;
        };
        if (t.slot > 0) {
          // The step runs as the frame's pump phase runs out: what is posted now
          // is taken by the next frame's pump.
          const MouseButtonState& left = GetMouseState().left;
          if (frame == t.slot && fake::Fake().queue.empty() && left.pressTaken && !left.down) {
            ++t.inOneSlot;
          }
          if (frame == t.slot + 1 && reacted()) ++t.taken;
          if (frame == t.slot + 2 && reacted()) ++t.takenLate;
          if (frame <= t.slot + 2) return;
          t.slot = 0;
        }
        if (t.done) return;
        const GameFlow& flow = GetGameFlow();
        int x = 0;
        int y = 0;
        if (flow.state == GameState::Title && t.taps == 0 && frame >= 10) {
          t.target = -1;
          x = apptest::kStartClick.x;
          y = apptest::kStartClick.y;
        } else if (flow.state == GameState::WaitPick && table.flipCount == 0 && CountFaceUp() < 2) {
          // Four turns' picks; the cards that differ are turned back in between.
          if (t.taps == 9) {
            t.done = true;
            fake::PostKey(platform::VK_ESCAPE);
            return;
          }
          t.target = apptest::FirstFaceDown(-1);
          x = table.cards[t.target].x;
          y = table.cards[t.target].y;
        } else {
          return;
        }
        fake::PostMouse(platform::WM_LBUTTONDOWN, x, y);
        fake::PostMouse(platform::WM_LBUTTONUP, x, y);
        ++t.taps;
        t.slot = frame + 1;
      },
      3000);
  EXPECT_TRUE(Run());
  EXPECT_TRUE(taps->done);
  EXPECT_EQ(taps->taps, 9);
  EXPECT_EQ(taps->inOneSlot, 9);
  EXPECT_EQ(taps->taken, 9);
  EXPECT_EQ(taps->takenLate, 0);
}

TEST_F(WholeProgramTest, ZoomedWindowTakesClicksInClientPixels) {
  WriteFile("data/flipwell.ini", "[SETTING]\nZOOM = 1\n");
  struct Script {
    GameState afterMiss = GameState::EnterTitle;
    GameState afterHit = GameState::EnterTitle;
  };
  auto script = std::make_shared<Script>();
  OnEachFrame([script](int frame) {
    const AppState& app = GetAppState();
    // The middle of the start button, in logical pixels and in client pixels.
    const apptest::ClickPoint middle = apptest::kStartMiddle;
    const int hitX = static_cast<int>(middle.x * app.scaleX);
    const int hitY = static_cast<int>(middle.y * app.scaleY + 0.5);
    switch (frame) {
      case 2:  // the logical position taken as client pixels misses the button
        fake::PostMouse(platform::WM_LBUTTONDOWN, middle.x, middle.y);
        break;
      case 3:
        fake::PostMouse(platform::WM_LBUTTONUP, middle.x, middle.y);
        break;
      case 20:
        script->afterMiss = GetGameFlow().state;
        fake::PostMouse(platform::WM_LBUTTONDOWN, hitX, hitY);
        break;
      case 21:
        fake::PostMouse(platform::WM_LBUTTONUP, hitX, hitY);
        break;
      case 40:
        script->afterHit = GetGameFlow().state;
        fake::PostKey(platform::VK_ESCAPE);
        break;
      default:
        break;
    }
  });
  EXPECT_TRUE(Run());
  EXPECT_TRUE(GetAppState().zoomed);
  const platform::Rect outer = fake::Fake().windows.front().outer;
  EXPECT_EQ(outer.right - outer.left, 1386);
  EXPECT_EQ(outer.bottom - outer.top, 1040);
  EXPECT_EQ(script->afterMiss, GameState::Title);
  EXPECT_EQ(script->afterHit, GameState::Dealing);
}

// What a zoomed run on a 1280 x 1024 screen saw: the window once zoomed, and
// two clicks on the card in the last column of the top row, one client pixel
// right of its edge and one on it.
struct NarrowScreenRun {
  platform::Rect outer{};
  double scaleX = 0.0;
  double scaleY = 0.0;
  int faceUpAfterOutside = -1;
  bool lastColumnTurned = false;
  int phase = 0;  // the script's steps done; 5 once it has pressed Escape
  int due = 0;    // the first frame of the script's next step
  apptest::ScriptedMouse mouse;
};

// The zoom restored at start-up, or chosen from the menu in the first frame,
// under a window manager that frames the window only when it is shown.
std::shared_ptr<NarrowScreenRun> WholeProgramTest::RunZoomedOnANarrowScreen(bool restored) {
  RestartProgram();
  WriteFile("data/flipwell.ini", "[SETTING]\nZOOM = 1\n");
  fake::FakeState& state = fake::Fake();
  state.workArea = {0, 0, 1280, 1024};
  state.frameWidth = 0;
  state.frameHeight = 20;  // the menu bar; no frame yet
  state.onShow = [] {
    fake::Fake().frameWidth = 6;
    fake::Fake().frameHeight = 49;
  };
  auto result = std::make_shared<NarrowScreenRun>();
  // The top row's last card lies at x 611, from 586 to 635; at 1272 / 640
  // client pixels per logical pixel its right edge is at client x 1264.05.
  constexpr int outsideX = 1265;
  constexpr int insideX = 1264;
  // Each click is released in the next frame; the script then waits for
  // the game where it must, and 20 frames after each click on the card.
  OnEachFrame([result, restored](int frame) {
    NarrowScreenRun& r = *result;
    if (r.mouse.ReleaseIfDue()) {
      r.due = frame + 20;
      return;
    }
    if (frame < r.due) return;
    const int cardY = apptest::ClientPointOf({0, kGridTop}).y;
    switch (r.phase) {
      case 0:
        if (!restored)
          platform::PostPlatformMessage(GetWindowHost().window, platform::WM_COMMAND, kCommandZoom,
                                        0);
        break;
      case 1: {
        r.outer = fake::Fake().windows.front().outer;
        r.scaleX = GetAppState().scaleX;
        r.scaleY = GetAppState().scaleY;
        const apptest::ClickPoint start = apptest::ClientPointOf(apptest::kStartMiddle);
        r.mouse.Click(start.x, start.y);
        break;
      }
      case 2:
        if (GetGameFlow().state != GameState::WaitPick) return;
        r.mouse.Click(outsideX, cardY);
        break;
      case 3:
        r.faceUpAfterOutside = CountFaceUp() + GetCardTable().flipCount;
        r.mouse.Click(insideX, cardY);
        break;
      case 4: {
        const CardTable& table = GetCardTable();
        for (int i = 0; i < table.cardCount; ++i) {
          const TableCard& card = table.cards[i];
          if (apptest::GridCellOf(card) == kGridColumns - 1) r.lastColumnTurned = !card.faceDown;
        }
        fake::PostKey(platform::VK_ESCAPE);
        break;
      }
      default:
        return;
    }
    ++r.phase;
  });
  if (!restored) WriteFile("data/flipwell.ini", "[SETTING]\nZOOM = 0\n");
  EXPECT_TRUE(Run());
  return result;
}

// The restored zoom and the zoom from the menu give one window, inside the
// screen, and its clicks are divided by that window's scales.
TEST_F(WholeProgramTest, ZoomOnANarrowScreenFitsAndTakesClicksAtItsScale) {
  for (bool restored : {true, false}) {
    SCOPED_TRACE(restored ? "restored at start-up" : "chosen from the menu");
    const std::shared_ptr<NarrowScreenRun> r = RunZoomedOnANarrowScreen(restored);
    ASSERT_EQ(r->phase, 5);
    EXPECT_EQ(r->outer.left, 1);
    EXPECT_EQ(r->outer.top, 10);
    EXPECT_EQ(r->outer.right, 1279);
    EXPECT_EQ(r->outer.bottom, 1013);
    EXPECT_NEAR(r->scaleX, 1272 / 640.0, 1e-6);
    EXPECT_NEAR(r->scaleY, 954 / 480.0, 1e-6);
    EXPECT_EQ(r->faceUpAfterOutside, 0);
    EXPECT_TRUE(r->lastColumnTurned);
  }
}

TEST_F(WholeProgramTest, MissingPictureShowsOneBoxAndEndsFalse) {
  apptest::RemoveResource(platform::ResourceKind::Bitmap, TextureResource(kButtonSheetTexture));
  EXPECT_FALSE(Run());
  const fake::FakeState& state = fake::Fake();
  ASSERT_EQ(state.boxes.size(), 1u);
  EXPECT_EQ(state.boxes[0].text, "アプリケーションの初期化に失敗しました");
  EXPECT_EQ(state.boxes[0].caption, "エラー");
  EXPECT_EQ(state.presents, 0);
  EXPECT_FALSE(state.windows.front().visible);
  EXPECT_TRUE(state.windows.front().destroyed);
}

}  // namespace
