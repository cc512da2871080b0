// The run routine on the fake clock: bring-up order, pacing to the 16 ms
// slot (also across the wrap of the clock), overrunning frames, the quit,
// the error boxes and the teardown order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/debug_print.h"
#include "app/menu_commands.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "game/asset_slots.h"
#include "game/deck.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "platform/resources.h"
#include "tests/app/app_test_fixture.h"

namespace {

constexpr uint32_t kTickMessage = 0x0400;
constexpr const char* kStartUpError = "アプリケーションの初期化に失敗しました";
constexpr const char* kFrameError = "アプリケーションの実行中にエラーが発生しました";
constexpr const char* kGraphicsError =
    "DirectXの初期化に失敗しました\nインストールしていない場合はDirectX 9をインストールして下さい";

// Messages handled per frame, by the number of frames rendered when each arrived.
std::map<int, int>& HandledPerFrame() {
  static std::map<int, int> handled;
  return handled;
}

// Set by a test: the frame whose first message puts a quit ahead of the rest.
int& QuitInFrame() {
  static int frame = 0;
  return frame;
}

bool CountTick(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) {
  const int frame = fake::Fake().presents;
  if (frame == QuitInFrame() && HandledPerFrame()[frame] == 0) {
    fake::Fake().queue.push_front({nullptr, platform::WM_QUIT, 0, 0});
  }
  ++HandledPerFrame()[frame];
  return true;
}

std::ptrdiff_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
  auto it = std::find(calls.begin(), calls.end(), call);
  return it == calls.end() ? -1 : it - calls.begin();
}

class RunTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    HandledPerFrame().clear();
    QuitInFrame() = 0;
  }

  bool Run(uint32_t style = kMainWindowStyle) {
    WindowConfig config = BuildWindowConfig(platform::Rect{0, 0, 640, 480});
    config.style = style;
    return RunApplication(GetAppState(), config);
  }

  // Harmless messages for the main window, each one counted by the frame
  // that takes it. The handler goes in before the run; the messages need the
  // window, so they are queued once it exists.
  static void RegisterCounter() { ASSERT_TRUE(RegisterMessageHandler(kTickMessage, CountTick)); }
  static void QueueTicks(int count) {
    for (int i = 0; i < count; ++i) {
      fake::Fake().queue.push_back({GetWindowHost().window, kTickMessage, 0, 0});
    }
  }
};

TEST_F(RunTest, BringsUpInOrderShowsTheWindowLastAndTearsDownInOrder) {
  EscapeAfterFrame(3);
  EXPECT_TRUE(Run());
  ExpectEndAtTheEscape();
  const fake::FakeState& state = fake::Fake();
  EXPECT_EQ(GetAppState().clientWidth, 640);
  EXPECT_EQ(GetAppState().clientHeight, 480);

  std::vector<std::string> bringUp(
      state.calls.begin(), state.calls.begin() + IndexOf(state.calls, "ShowPlatformWindow") + 1);
  // The sound device comes after the graphics device and goes before it.
  EXPECT_EQ(bringUp, (std::vector<std::string>{
                         "DecodeTexturesAhead", "PrepareSoundFillsAhead", "CreatePlatformWindow",
                         "OpenGraphicsSystem", "CreateRenderDevice", "OpenSoundOutput",
                         "CreateTexture", "CreateTexture", "CreateTexture", "CreateTexture",
                         "CreateTexture", "ReleaseResourceMemory", "ShowPlatformWindow"}));
  std::vector<std::string> tearDown(state.calls.begin() + IndexOf(state.calls, "ReleaseTexture"),
                                    state.calls.end());
  EXPECT_EQ(tearDown,
            (std::vector<std::string>{"ReleaseTexture", "ReleaseTexture", "ReleaseTexture",
                                      "ReleaseTexture", "ReleaseTexture", "ReleaseSpriteBatch",
                                      "CloseSoundOutput", "ReleaseRenderDevice",
                                      "ReleaseGraphicsSystem", "DestroyPlatformWindow"}));
  // The sound device was opened for the main window and closed with its sounds.
  const fake::FakeAudio& audio = fake::FakeAudioState();
  // The fills handed ahead are those of the buffers filled, one per sound.
  std::vector<uint32_t> filled;
  for (const fake::FakeSoundBuffer& buffer : audio.buffers) {
    if (buffer.primary < 0 && buffer.unlocks > 0) filled.push_back(buffer.bytes);
  }
  EXPECT_EQ(audio.fillsAhead, filled);
  ASSERT_EQ(audio.devices.size(), 1u);
  EXPECT_EQ(audio.devices[0].window, reinterpret_cast<const void*>(&state.windows.front()));
  EXPECT_TRUE(audio.devices[0].closed);
  EXPECT_EQ(fake::LiveSoundBuffers(), 0);
  EXPECT_TRUE(state.windows.front().destroyed);
  EXPECT_EQ(GetWindowHost().window, nullptr);
}

TEST_F(RunTest, EachWayToQuitEndsTheRunAfterTheFrameThatTakesIt) {
  struct Case {
    const char* what;
    uint32_t message;
    uintptr_t wParam;
  };
  const Case cases[] = {{"close box", platform::WM_CLOSE, 0},
                        {"Escape", platform::WM_KEYDOWN, platform::VK_ESCAPE},
                        {"command 200", platform::WM_COMMAND, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    static Case current;
    current = c;
    OnEachFrame([](int frame) {
      if (frame == 3) {
        platform::PostPlatformMessage(GetWindowHost().window, current.message, current.wParam, 0);
      }
    });
    EXPECT_TRUE(Run());
    const fake::FakeState& state = fake::Fake();
    EXPECT_EQ(state.presents, 4);
    EXPECT_TRUE(state.boxes.empty());
    // The window stays until the teardown destroys it, once.
    EXPECT_EQ(std::count(state.calls.begin(), state.calls.end(), "DestroyPlatformWindow"), 1);
    EXPECT_GT(IndexOf(state.calls, "DestroyPlatformWindow"),
              IndexOf(state.calls, "ReleaseGraphicsSystem"));
  }
}

TEST_F(RunTest, EveryFrameTakesItsSixteenMillisecondSlotAlsoAcrossTheClockWrap) {
  for (uint32_t start : {1000u, 0xFFFFFFFFu - 40u, 0x7FFFFFF8u}) {
    SCOPED_TRACE(start);
    RestartProgram();
    fake::Fake().now = start;
    OnEachFrame([](int frame) {
      if (frame == 10) platform::PostQuitMessage(0);
    });
    EXPECT_TRUE(Run());
    // The quit posted in frame 10 is taken in frame 11, which is the last.
    EXPECT_EQ(fake::Fake().presents, 11);
    EXPECT_EQ(fake::Fake().now - start, 11u * 16u);
  }
}

bool TakesTenMilliseconds(platform::WindowHandle, uint32_t, uintptr_t, intptr_t) {
  fake::Fake().now += 10;
  return true;
}

TEST_F(RunTest, TimeTakenInsideTheSlotShortensItsWaitAlsoAcrossTheClockWrap) {
  // Each frame's pump phase begins with a message whose handler takes 10 ms,
  // as the platform's own pending work (painting the frame just presented)
  // may: the phase still ends when the slot does.
  for (uint32_t start : {1000u, 0xFFFFFFFFu - 40u}) {
    SCOPED_TRACE(start);
    RestartProgram();
    fake::Fake().now = start;
    ASSERT_TRUE(RegisterMessageHandler(kTickMessage, TakesTenMilliseconds));
    fake::Fake().onPresent = [] {
      fake::Fake().queue.push_back({GetWindowHost().window, kTickMessage, 0, 0});
      if (fake::Fake().presents == 11) platform::PostQuitMessage(0);
    };
    EXPECT_TRUE(Run());
    EXPECT_EQ(fake::Fake().presents, 11);
    EXPECT_EQ(fake::Fake().now - start, 11u * 16u);
  }
}

TEST_F(RunTest, PumpPhaseEndsWhenTheSlotIsUsedUpAlsoAcrossTheClockWrap) {
  // Starts that put the wrap of the clock at every point of one of the
  // first frames that take messages.
  std::vector<uint32_t> starts = {1000u, 0x7FFFFFF0u};
  for (uint32_t k = 0; k < 20; ++k) starts.push_back(0xFFFFFFFFu - 40u - k);
  for (uint32_t start : starts) {
    SCOPED_TRACE(start);
    RestartProgram();
    HandledPerFrame().clear();
    QuitInFrame() = 6;
    // Each clock read takes 2 ms (a pump call reads it after its message,
    // the loop once more) and the queue never runs dry, so the pump is
    // called again and again until the clock says the slot is over.
    fake::Fake().now = start;
    fake::Fake().advancePerRead = 2;
    RegisterCounter();
    // Queued at the end of the first frame; from then on the queue holds
    // more than the run takes.
    OnEachFrame(
        [](int frame) {
          if (frame == 1) QueueTicks(5000);
        },
        50);
    EXPECT_TRUE(Run());
    const std::map<int, int>& handled = HandledPerFrame();
    ASSERT_EQ(handled.size(), 5u);
    const int perFrame = handled.at(2);
    EXPECT_GE(perFrame, 3);
    EXPECT_LE(perFrame, 4);
    for (int frame = 2; frame <= 5; ++frame) EXPECT_EQ(handled.at(frame), perFrame) << frame;
    // The quit came first in frame 6; the phase still ran to the end of its
    // slot, and no tick followed.
    EXPECT_EQ(handled.at(6), perFrame - 1);
    EXPECT_EQ(fake::Fake().presents, 6);
  }
}

TEST_F(RunTest, OverrunningFramePumpsOnceAndTheNextStartsAtOnce) {
  // Every clock read takes 20 ms: each frame is already over its slot when
  // its pump phase begins. Every frame runs, so that each one overruns.
  fake::Fake().advancePerRead = 20;
  GetAppState().skipQuietFrames = false;
  RegisterCounter();
  auto pumps = std::make_shared<std::map<int, int>>();
  fake::Fake().onYield = [pumps]() {
    const int frame = fake::Fake().presents;
    ++(*pumps)[frame];
    if ((*pumps)[frame] != 1) return;
    if (frame == 1) QueueTicks(3);
    if (frame == 6) platform::PostQuitMessage(0);
  };
  EXPECT_TRUE(Run());
  EXPECT_EQ(fake::Fake().presents, 7);
  // Three messages waiting: one per frame, however late the frame is.
  EXPECT_EQ(HandledPerFrame(), (std::map<int, int>{{2, 1}, {3, 1}, {4, 1}}));
  for (int frame = 1; frame <= 7; ++frame) EXPECT_EQ((*pumps)[frame], 1) << frame;
  // Every pump only yielded: a frame that is late does not wait for messages.
  EXPECT_EQ(fake::Fake().yieldCount, 7);
}

TEST_F(RunTest, StartUpFailuresShowOneBoxAndTearDown) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* text;
    bool window;
    bool soundTried;  // the sound device was asked for: only once the graphics device exists
  };
  const Case cases[] = {
      {"class", [] { fake::Fake().failRegisterClass = true; }, "ウィンドウの初期化に失敗しました",
       false, false},
      {"window", [] { fake::Fake().failCreateWindow = true; }, kGraphicsError, false, false},
      {"graphics system", [] { fake::Fake().failGraphicsSystem = true; }, kGraphicsError, true,
       false},
      {"device", [] { fake::Fake().failRenderDevice = true; }, kGraphicsError, true, false},
      {"sound", [] { fake::FakeAudioState().failOpenDevice = true; },
       "DirectSoundの初期化に失敗しました", true, true},
      {"texture",
       [] {
         apptest::RemoveResource(platform::ResourceKind::Bitmap, TextureResource(kRankingTexture));
       },
       kStartUpError, true, true},
      {"wave",
       [] { apptest::RemoveResource(platform::ResourceKind::Wave, SoundResource(kMusicSound)); },
       kStartUpError, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    c.arrange();
    EXPECT_FALSE(Run());
    const fake::FakeState& state = fake::Fake();
    ASSERT_EQ(state.boxes.size(), 1u);
    EXPECT_EQ(state.boxes[0].text, c.text);
    EXPECT_EQ(state.boxes[0].caption, "エラー");
    EXPECT_EQ(state.boxes[0].type, platform::MB_OK);
    EXPECT_EQ(state.presents, 0);
    EXPECT_EQ(IndexOf(state.calls, "ShowPlatformWindow"), -1);
    EXPECT_EQ(std::count(state.calls.begin(), state.calls.end(), "CreateTexture"),
              std::count(state.calls.begin(), state.calls.end(), "ReleaseTexture"));
    EXPECT_EQ(fake::LiveSoundBuffers(), 0);
    // An open sound device is closed before the graphics device goes.
    EXPECT_EQ(IndexOf(state.calls, "OpenSoundOutput") >= 0, c.soundTried);
    const fake::FakeAudio& audio = fake::FakeAudioState();
    ASSERT_EQ(audio.devices.size(), c.soundTried && !audio.failOpenDevice ? 1u : 0u);
    if (!audio.devices.empty()) {
      EXPECT_TRUE(audio.devices[0].closed);
      EXPECT_LT(IndexOf(state.calls, "CloseSoundOutput"),
                IndexOf(state.calls, "ReleaseRenderDevice"));
    }
    EXPECT_EQ(GetWindowHost().window, nullptr);
    if (c.window) {
      ASSERT_EQ(state.windows.size(), 1u);
      EXPECT_EQ(state.boxes[0].owner, reinterpret_cast<const void*>(&state.windows.front()));
      EXPECT_LT(IndexOf(state.calls, "ShowMessageBox エラー"),
                IndexOf(state.calls, "DestroyPlatformWindow"));
      EXPECT_TRUE(state.windows.front().destroyed);
    } else {
      EXPECT_EQ(state.boxes[0].owner, nullptr);
      EXPECT_EQ(IndexOf(state.calls, "DestroyPlatformWindow"), -1);
    }
  }
}

TEST_F(RunTest, DataFolderThatCannotBeMadeStopsStartUp) {
  WriteFile("data", "a file, not a folder");
  EXPECT_FALSE(Run());
  ASSERT_EQ(fake::Fake().boxes.size(), 1u);
  EXPECT_EQ(fake::Fake().boxes[0].text, kStartUpError);
  EXPECT_EQ(fake::Fake().debugLines, std::vector<std::string>{"not found Marquee.dll\n"});
}

TEST_F(RunTest, FailingFrameShowsTheRunTimeBoxBeforeTheWindowIsDestroyed) {
  OnEachFrame([](int frame) {
    // The deal of the tenth frame finds no card to take.
    if (frame == 9) {
      Deck& deck = GetDeck();
      deck.dealing = true;
      deck.count = 0;
      deck.dealFrame = 2;
    }
  });
  bool windowAliveAtBox = false;
  fake::Fake().onMessageBox = [&windowAliveAtBox](const fake::MessageBoxRecord& box) {
    windowAliveAtBox = box.owner != nullptr && !fake::WindowOf(box.owner)->destroyed;
  };
  EXPECT_FALSE(Run());
  const fake::FakeState& state = fake::Fake();
  ASSERT_EQ(state.boxes.size(), 1u);
  EXPECT_EQ(state.boxes[0].text, kFrameError);
  EXPECT_EQ(state.boxes[0].caption, "エラー");
  EXPECT_TRUE(windowAliveAtBox);
  // The tenth frame failed in its tick, before it was rendered.
  EXPECT_EQ(state.presents, 9);
  EXPECT_TRUE(state.windows.front().destroyed);
  EXPECT_LT(IndexOf(state.calls, "ShowMessageBox エラー"), IndexOf(state.calls, "ReleaseTexture"));
}

TEST_F(RunTest, MaximisedSizeHandlerIsRegisteredOnlyForAStyleWithAMaximiseBox) {
  for (bool maximiseBox : {false, true}) {
    SCOPED_TRACE(maximiseBox);
    RestartProgram();
    static platform::MinMaxInfo info;
    info = platform::MinMaxInfo{};
    OnEachFrame([](int frame) {
      if (frame == 1) {
        platform::PostPlatformMessage(GetWindowHost().window, platform::WM_GETMINMAXINFO, 0,
                                      reinterpret_cast<intptr_t>(&info));
      }
      if (frame == 2) fake::PostKey(platform::VK_ESCAPE);
    });
    EXPECT_TRUE(Run(kMainWindowStyle | (maximiseBox ? platform::WS_MAXIMIZEBOX : 0)));
    const WindowHost& host = GetWindowHost();
    // Registered before the start-up loading adds the menu commands.
    ASSERT_EQ(host.count, maximiseBox ? 4 : 3);
    if (maximiseBox) {
      EXPECT_EQ(host.handlers[2].message, platform::WM_GETMINMAXINFO);
      EXPECT_EQ(host.handlers[2].handler, &OnGetMinMaxInfo);
    }
    EXPECT_EQ(host.handlers[host.count - 1].message, platform::WM_COMMAND);
    EXPECT_EQ(info.maxSize.x, maximiseBox ? 1386 : 0);
    EXPECT_EQ(info.maxSize.y, maximiseBox ? 1040 : 0);
    EXPECT_EQ(IndexOf(fake::Fake().calls, "DefaultWindowProcedure 36") >= 0, !maximiseBox);
  }
}

TEST(DebugPrintTest, LongOutputIsCutAt255Characters) {
  fake::ResetFake();
  const std::string longText(300, 'x');
  DebugPrint("%s%d", longText.c_str(), 42);
  DebugPrint("S %d\n", 7);
  ASSERT_EQ(fake::Fake().debugLines.size(), 2u);
  EXPECT_EQ(fake::Fake().debugLines[0], std::string(255, 'x'));
  EXPECT_EQ(fake::Fake().debugLines[1], "S 7\n");
  fake::ResetFake();
}

}  // namespace
