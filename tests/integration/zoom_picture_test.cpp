// A window that the window system sized itself: the zoom under a compositor
// that places windows on its own (chosen from the menu, or restored at
// start-up) and a full screen that a window manager chose. The picture is
// shown as large as fits, centred; clicks on it reach the game at the
// logical point under them, and a click on the bars beside it reaches
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/menu_commands.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "game/card_table.h"
#include "game/game_flow.h"
#include "platform/fake/fake_platform.h"
#include "platform/picture.h"
#include "platform/window.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/scripted_mouse.h"

namespace {

enum class Sizing { MenuZoomUnplaced, RestoredZoomUnplaced, WindowManagerFullScreen };

struct Seen {
  int phase = 0;
  int due = 0;
  platform::Rect outerBefore{};
  platform::Rect outerZoomed{};
  double scaleX = 0.0;
  double scaleY = 0.0;
  platform::Rect picture{};
  bool barPressQueued = true;
  GameState afterBar = GameState::EnterTitle;
  bool lastColumnTurned = false;
  int faceUpBeforeCard = -1;
  platform::Rect outerAfterZoomOff{};
  bool maximisedAfterZoomOff = true;
};

class ZoomPictureTest : public apptest::AppFixture {
 protected:
  bool UsesBuiltInResources() const override { return true; }

  std::shared_ptr<Seen> RunWith(Sizing setup);
};

int CountFaceUp() {
  const CardTable& table = GetCardTable();
  int count = 0;
  for (int i = 0; i < table.cardCount; ++i) count += table.cards[i].faceDown ? 0 : 1;
  return count;
}

// The view point at the centre of the logical point (lx, ly) of a picture.
int ViewX(const platform::Rect& picture, double lx) {
  return picture.left + static_cast<int>((lx + 0.5) * (picture.right - picture.left) / 640.0);
}
int ViewY(const platform::Rect& picture, double ly) {
  return picture.top + static_cast<int>((ly + 0.5) * (picture.bottom - picture.top) / 480.0);
}

std::shared_ptr<Seen> ZoomPictureTest::RunWith(Sizing setup) {
  RestartProgram();
  fake::FakeState& state = fake::Fake();
  // 16:9 with a panel: the picture is as high as the client area, with bars
  // at the sides.
  state.workArea = {0, 0, 1920, 1040};
  state.placesWindows = setup == Sizing::WindowManagerFullScreen;
  WriteFile("data/flipwell.ini", setup == Sizing::RestoredZoomUnplaced ? "[SETTING]\nZOOM = 1\n"
                                                                       : "[SETTING]\nZOOM = 0\n");
  auto seen = std::make_shared<Seen>();
  OnEachFrame([seen, setup](int frame) {
    Seen& s = *seen;
    fake::FakeWindow& window = fake::Fake().windows.front();
    const platform::WindowHandle handle = GetWindowHost().window;
    switch (s.phase) {
      case 0:
        s.outerBefore = window.outer;
        if (setup == Sizing::MenuZoomUnplaced) {
          platform::PostPlatformMessage(handle, platform::WM_COMMAND, kCommandZoom, 0);
        } else if (setup == Sizing::WindowManagerFullScreen) {
          // The whole 1920 x 1080 screen, less the menu bar.
          window.givenClientWidth = 1920;
          window.givenClientHeight = 1060;
        }
        s.phase = 1;
        break;
      case 1: {
        s.outerZoomed = window.outer;
        s.scaleX = GetAppState().scaleX;
        s.scaleY = GetAppState().scaleY;
        s.picture = platform::FitPicture(window.givenClientWidth, window.givenClientHeight, 640,
                                         480, 640, 480);
        // On the left bar, level with the start button.
        const int barX = s.picture.left / 2;
        s.barPressQueued = fake::PostViewMouse(platform::WM_LBUTTONDOWN, barX,
                                               ViewY(s.picture, apptest::kStartMiddle.y));
        fake::PostViewMouse(platform::WM_LBUTTONUP, barX,
                            ViewY(s.picture, apptest::kStartMiddle.y));
        s.due = frame + 10;
        s.phase = 2;
        break;
      }
      case 2:
        if (frame < s.due) break;
        s.afterBar = GetGameFlow().state;
        fake::PostViewMouse(platform::WM_LBUTTONDOWN, ViewX(s.picture, apptest::kStartMiddle.x),
                            ViewY(s.picture, apptest::kStartMiddle.y));
        s.phase = 3;
        break;
      case 3:
        fake::PostViewMouse(platform::WM_LBUTTONUP, ViewX(s.picture, apptest::kStartMiddle.x),
                            ViewY(s.picture, apptest::kStartMiddle.y));
        s.phase = 4;
        break;
      case 4:
        if (GetGameFlow().state != GameState::WaitPick) break;
        s.faceUpBeforeCard = CountFaceUp();
        // The top row's last card, at its centre (611, 41).
        fake::PostViewMouse(platform::WM_LBUTTONDOWN, ViewX(s.picture, 611), ViewY(s.picture, 41));
        s.phase = 5;
        break;
      case 5:
        fake::PostViewMouse(platform::WM_LBUTTONUP, ViewX(s.picture, 611), ViewY(s.picture, 41));
        s.due = frame + 20;
        s.phase = 6;
        break;
      case 6: {
        if (frame < s.due) break;
        const CardTable& table = GetCardTable();
        for (int i = 0; i < table.cardCount; ++i) {
          if (table.cards[i].x == 611 && table.cards[i].y == 41) {
            s.lastColumnTurned = !table.cards[i].faceDown;
          }
        }
        if (setup != Sizing::WindowManagerFullScreen) {
          platform::PostPlatformMessage(handle, platform::WM_COMMAND, kCommandZoom, 0);
        }
        s.phase = 7;
        break;
      }
      case 7:
        s.outerAfterZoomOff = window.outer;
        s.maximisedAfterZoomOff = window.maximised;
        fake::PostKey(platform::VK_ESCAPE);
        s.phase = 8;
        break;
      default:
        break;
    }
  });
  AppState& app = GetAppState();
  std::srand(20240611);
  EXPECT_TRUE(RunApplication(app, BuildWindowConfig(platform::Rect{0, 0, 640, 480})));
  return seen;
}

TEST_F(ZoomPictureTest, PictureFitsTheGivenAreaAndClicksLandWhereItIsDrawn) {
  for (Sizing setup :
       {Sizing::MenuZoomUnplaced, Sizing::RestoredZoomUnplaced, Sizing::WindowManagerFullScreen}) {
    const bool unplaced = setup != Sizing::WindowManagerFullScreen;
    SCOPED_TRACE(setup == Sizing::MenuZoomUnplaced       ? "zoom from the menu, window unplaced"
                 : setup == Sizing::RestoredZoomUnplaced ? "zoom restored, window unplaced"
                                                         : "full screen from the window manager");
    const std::shared_ptr<Seen> s = RunWith(setup);
    // Phase 8: the start button was hit and the deal reached the first pick.
    ASSERT_EQ(s->phase, 8);
    // The program moved and sized nothing itself; the client it reckons in
    // is still 640 x 480, so its scales stay 1.
    EXPECT_EQ(s->outerZoomed.left, s->outerBefore.left);
    EXPECT_EQ(s->outerZoomed.right - s->outerZoomed.left, 646);
    EXPECT_EQ(s->outerZoomed.bottom - s->outerZoomed.top, 529);
    EXPECT_EQ(s->scaleX, 1.0);
    EXPECT_EQ(s->scaleY, 1.0);
    if (unplaced) {
      // The work area less the frame, 1914 x 991: a 1321 x 991 picture.
      EXPECT_EQ(s->picture.left, 296);
      EXPECT_EQ(s->picture.right, 1617);
      EXPECT_EQ(s->picture.bottom, 991);
      EXPECT_TRUE(GetAppState().zoomed == false);
      EXPECT_FALSE(s->maximisedAfterZoomOff);
      EXPECT_EQ(s->outerAfterZoomOff.right - s->outerAfterZoomOff.left, 646);
      EXPECT_EQ(s->outerAfterZoomOff.bottom - s->outerAfterZoomOff.top, 529);
      EXPECT_EQ(SettingOnDisk("ZOOM"), "0");
      const auto& calls = fake::Fake().calls;
      EXPECT_GE(std::count(calls.begin(), calls.end(), "MaximisePlatformWindow on"), 1);
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "MaximisePlatformWindow off"), 1);
    } else {
      EXPECT_EQ(s->picture.left, 253);
      EXPECT_EQ(s->picture.right, 1666);
      EXPECT_FALSE(GetAppState().zoomed);
    }
    EXPECT_FALSE(s->barPressQueued);
    EXPECT_EQ(s->afterBar, GameState::Title);
    EXPECT_EQ(s->faceUpBeforeCard, 0);
    EXPECT_TRUE(s->lastColumnTurned);
  }
}

// The zoom from the menu under a compositor that places windows: the
// maximised state asked for and given back, the mark and the setting kept.
TEST_F(ZoomPictureTest, UnplacedZoomFromTheMenuIsWrittenAndMarked) {
  ASSERT_TRUE(StartUp());
  fake::Fake().placesWindows = false;
  const platform::Rect before = MainWindow().outer;
  fake::Fake().calls.clear();
  Send(platform::WM_COMMAND, kCommandZoom);
  EXPECT_TRUE(GetAppState().zoomed);
  EXPECT_TRUE(MainWindow().maximised);
  EXPECT_TRUE(MainWindow().checks.at(kCommandZoom));
  EXPECT_EQ(SettingOnDisk("ZOOM"), "1");
  EXPECT_EQ(MainWindow().outer.left, before.left);
  EXPECT_EQ(MainWindow().outer.right, before.right);
  EXPECT_EQ(MainWindow().outer.bottom, before.bottom);

  Send(platform::WM_COMMAND, kCommandZoom);
  EXPECT_FALSE(GetAppState().zoomed);
  EXPECT_FALSE(MainWindow().maximised);
  EXPECT_EQ(MainWindow().givenClientWidth, 0);
  EXPECT_FALSE(MainWindow().checks.at(kCommandZoom));
  EXPECT_EQ(SettingOnDisk("ZOOM"), "0");
  EXPECT_EQ(MainWindow().outer.right - MainWindow().outer.left, 646);
  EXPECT_EQ(fake::Fake().calls,
            (std::vector<std::string>{"MaximisePlatformWindow on", "MaximisePlatformWindow off"}));
}

}  // namespace
