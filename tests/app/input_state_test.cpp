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

// A handler is a plain function and cannot reach the fixture, so the record is a static shared by
// the tests; SetUp empties it.
std::vector<uint32_t>& Dispatched() {
  static std::vector<uint32_t> messages;
  return messages;
}

// Notes the message number in order of arrival. Returning true reports the message as handled.
bool RecordMessage(platform::WindowHandle, uint32_t message, uintptr_t, intptr_t) {
  Dispatched().push_back(message);
  return true;
}

// Runs the pump against a real window procedure with a window and devices, but without the
// start-up loading. Tests queue messages on the fake, pump them all, then take the edge update as
// the next frame would.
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
    // Turns the presses taken since the last update into pressEdge and clears the edges of the
    // update before. Call it once per phase: a second call in a row would wipe the edge a test
    // wants to see.
    UpdateMouseEdges(GetMouseState());
    return GetMouseState();
  }
};

// The press edge of each button for a table of pump phases. A press taken in
// a phase gives one edge at the next update whether or not its release came
// too (a tap delivers both at once), and one edge however many presses came;
// a held button, a release alone and a button still held on coming back into
// the window give none.
struct MouseInput {
  uint32_t message;
  int32_t x;
  int32_t y;
};
// The buttons after one phase's messages and the edge update that follows.
struct AfterUpdate {
  // May be empty: then only the edge update runs, which shows that an edge lasts for one update.
  std::vector<MouseInput> phase;
  bool leftEdge;
  bool leftDown;
  // The place of the last press, not of the pointer. Moves and releases leave it alone, and it
  // stays 0, 0 until the first press.
  int32_t leftX;
  int32_t leftY;
  bool rightEdge;
  bool rightDown;
};
// The updates of a case build on each other, from a fresh MouseState at its start.
struct EdgeCase {
  const char* name;
  std::vector<AfterUpdate> updates;
};

constexpr uint32_t kLeftDown = platform::WM_LBUTTONDOWN;
constexpr uint32_t kLeftUp = platform::WM_LBUTTONUP;
constexpr uint32_t kRightDown = platform::WM_RBUTTONDOWN;
constexpr uint32_t kRightUp = platform::WM_RBUTTONUP;
constexpr uint32_t kMove = platform::WM_MOUSEMOVE;
constexpr uint32_t kLeave = platform::WM_MOUSELEAVE;

// Each row lists a phase's messages, then the left edge, down, x and y, then the right edge and
// down. In the first case the press at 10, 20 and its release come in one phase, so the update
// gives an edge with the button already up; the empty phase after it has no edge but keeps 10, 20.
TEST_F(PumpTest, EachPressTakenGivesItsButtonOneEdgeAtTheNextUpdate) {
  const EdgeCase cases[] = {
      {"press and release in one phase",
       {{{{kLeftDown, 10, 20}, {kLeftUp, 10, 20}}, true, false, 10, 20, false, false},
        {{}, false, false, 10, 20, false, false}}},
      {"press and release in two phases",
       {{{{kLeftDown, 10, 20}}, true, true, 10, 20, false, false},
        {{{kLeftUp, 10, 20}}, false, false, 10, 20, false, false},
        {{}, false, false, 10, 20, false, false}}},
      {"press, release and a second press in one phase",
       {{{{kLeftDown, 10, 20}, {kLeftUp, 10, 20}, {kLeftDown, 300, 400}},
         true,
         true,
         300,
         400,
         false,
         false},
        {{}, false, true, 300, 400, false, false}}},
      {"two whole taps in one phase",
       {{{{kLeftDown, 10, 20}, {kLeftUp, 10, 20}, {kLeftDown, 300, 400}, {kLeftUp, 300, 400}},
         true,
         false,
         300,
         400,
         false,
         false},
        {{}, false, false, 300, 400, false, false}}},
      {"a release and a new press in the phase after a press",
       {{{{kLeftDown, 10, 20}}, true, true, 10, 20, false, false},
        {{{kLeftUp, 10, 20}, {kLeftDown, 30, 40}, {kLeftUp, 30, 40}},
         true,
         false,
         30,
         40,
         false,
         false}}},
      {"a button held across updates while the pointer moves",
       {{{{kLeftDown, 10, 20}}, true, true, 10, 20, false, false},
        {{{kMove, 500, 400}}, false, true, 10, 20, false, false},
        {{}, false, true, 10, 20, false, false},
        {{{kLeftUp, 500, 400}}, false, false, 10, 20, false, false}}},
      {"a release taken alone", {{{{kLeftUp, 10, 20}}, false, false, 0, 0, false, false}}},
      {"leaving with both buttons held, coming back held, then a new press",
       {{{{kLeftDown, 10, 20}, {kRightDown, 30, 40}}, true, true, 10, 20, true, true},
        {{{kLeave, 0, 0}}, false, false, 10, 20, false, false},
        {{{kMove, 11, 21}}, false, false, 10, 20, false, false},
        {{}, false, false, 10, 20, false, false},
        {{{kLeftDown, 12, 22}}, true, true, 12, 22, false, false}}},
      {"a press and the leave in one phase",
       {{{{kLeftDown, 10, 20}, {kLeave, 0, 0}}, true, false, 10, 20, false, false}}},
      {"a left tap while the right button is held",
       {{{{kRightDown, 30, 40}}, false, false, 0, 0, true, true},
        {{{kLeftDown, 10, 20}, {kLeftUp, 10, 20}}, true, false, 10, 20, false, true},
        {{{kRightUp, 30, 40}}, false, false, 10, 20, false, false}}},
      {"a right tap while the left button is held",
       {{{{kLeftDown, 10, 20}}, true, true, 10, 20, false, false},
        {{{kRightDown, 30, 40}, {kRightUp, 30, 40}}, false, true, 10, 20, true, false}}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the button state starts over here. The pump keeps its leave flag elsewhere, so that
    // carries on from one case to the next.
    GetMouseState() = MouseState{};
    for (size_t u = 0; u < c.updates.size(); ++u) {
      // The index of the update is traced along with the case name, since one case checks several
      // updates.
      SCOPED_TRACE(u);
      const AfterUpdate& expected = c.updates[u];
      for (const MouseInput& input : expected.phase)
        fake::PostMouse(input.message, input.x, input.y);
      // Runs after the whole phase is queued, so a press and its release both arrive between two
      // edge updates.
      PumpAll();
      const MouseState& mouse = NextFrame();
      EXPECT_EQ(mouse.left.pressEdge, expected.leftEdge);
      EXPECT_EQ(mouse.left.down, expected.leftDown);
      EXPECT_EQ(mouse.left.x, expected.leftX);
      EXPECT_EQ(mouse.left.y, expected.leftY);
      EXPECT_EQ(mouse.right.pressEdge, expected.rightEdge);
      EXPECT_EQ(mouse.right.down, expected.rightDown);
    }
  }
}

// The low half of lParam is x and the high half is y: 0xFFFE8001 gives x 0x8001 = 32769 and y
// 0xFFFE = 65534. Read as signed 16-bit values they would come out as -32767 and -2.
TEST_F(PumpTest, PositionIsTheFullUnsignedSixteenBitsOfEachHalf) {
  // A zoomed window on a large screen gives client positions above 32767.
  fake::Fake().queue.push_back(
      {Window(), platform::WM_LBUTTONDOWN, 0, static_cast<intptr_t>(0xFFFE8001u)});
  PumpAll();
  EXPECT_EQ(GetMouseState().left.x, 0x8001);
  EXPECT_EQ(GetMouseState().left.y, 0xFFFE);
}

// Starts with the flag clear, which the fixture's reset sees to. Three moves make one request, the
// leave message clears the flag, and three more moves bring the total to 2, not 6.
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
    // Every coordinate is different, so a position stored for the wrong button, or taken from the
    // release at 5, 6, would show in the checks below.
    fake::PostMouse(platform::WM_LBUTTONDOWN, 1, 2);
    fake::PostMouse(platform::WM_RBUTTONDOWN, 3, 4);
    fake::PostMouse(c.release, 5, 6);
    PumpAll();
    const MouseState& mouse = NextFrame();
    EXPECT_EQ(mouse.left.down, c.leftDown);
    EXPECT_EQ(mouse.right.down, c.rightDown);
    // Both presses were taken, so both buttons have their edge.
    EXPECT_TRUE(mouse.left.pressEdge);
    EXPECT_TRUE(mouse.right.pressEdge);
    EXPECT_EQ(mouse.left.x, 1);
    EXPECT_EQ(mouse.right.x, 3);
    EXPECT_EQ(mouse.right.y, 4);
  }
}

// Handlers are registered for all eight messages, so whichever one the pump passes on to the
// window is recorded. WM_QUIT is queued first, which also shows that the messages behind it are
// still taken.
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

// The result does not tell that the program should end; a loop has to look at the quit flag.
TEST_F(PumpTest, QuitMessageSetsQuitAndThePumpStillReturnsTrue) {
  platform::PostQuitMessage(0);
  EXPECT_TRUE(PumpMessage(GetAppState()));
  EXPECT_TRUE(GetAppState().quit);
}

TEST_F(PumpTest, AtMostOneMessagePerCallThenAYieldOrAWait) {
  fake::PostKey('A');
  fake::PostKey('B');
  // Counted from here, since creating the window and devices may have yielded already.
  const int yields = fake::Fake().yieldCount;
  // Takes A and leaves B in the queue, with one yield.
  PumpMessage(GetAppState());
  EXPECT_EQ(fake::Fake().queue.size(), 1u);
  EXPECT_EQ(fake::Fake().yieldCount, yields + 1);

  // With time to spare and nothing queued, the pump waits for a message
  // instead of spinning, until its deadline and no longer.
  PumpMessage(GetAppState());
  const uint32_t before = fake::Fake().now;
  // Returns false because no message was taken. The clock moves exactly the 9 milliseconds to the
  // deadline, and the yield count stays at 2 more than at the start, so the wait is not made of
  // yields.
  EXPECT_FALSE(PumpMessageUntil(GetAppState(), before + 9));
  EXPECT_EQ(fake::Fake().now - before, 9u);
  EXPECT_EQ(fake::Fake().yieldCount, yields + 2);
}

// Stands for a slow handler by moving the fake clock 4 milliseconds on.
bool TakesFourMilliseconds(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) {
  fake::Fake().now += 4;
  return true;
}

TEST_F(PumpTest, WaitEndsAtTheDeadlineHoweverLongTheMessageTook) {
  // The time the handler takes is part of the wait, also across the clock's wrap;
  // a deadline already past only yields.
  ASSERT_TRUE(RegisterMessageHandler(0x0400, TakesFourMilliseconds));
  // With yields taking no time, only the handler and the wait move the clock, so the end times can
  // be checked exactly.
  fake::Fake().advancePerYield = 0;
  // The second start wraps: 0xFFFFFFFE + 10 is 8 in 32 bits, so the deadline is a smaller number
  // than the start. A plain comparison of the two would take it as already past.
  for (uint32_t start : {1000u, 0xFFFFFFFEu}) {
    SCOPED_TRACE(start);
    fake::Fake().now = start;
    ASSERT_TRUE(platform::PostPlatformMessage(Window(), 0x0400, 0, 0));
    EXPECT_TRUE(PumpMessageUntil(GetAppState(), start + 10));
    // From 1000 the handler ends at 1004, and only the 6 milliseconds left are waited, up to 1010.
    // Waiting the full 10 after the handler would end at 1014.
    EXPECT_EQ(fake::Fake().now, start + 10);
    const int yields = fake::Fake().yieldCount;
    ASSERT_TRUE(platform::PostPlatformMessage(Window(), 0x0400, 0, 0));
    // The clock stands at start + 10 and the handler takes it to start + 14, 2 past the deadline.
    // No wait follows, only one yield.
    EXPECT_TRUE(PumpMessageUntil(GetAppState(), start + 12));
    EXPECT_EQ(fake::Fake().now, start + 14);
    EXPECT_EQ(fake::Fake().yieldCount, yields + 1);
  }
}

// An edge needs the key down in this snapshot and up in the one before, so three snapshots of a
// held key give true, false, false.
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
  // The release has to be seen by a snapshot, or the next press would look like the same hold and
  // give no edge.
  TakeKeyboardSnapshot(keyboard);
  EXPECT_FALSE(keyboard.down['A']);
  // Bit 0 is set as well as bit 7; the key still counts as down.
  fake::Fake().keys['A'] = 0x81;
  TakeKeyboardSnapshot(keyboard);
  EXPECT_TRUE(keyboard.pressEdge['A']);
}

}  // namespace
