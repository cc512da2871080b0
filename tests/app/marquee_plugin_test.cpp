// The menu-bar plug-in: bound with all five entry points, released unused
// with four, forwarded the owner-drawn item requests, and unloaded last,
// after the window is gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/marquee_plugin.h"
#include "app/menu_commands.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "platform/fake/fake_platform.h"
#include "plugins/marquee.h"
#include "tests/app/app_test_fixture.h"

namespace {

std::string Pointer(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

class PlugInTest : public apptest::AppFixture {
 protected:
  // Puts one of the fixture libraries where the program looks for the plug-in.
  void InstallPlugIn(const char* library) {
    std::filesystem::create_directories("data");
    std::filesystem::copy_file(library, "data/Marquee.dll",
                               std::filesystem::copy_options::overwrite_existing);
  }

  // The calls the plug-in saw, one per line, in order.
  std::vector<std::string> PlugInCalls() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile("marquee_calls.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string InitializeLine() const {
    return "Initialize " + Pointer(Window()) + " 0 204 151 visible=0 checked=0";
  }
};

TEST_F(PlugInTest, BoundPlugInIsSetUpOnTheHiddenWindowBeforeTheMenuCommands) {
  InstallPlugIn(MARQUEE_FIXTURE_FULL);
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(PlugInCalls(), (std::vector<std::string>{"SetTextMaxBytes 50", InitializeLine()}));
  for (const std::string& line : fake::Fake().debugLines)
    EXPECT_NE(line, "not found Marquee.dll\n");
  const WindowHost& host = GetWindowHost();
  ASSERT_EQ(host.count, 5);
  EXPECT_EQ(host.handlers[2].message, platform::WM_MEASUREITEM);
  EXPECT_EQ(host.handlers[2].handler, &OnMeasureItem);
  EXPECT_EQ(host.handlers[3].message, platform::WM_DRAWITEM);
  EXPECT_EQ(host.handlers[3].handler, &OnDrawItem);
  EXPECT_EQ(host.handlers[4].message, platform::WM_COMMAND);
  // Its own item at the end of the menu bar, numbered just above the program's commands.
  EXPECT_EQ(MainWindow().ownerDrawnItems, std::vector<int32_t>{204});
}

TEST_F(PlugInTest, OwnerDrawnRequestsAreForwardedOnceWithTheSameRecord) {
  InstallPlugIn(MARQUEE_FIXTURE_FULL);
  ASSERT_TRUE(StartUp());
  fake::Fake().calls.clear();

  MqMeasureItem measure{204, 0, 0};
  EXPECT_EQ(Send(platform::WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure)), 0);
  EXPECT_EQ(measure.width, 120u);
  EXPECT_EQ(measure.height, 19u);
  uint32_t pixels[4] = {};
  MqDrawItem draw{204, MQ_ITEM_SELECTED, pixels, 2, 2, 8};
  EXPECT_EQ(Send(platform::WM_DRAWITEM, 0, reinterpret_cast<intptr_t>(&draw)), 0);

  const std::vector<std::string> calls = PlugInCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2], "InitMenuItem " + Pointer(&measure));
  EXPECT_EQ(calls[3], "DrawMenuItem " + Pointer(&draw));
  EXPECT_TRUE(fake::Fake().calls.empty()) << "no default processing";
}

TEST_F(PlugInTest, PlugInWithoutOneEntryPointIsReleasedAndNeverCalled) {
  InstallPlugIn(MARQUEE_FIXTURE_FOUR);
  ASSERT_TRUE(StartUp());
  // Loaded, released at once: nothing but the unloading.
  EXPECT_EQ(PlugInCalls(), std::vector<std::string>{"Unload"});
  EXPECT_EQ(fake::Fake().debugLines.at(0), "not found Marquee.dll\n");
  const MarqueePlugin& plugin = GetMarqueePlugin();
  EXPECT_EQ(plugin.library, nullptr);
  EXPECT_EQ(plugin.initialize, nullptr);
  EXPECT_EQ(plugin.cleanup, nullptr);
  EXPECT_EQ(plugin.initMenuItem, nullptr);
  EXPECT_EQ(plugin.setTextMaxBytes, nullptr);
  EXPECT_EQ(GetWindowHost().count, 3);
  EXPECT_TRUE(MainWindow().ownerDrawnItems.empty());

  MqMeasureItem measure{204, 0, 0};
  fake::Fake().calls.clear();
  Send(platform::WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure));
  EXPECT_EQ(fake::Fake().calls, std::vector<std::string>{"DefaultWindowProcedure 44"});
  // The handlers themselves refuse while no plug-in is bound.
  EXPECT_FALSE(
      OnMeasureItem(Window(), platform::WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure)));
  EXPECT_FALSE(OnDrawItem(Window(), platform::WM_DRAWITEM, 0, 0));
  UnloadMarqueePlugin(GetMarqueePlugin());
  EXPECT_EQ(PlugInCalls(), std::vector<std::string>{"Unload"});
}

TEST_F(PlugInTest, FileThatIsNoLibraryCountsAsMissing) {
  WriteFile("data/Marquee.dll", "not a shared library");
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(fake::Fake().debugLines.at(0), "not found Marquee.dll\n");
  EXPECT_EQ(GetMarqueePlugin().library, nullptr);
  EXPECT_EQ(GetWindowHost().count, 3);
}

TEST_F(PlugInTest, CleanupComesAfterTheWindowIsDestroyedAndTheLibraryGoesLast) {
  InstallPlugIn(MARQUEE_FIXTURE_FULL);
  OnEachFrame([](int frame) {
    if (frame == 1) fake::PostKey(platform::VK_ESCAPE);
  });
  AppState& app = GetAppState();
  EXPECT_TRUE(RunApplication(app, BuildWindowConfig(platform::Rect{0, 0, 640, 480})));
  const std::vector<std::string> calls = PlugInCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "SetTextMaxBytes 50");
  EXPECT_EQ(calls[1].rfind("Initialize ", 0), 0u);
  EXPECT_NE(calls[1].find(" 0 204 151 visible=0 checked=0"), std::string::npos) << calls[1];
  EXPECT_EQ(calls[2], "Cleanup destroyed=1");
  EXPECT_EQ(calls[3], "Unload");
  EXPECT_EQ(GetMarqueePlugin().library, nullptr);
}

}  // namespace
