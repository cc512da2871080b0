// The menu bar's commands: the volume steps with their single check mark and
// the settings they write, the zoom with its window geometry and scale
// factors, the version box, the home page and quit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/menu_commands.h"
#include "app/window_host.h"
#include "platform/fake/fake_platform.h"
#include "platform/program_info.h"
#include "sound/sound_table.h"
#include "tests/app/app_test_fixture.h"

namespace {

int CountCalls(const std::string& call) {
  const auto& calls = fake::Fake().calls;
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

platform::Rect OuterRect(const fake::FakeWindow& window) { return window.outer; }

class MenuTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_TRUE(StartUp());
    fake::Fake().calls.clear();
  }

  // A menu command as the platform delivers it: through the window procedure.
  intptr_t Command(int32_t id, uint32_t notification = 0) {
    return Send(platform::WM_COMMAND,
                (static_cast<uintptr_t>(notification) << 16) | static_cast<uint32_t>(id));
  }
  bool WentToDefault() const { return CountCalls("DefaultWindowProcedure 273") > 0; }
};

TEST_F(MenuTest, MenuResourceHasTheFourDropDownsInOrder) {
  const platform::MenuDesc* menu = FindMenuResource(199);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(FindMenuResource(198), nullptr);
  ASSERT_EQ(menu->dropDownCount, 4);
  const char* captions[] = {"表示(&W)", "SE音量(&S)", "BGM音量(&B)", "ヘルプ(&H)"};
  for (int d = 0; d < 4; ++d) EXPECT_STREQ(menu->dropDowns[d].caption, captions[d]) << d;

  ASSERT_EQ(menu->dropDowns[0].itemCount, 1);
  EXPECT_STREQ(menu->dropDowns[0].items[0].caption, "最大化(&M)");
  EXPECT_EQ(menu->dropDowns[0].items[0].commandId, 203);
  for (int d = 1; d <= 2; ++d) {
    ASSERT_EQ(menu->dropDowns[d].itemCount, 11);
    for (int i = 0; i < 11; ++i) {
      EXPECT_EQ(menu->dropDowns[d].items[i].caption, std::to_string(10 * i)) << d << " " << i;
      EXPECT_EQ(menu->dropDowns[d].items[i].commandId, (d == 1 ? 210 : 230) + i);
    }
  }
  ASSERT_EQ(menu->dropDowns[3].itemCount, 2);
  EXPECT_STREQ(menu->dropDowns[3].items[0].caption, "バージョン情報(&A)...");
  EXPECT_EQ(menu->dropDowns[3].items[0].commandId, 201);
  EXPECT_STREQ(menu->dropDowns[3].items[1].caption, "ホームページ");
  EXPECT_EQ(menu->dropDowns[3].items[1].commandId, 202);
}

TEST_F(MenuTest, VolumeCommandSetsTheClassStoresItAndKeepsOneMark) {
  struct Case {
    int32_t id;
    const char* key;
    int32_t volume;
  };
  const Case cases[] = {{215, "SE", 50},   {210, "SE", 0},  {220, "SE", 100},
                        {240, "BGM", 100}, {230, "BGM", 0}, {236, "BGM", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const bool music = std::strcmp(c.key, "BGM") == 0;
    const SoundTable before = GetSoundTable();
    const std::string otherKey = music ? "SE" : "BGM";
    const std::string otherBefore = SettingOnDisk(otherKey.c_str());
    const int32_t otherVolume = music ? before.effectVolume : before.musicVolume;
    const std::vector<int32_t> otherMarks = MarkedSteps(music ? SeVolumeSteps : BgmVolumeSteps);

    fake::Fake().calls.clear();
    EXPECT_EQ(Command(c.id), 0);
    EXPECT_FALSE(WentToDefault());
    const SoundTable& after = GetSoundTable();
    EXPECT_EQ(music ? after.musicVolume : after.effectVolume, c.volume);
    EXPECT_EQ(music ? after.effectVolume : after.musicVolume,
              music ? before.effectVolume : before.musicVolume);
    EXPECT_EQ(SettingOnDisk(c.key), std::to_string(c.volume));
    // The other key is written as it stands, never changed: the first write
    // creates the file with both.
    if (otherBefore != "<no file>") {
      EXPECT_EQ(SettingOnDisk(otherKey.c_str()), otherBefore);
    } else {
      EXPECT_EQ(SettingOnDisk(otherKey.c_str()), std::to_string(otherVolume));
    }
    EXPECT_EQ(MarkedSteps(music ? BgmVolumeSteps : SeVolumeSteps), std::vector<int32_t>{c.id});
    EXPECT_EQ(MarkedSteps(music ? SeVolumeSteps : BgmVolumeSteps), otherMarks);
  }
  // The settings file is written in the program's own layout.
  EXPECT_NE(ReadFile("data/flipwell.ini").find("SE = 100\n"), std::string::npos)
      << ReadFile("data/flipwell.ini");
}

// A change the settings file does not keep moves no check mark: the marks
// go on showing what the file holds, which the next start uses, while the
// chosen volumes and zoom are in effect for this run. A later change that is
// kept does not store the dropped one with it.
TEST_F(MenuTest, MarksStayOnTheStoredValuesWhenTheFileDoesNotKeepAChange) {
  enum class Refusal { None, LockHeld, ReadOnly, FullDisk };
  struct Case {
    const char* what;
    const char* file;  // the settings file at the start, or null for none
    Refusal refusal;
  };
  constexpr const char* kStored = "[SETTING]\nSE = 30\nBGM = 40\nZOOM = 0\n";
  const Case cases[] = {
      {"kept", kStored, Refusal::None},
      {"lock held past the wait", kStored, Refusal::LockHeld},
      {"read-only file", kStored, Refusal::ReadOnly},
      {"full disk", kStored, Refusal::FullDisk},
      {"full disk, no file yet", nullptr, Refusal::FullDisk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    if (FileExists("data/flipwell.ini")) {
      ASSERT_EQ(chmod((workDir_ + "/data/flipwell.ini").c_str(), 0644), 0);
      ASSERT_EQ(std::remove((workDir_ + "/data/flipwell.ini").c_str()), 0);
    }
    if (c.file != nullptr) WriteFile("data/flipwell.ini", c.file);
    ASSERT_TRUE(StartUp());
    const int32_t se = c.file != nullptr ? 213 : 218;
    const int32_t bgm = c.file != nullptr ? 234 : 237;
    ASSERT_EQ(MarkedSteps(SeVolumeSteps), std::vector<int32_t>{se});

    switch (c.refusal) {
      case Refusal::None:
        break;
      case Refusal::LockHeld:
        fake::Fake().failFileSteps[platform::FileStep::Lock] = -1;
        break;
      case Refusal::ReadOnly:
        ASSERT_EQ(chmod((workDir_ + "/data/flipwell.ini").c_str(), 0444), 0);
        break;
      case Refusal::FullDisk:
        fake::Fake().failFileSteps[platform::FileStep::Write] = -1;
        break;
    }
    const bool kept = c.refusal == Refusal::None;
    const std::string before = c.file != nullptr ? ReadFile("data/flipwell.ini") : "";
    Command(215);
    Command(236);
    Command(203);

    // What was chosen is in effect either way.
    EXPECT_EQ(GetSoundTable().effectVolume, 50);
    EXPECT_EQ(GetSoundTable().musicVolume, 60);
    EXPECT_TRUE(GetAppState().zoomed);
    EXPECT_EQ(MarkedSteps(SeVolumeSteps), std::vector<int32_t>{kept ? 215 : se});
    EXPECT_EQ(MarkedSteps(BgmVolumeSteps), std::vector<int32_t>{kept ? 236 : bgm});
    EXPECT_EQ(MainWindow().checks.at(203), kept);
    if (kept) {
      EXPECT_EQ(ReadFile("data/flipwell.ini"), "[SETTING]\nSE = 50\nBGM = 60\nZOOM = 1\n");
    } else if (c.file != nullptr) {
      EXPECT_EQ(ReadFile("data/flipwell.ini"), before);
    } else {
      EXPECT_FALSE(FileExists("data/flipwell.ini"));
    }
    // Only the held lock is said, once for each change.
    EXPECT_EQ(fake::Fake().errorLines.size(), c.refusal == Refusal::LockHeld ? 3u : 0u);

    // Once the file can be written again, the next change is kept alone.
    fake::Fake().failFileSteps.clear();
    if (FileExists("data/flipwell.ini")) {
      ASSERT_EQ(chmod((workDir_ + "/data/flipwell.ini").c_str(), 0644), 0);
    }
    Command(237);
    EXPECT_EQ(MarkedSteps(BgmVolumeSteps), std::vector<int32_t>{237});
    EXPECT_EQ(MarkedSteps(SeVolumeSteps), std::vector<int32_t>{kept ? 215 : se});
    EXPECT_EQ(SettingOnDisk("BGM"), "70");
    EXPECT_EQ(SettingOnDisk("SE"), kept ? "50" : c.file != nullptr ? "30" : "80");
    EXPECT_EQ(SettingOnDisk("ZOOM"), kept ? "1" : "0");
  }
}

TEST_F(MenuTest, OnlyTheLowSixteenBitsOfTheCommandCount) {
  EXPECT_EQ(Command(215, 1), 0);
  EXPECT_EQ(GetSoundTable().effectVolume, 50);
  EXPECT_EQ(MarkedSteps(SeVolumeSteps), std::vector<int32_t>{215});
}

TEST_F(MenuTest, CommandsOutsideTheMenuGoToDefaultProcessing) {
  std::vector<int32_t> ids = {0, 1, 199, 241, 300, 0xFFFF};
  for (int32_t id = 204; id <= 209; ++id) ids.push_back(id);
  for (int32_t id = 221; id <= 229; ++id) ids.push_back(id);
  const std::string settings = ReadFile("data/flipwell.ini");
  const std::vector<int32_t> se = MarkedSteps(SeVolumeSteps);
  const std::vector<int32_t> bgm = MarkedSteps(BgmVolumeSteps);
  for (int32_t id : ids) {
    SCOPED_TRACE(id);
    fake::Fake().calls.clear();
    Command(id);
    EXPECT_TRUE(WentToDefault());
    EXPECT_TRUE(fake::Fake().queue.empty());
    EXPECT_TRUE(fake::Fake().boxes.empty());
    EXPECT_TRUE(fake::Fake().openedAddresses.empty());
  }
  EXPECT_EQ(ReadFile("data/flipwell.ini"), settings);
  EXPECT_EQ(MarkedSteps(SeVolumeSteps), se);
  EXPECT_EQ(MarkedSteps(BgmVolumeSteps), bgm);
  EXPECT_FALSE(GetAppState().zoomed);
}

TEST_F(MenuTest, WindowWithoutAMenuHandlesNoCommand) {
  EXPECT_FALSE(OnCommand(nullptr, platform::WM_COMMAND, 215, 0));
  EXPECT_FALSE(OnCommand(nullptr, platform::WM_COMMAND, 200, 0));
  EXPECT_TRUE(fake::Fake().queue.empty());
}

TEST_F(MenuTest, VersionBoxNamesTheProgramAndItsVersion) {
  EXPECT_EQ(Command(201), 0);
  ASSERT_EQ(fake::Fake().boxes.size(), 1u);
  const fake::MessageBoxRecord& box = fake::Fake().boxes[0];
  EXPECT_EQ(box.text, std::string(kProgramName) + ", Version " + kProgramVersion);
  EXPECT_EQ(box.caption, "バージョン情報");
  EXPECT_EQ(box.type, platform::MB_OK);
  EXPECT_EQ(box.owner, Window());
}

TEST_F(MenuTest, HomePageCommandOpensTheAddress) {
  EXPECT_EQ(Command(202), 0);
  EXPECT_EQ(fake::Fake().openedAddresses, std::vector<std::string>{kProgramHomePage});
  EXPECT_EQ(std::string(kProgramHomePage).rfind("https://", 0), 0u);
}

TEST_F(MenuTest, QuitCommandPostsTheQuitMessage) {
  EXPECT_EQ(Command(200), 0);
  ASSERT_EQ(fake::Fake().queue.size(), 1u);
  EXPECT_EQ(fake::Fake().queue.front().message, platform::WM_QUIT);
  EXPECT_FALSE(WentToDefault());
}

TEST_F(MenuTest, ZoomCommandTwiceWritesOneThenZeroAndRestoresTheClientArea) {
  EXPECT_EQ(Command(203), 0);
  EXPECT_TRUE(GetAppState().zoomed);
  EXPECT_TRUE(MainWindow().checks.at(203));
  EXPECT_EQ(SettingOnDisk("ZOOM"), "1");

  EXPECT_EQ(Command(203), 0);
  EXPECT_FALSE(GetAppState().zoomed);
  EXPECT_FALSE(MainWindow().checks.at(203));
  EXPECT_EQ(SettingOnDisk("ZOOM"), "0");
  const platform::Rect outer = OuterRect(MainWindow());
  EXPECT_EQ(outer.right - outer.left - fake::Fake().frameWidth, 640);
  EXPECT_EQ(outer.bottom - outer.top - fake::Fake().frameHeight, 480);
  EXPECT_EQ(GetAppState().scaleX, 1.0);
  EXPECT_EQ(GetAppState().scaleY, 1.0);
}

// The zoom on and off again from a window at 100, 100, 746, 629 on a work
// area of 0, 0, 1920, 1040 with a frame of 6 by 49.
TEST_F(MenuTest, ZoomCentresOnTheOldWindowClampsToTheScreenAndSetsTheScales) {
  ASSERT_EQ(MainWindow().outer.left, 100);
  ASSERT_EQ(MainWindow().outer.top, 100);
  ASSERT_EQ(MainWindow().outer.right, 746);
  ASSERT_EQ(MainWindow().outer.bottom, 629);
  AppState& app = GetAppState();

  ASSERT_TRUE(SetWindowZoom(app, true));
  platform::Rect outer = MainWindow().outer;
  // 100 + 323 - 693 = -270, clamped to 0; 640 / 480 x 1040 = 1386.
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  EXPECT_EQ(outer.right, 1386);
  EXPECT_EQ(outer.bottom, 1040);
  EXPECT_EQ(app.scaleX, 2.15625);
  EXPECT_NEAR(app.scaleY, 991.0 / 480.0, 1e-6);
  EXPECT_TRUE(app.zoomed);

  ASSERT_TRUE(SetWindowZoom(app, false));
  outer = MainWindow().outer;
  // 0 + 693 - 320 = 373, 0 + 520 - 240 = 280.
  EXPECT_EQ(outer.left, 373);
  EXPECT_EQ(outer.top, 280);
  EXPECT_EQ(outer.right - outer.left, 646);
  EXPECT_EQ(outer.bottom - outer.top, 529);
  EXPECT_EQ(app.scaleX, 1.0);
  EXPECT_EQ(app.scaleY, 1.0);
  EXPECT_FALSE(app.zoomed);
}

// From a 640 x 480 window at 100, 100 with a frame of 6 by 49. Where the
// classic window (4:3 outer size, y = 0, down to the work area's bottom) lies
// inside the work area it is kept; elsewhere the window is the largest exact
// 4:3 client area whose window fits the work area, centred in it.
TEST_F(MenuTest, ZoomedWindowFitsTheWorkArea) {
  struct Case {
    const char* name;
    platform::Rect work;
    platform::Rect zoomed;
    int32_t clientW;
    int32_t clientH;
  };
  const Case cases[] = {
      {"4:3", {0, 0, 1600, 1200}, {0, 0, 1600, 1200}, 1594, 1151},
      {"16:9 with a taskbar", {0, 0, 1920, 1040}, {0, 0, 1386, 1040}, 1380, 991},
      {"16:9", {0, 0, 1920, 1080}, {0, 0, 1440, 1080}, 1434, 1031},
      {"800 x 600, clamped at the right", {0, 0, 800, 600}, {0, 0, 800, 600}, 794, 551},
      // 1365 wide would not fit: 318 steps of 4 x 3 in 1274 x 975.
      {"5:4", {0, 0, 1280, 1024}, {1, 10, 1279, 1013}, 1272, 954},
      {"portrait", {0, 0, 1080, 1920}, {1, 533, 1079, 1386}, 1072, 804},
      // The classic window would cover a panel at the top or at the side.
      {"16:9, panel on top", {0, 32, 1920, 1080}, {291, 32, 1629, 1080}, 1332, 999},
      {"16:9, dock on the left", {64, 0, 1920, 1080}, {303, 1, 1681, 1079}, 1372, 1029},
  };
  AppState& app = GetAppState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Fake().workArea = c.work;
    app.zoomed = false;
    MainWindow().outer = {100, 100, 746, 629};
    ASSERT_TRUE(SetWindowZoom(app, true));
    const platform::Rect outer = MainWindow().outer;
    EXPECT_EQ(outer.left, c.zoomed.left);
    EXPECT_EQ(outer.top, c.zoomed.top);
    EXPECT_EQ(outer.right, c.zoomed.right);
    EXPECT_EQ(outer.bottom, c.zoomed.bottom);
    EXPECT_GE(outer.left, c.work.left);
    EXPECT_GE(outer.top, c.work.top);
    EXPECT_LE(outer.right, c.work.right);
    EXPECT_LE(outer.bottom, c.work.bottom);
    EXPECT_EQ(outer.right - outer.left - 6, c.clientW);
    EXPECT_EQ(outer.bottom - outer.top - 49, c.clientH);
    // The scales are the client area's, whichever window it is.
    EXPECT_NEAR(app.scaleX, c.clientW / 640.0, 1e-6);
    EXPECT_NEAR(app.scaleY, c.clientH / 480.0, 1e-6);

    // Zoomed off, the 640 x 480 client area comes back.
    ASSERT_TRUE(SetWindowZoom(app, false));
    EXPECT_EQ(MainWindow().outer.right - MainWindow().outer.left, 646);
    EXPECT_EQ(MainWindow().outer.bottom - MainWindow().outer.top, 529);
  }
}

// The restored zoom is sized before a window manager has framed the window;
// once shown, the refit sizes it for the frame it has then.
TEST_F(MenuTest, RefitSizesAZoomedWindowForItsFrameAndLeavesAnUnzoomedOneAlone) {
  fake::FakeState& state = fake::Fake();
  state.workArea = {0, 0, 1280, 1024};
  AppState& app = GetAppState();
  MainWindow().outer = {320, 272, 960, 752};
  state.frameWidth = 0;
  state.frameHeight = 20;  // the menu bar alone
  ASSERT_TRUE(SetWindowZoom(app, true));
  // Frameless it takes the whole width: 1280 x 960 and the menu bar.
  EXPECT_EQ(MainWindow().outer.right - MainWindow().outer.left, 1280);
  EXPECT_EQ(MainWindow().outer.bottom - MainWindow().outer.top, 980);

  state.frameWidth = 6;
  state.frameHeight = 49;
  EXPECT_TRUE(RefitWindowZoom(app));
  const platform::Rect outer = MainWindow().outer;
  EXPECT_EQ(outer.left, 1);
  EXPECT_EQ(outer.top, 10);
  EXPECT_EQ(outer.right, 1279);
  EXPECT_EQ(outer.bottom, 1013);
  EXPECT_NEAR(app.scaleX, 1272 / 640.0, 1e-6);
  EXPECT_NEAR(app.scaleY, 954 / 480.0, 1e-6);
  EXPECT_TRUE(app.zoomed);

  ASSERT_TRUE(SetWindowZoom(app, false));
  const platform::Rect unzoomed = MainWindow().outer;
  EXPECT_TRUE(RefitWindowZoom(app));
  EXPECT_EQ(MainWindow().outer.left, unzoomed.left);
  EXPECT_EQ(MainWindow().outer.right, unzoomed.right);
  EXPECT_EQ(app.scaleX, 1.0);
}

TEST_F(MenuTest, ZoomKeepsTheWindowOnTheWorkArea) {
  struct Case {
    platform::Rect before;
    bool on;
    int32_t left;
    int32_t top;
  };
  const Case cases[] = {
      // Centred on a window near the right edge, the zoomed one would pass it.
      {{1500, 100, 2146, 629}, true, 1920 - 1386, 0},
      // Centred where it fits.
      {{700, 300, 1346, 829}, true, 700 + 323 - 693, 0},
      // Zoomed off near the bottom right: the client size decides the clamp.
      {{1000, 600, 2386, 1640}, false, 1920 - 640, 1040 - 480},
      // Off the top left.
      {{-900, -900, 486, 140}, false, 0, 0},
  };
  AppState& app = GetAppState();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before.left << "," << c.before.top << " on " << c.on);
    app.zoomed = !c.on;
    MainWindow().outer = c.before;
    SetWindowZoom(app, c.on);
    EXPECT_EQ(MainWindow().outer.left, c.left);
    EXPECT_EQ(MainWindow().outer.top, c.top);
  }
}

TEST_F(MenuTest, ZoomToTheModeAlreadyInMovesNothing) {
  AppState& app = GetAppState();
  MainWindow().outer = {5, 6, 651, 535};
  app.scaleX = 3.0;  // left alone as well
  EXPECT_TRUE(SetWindowZoom(app, false));
  EXPECT_EQ(MainWindow().outer.left, 5);
  EXPECT_EQ(MainWindow().outer.right, 651);
  EXPECT_EQ(app.scaleX, 3.0);
  ASSERT_TRUE(SetWindowZoom(app, true));
  const platform::Rect zoomed = MainWindow().outer;
  MainWindow().outer = {1, 2, 3, 4};
  EXPECT_TRUE(SetWindowZoom(app, true));
  EXPECT_EQ(MainWindow().outer.right, 3);
  EXPECT_NE(zoomed.right, 3);
}

TEST_F(MenuTest, MaximisedSizeIsTheZoomedSizeCentredOnTheScreen) {
  platform::MinMaxInfo info{};
  info.minTrackSize = {11, 12};
  EXPECT_TRUE(
      OnGetMinMaxInfo(Window(), platform::WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info)));
  EXPECT_EQ(info.maxSize.x, 1386);
  EXPECT_EQ(info.maxSize.y, 1040);
  EXPECT_EQ(info.maxPosition.x, 960 - 693);
  EXPECT_EQ(info.maxPosition.y, 0);
  EXPECT_EQ(info.minTrackSize.x, 11);
  EXPECT_EQ(info.minTrackSize.y, 12);

  // Narrower than 4:3, the maximised window is the zoomed one that fits.
  fake::Fake().workArea = {0, 0, 1280, 1024};
  EXPECT_TRUE(
      OnGetMinMaxInfo(Window(), platform::WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info)));
  EXPECT_EQ(info.maxSize.x, 1278);
  EXPECT_EQ(info.maxSize.y, 1003);
  EXPECT_EQ(info.maxPosition.x, 1);
  EXPECT_EQ(info.maxPosition.y, 10);
}

}  // namespace
