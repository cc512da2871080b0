// The Qt back end's small services: the millisecond clock, the diagnostic
// output and the embedded resources; and failing in order without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace {

TEST(QtClock, CountsMillisecondsWithoutGoingBack) {
  const uint32_t start = platform::GetMilliseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Unsigned subtraction stays right when the 32-bit count wraps: a start of 4294967290 and a
  // later reading of 24 still give 30.
  const uint32_t elapsed = platform::GetMilliseconds() - start;
  EXPECT_GE(elapsed, 30u);
  // Milliseconds, not a finer unit.
  EXPECT_LT(elapsed, 30000u);
  platform::SetTimerResolution(1);
  platform::YieldProcessor();
  // Measured from the same start as before, so a clock that fell back after the two calls above
  // would give less than elapsed.
  EXPECT_GE(platform::GetMilliseconds() - start, elapsed);
}

// Writes three diagnostic texts with the given logging rules (none: the
// player's case). Qt reads the rules once, when a category is first used, so
// each case runs in a fresh process.
void WriteDiagnosticsWithRules(const char* rules) {
  if (rules != nullptr) {
    setenv("QT_LOGGING_RULES", rules, 1);
  } else {
    unsetenv("QT_LOGGING_RULES");
  }
  // A rules file or message pattern set in the tester's environment could change which lines
  // appear or how they look, so both are removed.
  unsetenv("QT_LOGGING_CONF");
  unsetenv("QT_MESSAGE_PATTERN");
  platform::OutputDebugText("not found Marquee.dll\n");
  // The %s must come out unchanged: the text is data and not a format string.
  platform::OutputDebugText("セーブ読み込み失敗 100%s\n");
  // Null adds no line, as the expected output goes straight from the second text to the last.
  platform::OutputDebugText(nullptr);
  // The expected output ends this line with one line break, just like the texts that bring their
  // own.
  platform::OutputDebugText("cut at 255 characters, without a line break");
  // EXPECT_EXIT needs the process to end here; returning would fail the test.
  std::exit(0);
}

TEST(QtDebug, LinesReachStandardErrorOnlyWhenTheirCategoryIsTurnedOn) {
  // The threadsafe style starts the test program anew for each EXPECT_EXIT, where a plain fork
  // would inherit logging rules Qt had already read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(WriteDiagnosticsWithRules(nullptr), testing::ExitedWithCode(0), "^$");
  // The texts are logged at debug level, so turning on warnings for the category still prints
  // nothing.
  EXPECT_EXIT(WriteDiagnosticsWithRules("flipwell.warning=true"), testing::ExitedWithCode(0), "^$");
  const char* const expected =
      "^flipwell: not found Marquee\\.dll\n"
      "flipwell: セーブ読み込み失敗 100%s\n"
      "flipwell: cut at 255 characters, without a line break\n$";
  EXPECT_EXIT(WriteDiagnosticsWithRules("flipwell.debug=true"), testing::ExitedWithCode(0),
              expected);
}

TEST(QtResources, EmbeddedResourcesAreFoundByKindAndNumber) {
  struct Case {
    platform::ResourceKind kind;
    int32_t id;
    const char* magic;
  };
  for (const Case& c : {Case{platform::ResourceKind::Bitmap, 400, "BM"},
                        Case{platform::ResourceKind::Bitmap, 404, "BM"},
                        Case{platform::ResourceKind::Wave, 300, "RIFF"},
                        Case{platform::ResourceKind::Wave, 304, "RIFF"},
                        Case{platform::ResourceKind::Icon, 500, "\x89PNG"}}) {
    SCOPED_TRACE(c.id);
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(platform::FindResourceBytes(c.kind, c.id, &data, &size));
    // Checked first so that memcmp stays inside the resource. No magic holds a zero byte, so
    // strlen gives its full length, 4 for the PNG one.
    ASSERT_GE(size, std::strlen(c.magic));
    EXPECT_EQ(std::memcmp(data, c.magic, std::strlen(c.magic)), 0);
  }
  const uint8_t* data = nullptr;
  size_t size = 0;
  // The right number of the wrong kind is not found, nor is a missing number.
  EXPECT_FALSE(platform::FindResourceBytes(platform::ResourceKind::Wave, 400, &data, &size));
  EXPECT_FALSE(platform::FindResourceBytes(platform::ResourceKind::Wave, 302, &data, &size));
  EXPECT_FALSE(platform::FindResourceBytes(platform::ResourceKind::Bitmap, -1, &data, &size));
}

TEST(QtResources, BytesStayTheSameAfterTheirMemoryIsReleased) {
  for (int32_t id : {304, 300}) {
    SCOPED_TRACE(id);
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(platform::FindResourceBytes(platform::ResourceKind::Wave, id, &data, &size));
    const std::vector<uint8_t> before(data, data + size);
    platform::ReleaseResourceMemory();
    const uint8_t* again = nullptr;
    ASSERT_TRUE(platform::FindResourceBytes(platform::ResourceKind::Wave, id, &again, &size));
    // An address handed out before the release has to stay valid, so the comparison below reads
    // through the old pointer.
    EXPECT_EQ(again, data);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), data));
  }
}

}  // namespace

namespace {

// Run in a fresh process: there the application does not exist yet.
int RunWithoutAnyDisplay() {
  // A platform such as offscreen chosen here would let Qt start without a display.
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  platform::WindowClassDesc desc{};
  desc.className = "flipwell-headless";
  desc.procedure = [](platform::WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t {
    return 0;
  };
  // Each step has its own exit code, so a failed run tells which one went wrong: 4 means the
  // question was not answered with cancel.
  if (platform::RegisterWindowClass(desc)) return 1;
  if (platform::OpenGraphicsSystem() != nullptr) return 2;
  platform::Rect area;
  if (platform::GetWorkArea(&area)) return 3;
  if (platform::ShowMessageBox(nullptr, "no display", "Quit?", platform::MB_OKCANCEL) !=
      platform::IDCANCEL) {
    return 4;
  }
  if (platform::ShowMessageBox(nullptr, "no display", "Error box", platform::MB_OK) !=
      platform::IDOK) {
    return 5;
  }
  return 0;
}

TEST(QtWithoutDisplay, FailsInOrderInsteadOfAborting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is not anchored, so Qt's own complaints may surround the box's title and text on
  // standard error.
  EXPECT_EXIT(std::exit(RunWithoutAnyDisplay()), testing::ExitedWithCode(0),
              "Error box: no display");
}

}  // namespace
