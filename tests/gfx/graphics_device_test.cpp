// The graphics device: made for the window's client area before any zoom,
// released device first, and the text queue that every frame flushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/menu_commands.h"
#include "app/window_host.h"
#include "gfx/graphics_device.h"
#include "gfx/text_queue.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_fixture.h"

namespace {

// Brings up the window and devices through the application fixture, then checks what the graphics
// device and a text queue hold and which platform calls the fake recorded. The device is a global
// shared with the application code, so the tests release and remake that one object in place. The
// text queue is a local one that gets its font only after the devices exist.
class GraphicsDeviceTest : public apptest::AppFixture {};

TEST_F(GraphicsDeviceTest, TargetIsTheClientAreaOf640By480AndStaysSoWhenZoomed) {
  CreateWindowAndDevices();
  GraphicsDevice& graphics = GetGraphicsDevice();
  ASSERT_NE(graphics.device, nullptr);
  EXPECT_EQ(graphics.backBufferWidth, 640);
  EXPECT_EQ(graphics.backBufferHeight, 480);
  ASSERT_TRUE(SetWindowZoom(GetAppState(), true));
  EXPECT_TRUE(RenderFrame());
  EXPECT_EQ(graphics.backBufferWidth, 640);
  EXPECT_EQ(fake::Fake().presents, 1);
}

TEST_F(GraphicsDeviceTest, DeviceThatCannotBeMadeIsReported) {
  CreateWindowAndDevices();
  GraphicsDevice& graphics = GetGraphicsDevice();
  ReleaseGraphicsDevice(graphics);
  // The release cleared the system handle too; opening a new one leaves only the device itself to
  // fail.
  graphics.direct3d = platform::OpenGraphicsSystem();
  fake::Fake().failRenderDevice = true;
  EXPECT_FALSE(CreateGraphicsDevice(graphics, GetWindowHost().window));
  EXPECT_EQ(graphics.device, nullptr);
}

TEST_F(GraphicsDeviceTest, ReleaseTakesTheDeviceThenTheSystemEachOnlyOnce) {
  CreateWindowAndDevices();
  // The calls made during start-up are dropped, so the list holds the release alone.
  fake::Fake().calls.clear();
  GraphicsDevice& graphics = GetGraphicsDevice();
  ReleaseGraphicsDevice(graphics);
  EXPECT_EQ(fake::Fake().calls,
            (std::vector<std::string>{"ReleaseRenderDevice", "ReleaseGraphicsSystem"}));
  EXPECT_EQ(graphics.device, nullptr);
  EXPECT_EQ(graphics.direct3d, nullptr);
  ReleaseGraphicsDevice(graphics);
  EXPECT_EQ(fake::Fake().calls.size(), 2u);
}

TEST_F(GraphicsDeviceTest, TextFlushEmptiesTheQueueOnlyWithAFont) {
  TextQueue queue{};
  queue.count = 3;
  EXPECT_TRUE(FlushTextQueue(queue));
  EXPECT_EQ(queue.count, 3);  // no font: nothing drawn, nothing dropped

  CreateWindowAndDevices();
  EXPECT_TRUE(CreateTextFont(queue));
  EXPECT_NE(queue.font, nullptr);
  // The three entries that outlived the flush without a font are dropped when the font is made.
  EXPECT_EQ(queue.count, 0);
  EXPECT_FALSE(CreateTextFont(queue));
  queue.count = 2;
  EXPECT_TRUE(FlushTextQueue(queue));
  EXPECT_EQ(queue.count, 0);
}

}  // namespace
