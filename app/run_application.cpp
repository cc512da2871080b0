#include "app/run_application.h"

#include "app/app_state.h"
#include "app/input_state.h"
#include "app/marquee_plugin.h"
#include "app/menu_commands.h"
#include "app/startup_loading.h"
#include "app/window_host.h"
#include "game/game_flow.h"
#include "gfx/graphics_device.h"
#include "gfx/sprite_queue.h"
#include "gfx/texture_table.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "sound/sound_table.h"

// Measuring variants only (bench/CMakeLists.txt); the program defines none of these.
#ifdef FLIPWELL_FRAME_TRACE
#include "bench/frame_trace.h"
#endif

namespace {

// A failed step carries the text its box shows; empty means "use the phase's".
struct RunError {
  const char* text;
};

constexpr const char* kWindowError = "ウィンドウの初期化に失敗しました";
constexpr const char* kGraphicsError =
    "DirectXの初期化に失敗しました\nインストールしていない場合はDirectX 9をインストールして下さい";
constexpr const char* kSoundError = "DirectSoundの初期化に失敗しました";
constexpr const char* kStartUpError = "アプリケーションの初期化に失敗しました";
constexpr const char* kFrameError = "アプリケーションの実行中にエラーが発生しました";
constexpr const char* kEmptyError = "エラーが発生しました";

void Initialise(AppState& app, const WindowConfig& config) {
  app.clientWidth = config.clientRect.right;
  app.clientHeight = config.clientRect.bottom;
  WindowHost& host = GetWindowHost();
  if (!CreateMainWindow(config, host)) throw RunError{kWindowError};
  GraphicsDevice& graphics = GetGraphicsDevice();
  graphics.direct3d = platform::OpenGraphicsSystem();
  if (graphics.direct3d == nullptr) throw RunError{kGraphicsError};
  if (!CreateGraphicsDevice(graphics, host.window)) throw RunError{kGraphicsError};
  if (!OpenSoundDevice(GetSoundTable())) throw RunError{kSoundError};
  if ((platform::GetWindowStyle(host.window) & WS_MAXIMIZEBOX) != 0) {
    RegisterMessageHandler(WM_GETMINMAXINFO, OnGetMinMaxInfo);
  }
  if (!LoadStartUpData(GetGameFlow())) throw RunError{""};
  // Nothing more is loaded from the resources; their memory goes back before
  // the window and its first frames need more.
  platform::ReleaseResourceMemory();
  platform::ShowPlatformWindow(host.window);
}

// Messages until the frame's slot is used up, at least one pump. When none is
// waiting the pump sleeps until one arrives or the slot ends, instead of
// spinning, so an idle game does not hold a processor. A frame that has
// already overrun its slot pumps once without waiting, so the next frame
// starts at once.
void PumpUntilSlotEnds(AppState& app, uint32_t frameStart) {
  const uint32_t slot = FrameSlotMilliseconds(app);
  // Unsigned differences: a wrap of the clock does no harm.
  uint32_t elapsed = platform::GetMilliseconds() - frameStart;
  do {
#ifdef FLIPWELL_SPIN_PUMP
    // The old busy wait, for comparison: pump and yield until the slot is over.
    PumpMessage(app, 0);
#else
    PumpMessage(app, elapsed < slot ? slot - elapsed : 0);
#endif
    elapsed = platform::GetMilliseconds() - frameStart;
  } while (elapsed < slot);
}

void RunFrames(AppState& app) {
  while (true) {
    const uint32_t frameStart = platform::GetMilliseconds();
#ifdef FLIPWELL_FRAME_TRACE
    frametrace::FrameStarted();
#endif
#ifdef FLIPWELL_REPAINT_EVERY_FRAME
    // For comparison: a one-texel sprite off the screen, at a place that
    // alternates, makes every frame differ from the one shown, so none is
    // skipped.
    static bool odd = false;
    odd = !odd;
    PushSprite(0, odd ? -8.0f : -9.0f, -8.0f, 0, 0xFFFFFFFF, 1.0f, 1.0f, 0.0f, 0, 0, 1, 1);
#endif
    if (!TakeKeyboardSnapshot(GetKeyboardState()) || !UpdateMouseEdges(GetMouseState()) ||
        !GameTick() || !RenderFrame()) {
      throw RunError{""};
    }
#ifdef FLIPWELL_FRAME_TRACE
    frametrace::FrameRendered(GetMouseState().left.pressEdge);
#endif
    PumpUntilSlotEnds(app, frameStart);
    if (app.quit) return;
  }
}

void TearDown() {
  ReleaseTextures(GetTextureTable());
  ReleaseSpriteInterface(GetSpriteQueue());
  ReleaseSounds(GetSoundTable());
  ReleaseGraphicsDevice(GetGraphicsDevice());
  WindowHost& host = GetWindowHost();
  if (host.window != nullptr) {
    platform::DestroyPlatformWindow(host.window);
    host.window = nullptr;
  }
  UnloadMarqueePlugin(GetMarqueePlugin());
}

void Report(const char* text) {
  platform::ShowMessageBox(GetWindowHost().window, text[0] != '\0' ? text : kEmptyError, "エラー",
                           MB_OK);
}

}  // namespace

uint32_t FrameSlotMilliseconds(const AppState& app) {
  return static_cast<uint32_t>(1000 / app.targetFrameRate);
}

bool RunApplication(AppState& app, WindowConfig config) {
  bool ok = true;
  try {
    try {
      Initialise(app, config);
    } catch (const RunError& error) {
      throw RunError{error.text[0] != '\0' ? error.text : kStartUpError};
    }
    try {
      RunFrames(app);
    } catch (const RunError&) {
      throw RunError{kFrameError};
    }
  } catch (const RunError& error) {
    Report(error.text);
    ok = false;
  }
  TearDown();
#ifdef FLIPWELL_FRAME_TRACE
  frametrace::Write();
#endif
  return ok;
}
