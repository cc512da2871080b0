// The main window's creation, the handler table and the window procedure's
// rule: every matching handler runs, and default processing happens only
// when none of them took the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/menu_commands.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_fixture.h"

namespace {

// A message that no built-in handler takes.
constexpr uint32_t kTestMessage = 0x0400;

// The log is one static list because the handlers are plain functions with no object to keep state
// in. It outlives a single test, so whoever reads it must clear it first.
std::vector<std::string>& HandlerLog() {
  static std::vector<std::string> log;
  return log;
}

// Each value of Result makes a separate function with its own address. That lets a test choose the
// return value through a bare function pointer and later tell which variant it holds by comparing
// pointers.
template <bool Result>
bool FirstHandler(platform::WindowHandle, uint32_t, uintptr_t wParam, intptr_t lParam) {
  HandlerLog().push_back("first " + std::to_string(wParam) + " " + std::to_string(lParam));
  return Result;
}

template <bool Result>
bool SecondHandler(platform::WindowHandle, uint32_t, uintptr_t wParam, intptr_t lParam) {
  HandlerLog().push_back("second " + std::to_string(wParam) + " " + std::to_string(lParam));
  return Result;
}

// The whole recorded text must match, so the caller spells out the message number after the call's
// name.
int CountCalls(const std::string& call) {
  const auto& calls = fake::Fake().calls;
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Counts the quit messages still waiting in the fake queue. A test that sends several messages
// must clear the queue between them or earlier ones are counted too.
int QuitMessagesQueued() {
  const auto& queue = fake::Fake().queue;
  return static_cast<int>(std::count_if(queue.begin(), queue.end(), [](const platform::Message& m) {
    return m.message == platform::WM_QUIT;
  }));
}

class WindowHostTest : public apptest::AppFixture {
 protected:
  // The base set-up runs first, since the window is made on the state it prepares. The log is
  // cleared because the previous test's entries would still be in it.
  void SetUp() override {
    AppFixture::SetUp();
    HandlerLog().clear();
    CreateWindowAndDevices();
  }
};

TEST_F(WindowHostTest, CreationStateHoldsTheTwoBuiltInHandlers) {
  const WindowHost fresh = NewWindowHost();
  // The count is asserted before the entries are read, so a table of another size ends the test
  // here.
  ASSERT_EQ(fresh.count, 2);
  EXPECT_EQ(fresh.handlers[0].message, platform::WM_CLOSE);
  EXPECT_EQ(fresh.handlers[0].handler, &OnClose);
  EXPECT_EQ(fresh.handlers[1].message, platform::WM_KEYDOWN);
  EXPECT_EQ(fresh.handlers[1].handler, &OnKeyDown);
  EXPECT_EQ(fresh.window, nullptr);
}

TEST_F(WindowHostTest, MainWindowIsMadeHiddenWithAClientAreaOf640By480) {
  const fake::FakeState& state = fake::Fake();
  EXPECT_STREQ(state.windowClass.className, "flipwell");
  EXPECT_EQ(state.windowClass.iconId, 500);
  EXPECT_EQ(state.windowClass.menu, FindMenuResource(199));
  const fake::FakeWindow& window = MainWindow();
  EXPECT_EQ(window.title, "Flipwell");
  EXPECT_EQ(window.style, 0xCA0000u);
  EXPECT_FALSE(window.visible);
  // The fake frame is 6 wide and 49 high with the menu bar.
  EXPECT_EQ(window.outer.right - window.outer.left, 646);
  // 480 rows of client area plus the 49 of the frame give 529, just as 640 + 6 gives 646 across.
  EXPECT_EQ(window.outer.bottom - window.outer.top, 529);
}

TEST_F(WindowHostTest, ClassThatCannotBeRegisteredFailsWithoutAWindow) {
  // SetUp has already made a window. Without this reset the null handle and the empty window list
  // checked below would not show what the failed call did.
  apptest::ResetProgram();
  fake::Fake().failRegisterClass = true;
  EXPECT_FALSE(
      CreateMainWindow(BuildWindowConfig(platform::Rect{0, 0, 640, 480}), GetWindowHost()));
  EXPECT_EQ(GetWindowHost().window, nullptr);
  EXPECT_TRUE(fake::Fake().windows.empty());
}

// The four cases are all combinations of two results. The second handler must run even when the
// first returned true, and a single true is enough to hold back default processing.
TEST_F(WindowHostTest, EveryMatchingHandlerRunsAndAnyTrueOneStopsDefaultProcessing) {
  struct Case {
    MessageHandlerFn first;
    MessageHandlerFn second;
    bool defaultProcessing;
  };
  const Case cases[] = {
      {FirstHandler<true>, SecondHandler<true>, false},
      {FirstHandler<true>, SecondHandler<false>, false},
      {FirstHandler<false>, SecondHandler<true>, false},
      {FirstHandler<false>, SecondHandler<false>, true},
  };
  // The handle is fetched before the loop because each case overwrites the host, and a new host
  // starts with a null window.
  const platform::WindowHandle window = Window();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "first true " << (c.first == FirstHandler<true>) << ", second true "
                 << (c.second == SecondHandler<true>));
    // A fresh table for each case keeps the handlers of earlier cases from running again and
    // adding lines to the log.
    GetWindowHost() = NewWindowHost();
    GetWindowHost().window = window;
    HandlerLog().clear();
    // The recorded calls are emptied too, so the count of default calls below belongs to this case
    // alone.
    fake::Fake().calls.clear();
    ASSERT_TRUE(RegisterMessageHandler(kTestMessage, c.first));
    // A handler for another message between them must not run.
    ASSERT_TRUE(RegisterMessageHandler(kTestMessage + 1, FirstHandler<true>));
    ASSERT_TRUE(RegisterMessageHandler(kTestMessage, c.second));

    EXPECT_EQ(Send(kTestMessage, 7, 9), 0);
    // The exact list checks three things at once: both handlers ran, in the order of registration,
    // and the one for the other message did not, as it would have added another "first 7 9".
    EXPECT_EQ(HandlerLog(), (std::vector<std::string>{"first 7 9", "second 7 9"}));
    EXPECT_EQ(CountCalls("DefaultWindowProcedure " + std::to_string(kTestMessage)),
              c.defaultProcessing ? 1 : 0);
  }
}

TEST_F(WindowHostTest, MessageWithoutAHandlerGoesToDefaultProcessing) {
  ASSERT_TRUE(RegisterMessageHandler(kTestMessage, FirstHandler<true>));
  // The message is one that neither the built-in handlers nor the one just registered asks for, so
  // the table is searched without a match.
  Send(kTestMessage + 5, 1, 2);
  EXPECT_TRUE(HandlerLog().empty());
  EXPECT_EQ(CountCalls("DefaultWindowProcedure " + std::to_string(kTestMessage + 5)), 1);
}

TEST_F(WindowHostTest, FullTableRefusesTheThirtyThirdHandlerAndStaysAsItWas) {
  // Starts at 2 because the built-in handlers hold the first two entries. The messages used begin
  // at kTestMessage + 2, which leaves kTestMessage itself free for the refused handler.
  for (int i = 2; i < kMaxMessageHandlers; ++i) {
    ASSERT_TRUE(RegisterMessageHandler(kTestMessage + i, FirstHandler<true>)) << i;
  }
  // A copy, not a reference: it has to keep the table as it was before the refused call, while the
  // reference taken below shows the live one.
  const WindowHost before = GetWindowHost();
  EXPECT_FALSE(RegisterMessageHandler(kTestMessage, SecondHandler<true>));
  const WindowHost& after = GetWindowHost();
  EXPECT_EQ(after.count, kMaxMessageHandlers);
  for (int i = 0; i < kMaxMessageHandlers; ++i) {
    EXPECT_EQ(after.handlers[i].message, before.handlers[i].message) << i;
    EXPECT_EQ(after.handlers[i].handler, before.handlers[i].handler) << i;
  }
  // The refused handler is not reached.
  Send(kTestMessage);
  // None of the registered handlers asks for kTestMessage, so a line in the log could come only
  // from the refused one.
  EXPECT_TRUE(HandlerLog().empty());
}

TEST_F(WindowHostTest, CloseAndEscapePostQuitAndOtherKeysGetDefaultProcessing) {
  struct Case {
    uint32_t message;
    uintptr_t wParam;
    bool quits;
  };
  // The key-up case carries the same key as the quitting one, which shows that the message counts
  // and not just the key. The 'A' case shows the reverse.
  const Case cases[] = {
      {platform::WM_CLOSE, 0, true},
      {platform::WM_KEYDOWN, platform::VK_ESCAPE, true},
      {platform::WM_KEYDOWN, 'A', false},
      {platform::WM_KEYUP, platform::VK_ESCAPE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << c.message << ", key " << c.wParam);
    // A quit message left from an earlier case would be counted again, so queue and calls both
    // start empty.
    fake::Fake().queue.clear();
    fake::Fake().calls.clear();
    EXPECT_EQ(Send(c.message, c.wParam), 0);
    EXPECT_EQ(QuitMessagesQueued(), c.quits ? 1 : 0);
    // Quitting and default processing exclude each other here: a handler that posts quit has taken
    // the message, so the default call is expected exactly when no quit is.
    EXPECT_EQ(CountCalls("DefaultWindowProcedure " + std::to_string(c.message)), c.quits ? 0 : 1);
  }
  // Closing never destroys the window; the teardown does.
  EXPECT_FALSE(MainWindow().destroyed);
}

TEST_F(WindowHostTest, RepeatedEscapePostsQuitEachTime) {
  Send(platform::WM_KEYDOWN, platform::VK_ESCAPE);
  Send(platform::WM_KEYDOWN, platform::VK_ESCAPE);
  // The queue is not cleared between the two key presses, so both quit messages must still be in
  // it. A second Escape is neither swallowed nor merged with the first.
  EXPECT_EQ(QuitMessagesQueued(), 2);
}

}  // namespace
