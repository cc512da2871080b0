// The pump and the input state it keeps: button levels taken from mouse
// messages, one-frame press edges, the leave notification, the quit
// message, and the keyboard snapshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/input_state.h"
#include "app/input_state_test_access.h"
#include "app/window_host.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_fixture.h"

namespace {

std::vector<uint32_t>& Dispatched() {
  static std::vector<uint32_t> messages;
  return messages;
}

bool RecordMessage(platform::WindowHandle, uint32_t message, uintptr_t, intptr_t) {
  Dispatched().push_back(message);
  return true;
}

class PumpTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Dispatched().clear();
    CreateWindowAndDevices();
  }

  // One pump phase: every queued message, as the frame loop takes them.
  void PumpAll() {
    while (!fake::Fake().queue.empty()) ASSERT_TRUE(PumpMessage(GetAppState()));
  }
  // The start of the next frame: the edge update.
  const MouseState& NextFrame() {
    UpdateMouseEdges(GetMouseState());
    return GetMouseState();
  }
};

TEST_F(PumpTest, HeldPressGivesAnEdgeInExactlyOneFrame) {
  fake::PostMouse(platform::WM_LBUTTONDOWN, 10, 20);
  PumpAll();
  std::vector<bool> edges;
  for (int frame = 0; frame < 5; ++frame) edges.push_back(NextFrame().left.pressEdge);
  EXPECT_EQ(edges, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_TRUE(GetMouseState().left.down);
  EXPECT_EQ(GetMouseState().left.x, 10);
  EXPECT_EQ(GetMouseState().left.y, 20);
}

TEST_F(PumpTest, PressAndReleaseInOnePhaseLoseTheClick) {
  fake::PostMouse(platform::WM_LBUTTONDOWN, 10, 20);
  fake::PostMouse(platform::WM_LBUTTONUP, 10, 20);
  PumpAll();
  EXPECT_FALSE(NextFrame().left.pressEdge);
  EXPECT_FALSE(GetMouseState().left.down);
}

TEST_F(PumpTest, PressReleasePressInOnePhaseGivesOneEdgeAtTheSecondPosition) {
  fake::PostMouse(platform::WM_LBUTTONDOWN, 10, 20);
  fake::PostMouse(platform::WM_LBUTTONUP, 10, 20);
  fake::PostMouse(platform::WM_LBUTTONDOWN, 300, 400);
  PumpAll();
  EXPECT_TRUE(NextFrame().left.pressEdge);
  EXPECT_EQ(GetMouseState().left.x, 300);
  EXPECT_EQ(GetMouseState().left.y, 400);
  EXPECT_FALSE(NextFrame().left.pressEdge);
}

TEST_F(PumpTest, PositionIsTheFullUnsignedSixteenBitsOfEachHalf) {
  // A zoomed window on a large screen gives client positions above 32767.
  fake::Fake().queue.push_back(
      {Window(), platform::WM_LBUTTONDOWN, 0, static_cast<intptr_t>(0xFFFE8001u)});
  PumpAll();
  EXPECT_EQ(GetMouseState().left.x, 0x8001);
  EXPECT_EQ(GetMouseState().left.y, 0xFFFE);
}

TEST_F(PumpTest, PointerMovesKeepThePositionOfThePress) {
  fake::PostMouse(platform::WM_LBUTTONDOWN, 10, 20);
  fake::PostMouse(platform::WM_MOUSEMOVE, 500, 400);
  PumpAll();
  EXPECT_EQ(GetMouseState().left.x, 10);
  EXPECT_EQ(GetMouseState().left.y, 20);
}

TEST_F(PumpTest, LeavingClearsTheHeldButtonAndComingBackGivesNoEdgeWithoutANewPress) {
  fake::PostMouse(platform::WM_LBUTTONDOWN, 10, 20);
  fake::PostMouse(platform::WM_RBUTTONDOWN, 30, 40);
  PumpAll();
  NextFrame();
  fake::Fake().queue.push_back({Window(), platform::WM_MOUSELEAVE, 0, 0});
  PumpAll();
  EXPECT_FALSE(GetMouseState().left.down);
  EXPECT_FALSE(GetMouseState().right.down);
  // Back in the window with the button still held: moves only.
  fake::PostMouse(platform::WM_MOUSEMOVE, 11, 21);
  PumpAll();
  EXPECT_FALSE(NextFrame().left.pressEdge);
  EXPECT_FALSE(NextFrame().left.pressEdge);
  fake::PostMouse(platform::WM_LBUTTONDOWN, 12, 22);
  PumpAll();
  EXPECT_TRUE(NextFrame().left.pressEdge);
}

TEST_F(PumpTest, LeaveNotificationIsRequestedOncePerEntry) {
  for (int i = 0; i < 3; ++i) fake::PostMouse(platform::WM_MOUSEMOVE, i, i);
  PumpAll();
  EXPECT_EQ(fake::Fake().mouseLeaveRequests, 1);
  EXPECT_TRUE(IsMouseLeaveArmed());
  fake::Fake().queue.push_back({Window(), platform::WM_MOUSELEAVE, 0, 0});
  PumpAll();
  EXPECT_FALSE(IsMouseLeaveArmed());
  for (int i = 0; i < 3; ++i) fake::PostMouse(platform::WM_MOUSEMOVE, i, i);
  PumpAll();
  EXPECT_EQ(fake::Fake().mouseLeaveRequests, 2);
}

TEST_F(PumpTest, EachButtonsReleaseLeavesTheOtherButtonAlone) {
  struct Case {
    uint32_t release;
    bool leftDown;
    bool rightDown;
  };
  const Case cases[] = {{platform::WM_RBUTTONUP, true, false},
                        {platform::WM_LBUTTONUP, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    GetMouseState() = MouseState{};
    fake::PostMouse(platform::WM_LBUTTONDOWN, 1, 2);
    fake::PostMouse(platform::WM_RBUTTONDOWN, 3, 4);
    fake::PostMouse(c.release, 5, 6);
    PumpAll();
    const MouseState& mouse = NextFrame();
    EXPECT_EQ(mouse.left.down, c.leftDown);
    EXPECT_EQ(mouse.right.down, c.rightDown);
    EXPECT_EQ(mouse.left.pressEdge, c.leftDown);
    EXPECT_EQ(mouse.right.pressEdge, c.rightDown);
    EXPECT_EQ(mouse.left.x, 1);
    EXPECT_EQ(mouse.right.x, 3);
    EXPECT_EQ(mouse.right.y, 4);
  }
}

TEST_F(PumpTest, MouseAndQuitMessagesAreTakenByThePumpAndOthersReachTheWindow) {
  for (uint32_t message : {platform::WM_QUIT, platform::WM_MOUSEMOVE, platform::WM_LBUTTONDOWN,
                           platform::WM_LBUTTONUP, platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP,
                           platform::WM_MOUSELEAVE, platform::WM_COMMAND}) {
    ASSERT_TRUE(RegisterMessageHandler(message, RecordMessage));
  }
  for (uint32_t message : {platform::WM_QUIT, platform::WM_MOUSEMOVE, platform::WM_LBUTTONDOWN,
                           platform::WM_LBUTTONUP, platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP,
                           platform::WM_MOUSELEAVE, platform::WM_COMMAND}) {
    fake::Fake().queue.push_back({Window(), message, 0, 0});
  }
  PumpAll();
  EXPECT_EQ(Dispatched(), std::vector<uint32_t>{platform::WM_COMMAND});
  EXPECT_TRUE(GetAppState().quit);
}

TEST_F(PumpTest, QuitMessageSetsQuitAndThePumpStillReturnsTrue) {
  platform::PostQuitMessage(0);
  EXPECT_TRUE(PumpMessage(GetAppState()));
  EXPECT_TRUE(GetAppState().quit);
}

TEST_F(PumpTest, AtMostOneMessagePerCallThenAYieldOrAWait) {
  fake::PostKey('A');
  fake::PostKey('B');
  const int yields = fake::Fake().yieldCount;
  PumpMessage(GetAppState());
  EXPECT_EQ(fake::Fake().queue.size(), 1u);
  EXPECT_EQ(fake::Fake().yieldCount, yields + 1);

  // With time to spare and nothing queued, the pump waits for a message
  // instead of spinning, until its deadline and no longer.
  PumpMessage(GetAppState());
  const uint32_t before = fake::Fake().now;
  EXPECT_FALSE(PumpMessageUntil(GetAppState(), before + 9));
  EXPECT_EQ(fake::Fake().now - before, 9u);
  EXPECT_EQ(fake::Fake().yieldCount, yields + 2);
}

bool TakesFourMilliseconds(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) {
  fake::Fake().now += 4;
  return true;
}

TEST_F(PumpTest, WaitEndsAtTheDeadlineHoweverLongTheMessageTook) {
  // The time the handler takes is part of the wait, also across the clock's wrap;
  // a deadline already past only yields.
  ASSERT_TRUE(RegisterMessageHandler(0x0400, TakesFourMilliseconds));
  fake::Fake().advancePerYield = 0;
  for (uint32_t start : {1000u, 0xFFFFFFFEu}) {
    SCOPED_TRACE(start);
    fake::Fake().now = start;
    ASSERT_TRUE(platform::PostPlatformMessage(Window(), 0x0400, 0, 0));
    EXPECT_TRUE(PumpMessageUntil(GetAppState(), start + 10));
    EXPECT_EQ(fake::Fake().now, start + 10);
    const int yields = fake::Fake().yieldCount;
    ASSERT_TRUE(platform::PostPlatformMessage(Window(), 0x0400, 0, 0));
    EXPECT_TRUE(PumpMessageUntil(GetAppState(), start + 12));
    EXPECT_EQ(fake::Fake().now, start + 14);
    EXPECT_EQ(fake::Fake().yieldCount, yields + 1);
  }
}

TEST_F(PumpTest, HeldKeyHasItsEdgeOnlyAtTheFirstSnapshotThatSeesItDown) {
  KeyboardState& keyboard = GetKeyboardState();
  fake::Fake().keys['A'] = 0x80;
  fake::Fake().keys['B'] = 0x01;  // only bit 7 means down
  std::vector<bool> edges;
  for (int snapshot = 0; snapshot < 3; ++snapshot) {
    TakeKeyboardSnapshot(keyboard);
    edges.push_back(keyboard.pressEdge['A']);
    EXPECT_TRUE(keyboard.down['A']);
    EXPECT_TRUE(keyboard.raw['A']);
    EXPECT_FALSE(keyboard.down['B']);
  }
  EXPECT_EQ(edges, (std::vector<bool>{true, false, false}));
  fake::Fake().keys['A'] = 0;
  TakeKeyboardSnapshot(keyboard);
  EXPECT_FALSE(keyboard.down['A']);
  fake::Fake().keys['A'] = 0x81;
  TakeKeyboardSnapshot(keyboard);
  EXPECT_TRUE(keyboard.pressEdge['A']);
}

}  // namespace
