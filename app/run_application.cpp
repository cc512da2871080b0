#include "app/run_application.h"

#include "app/accessible_scene.h"
#include "app/app_state.h"
#include "app/frame_hooks.h"
#include "app/input_state.h"
#include "app/marquee_plugin.h"
#include "app/menu_commands.h"
#include "app/startup_loading.h"
#include "app/window_host.h"
#include "game/game_flow.h"
#include "gfx/graphics_device.h"
#include "gfx/sprite_queue.h"
#include "gfx/text_queue.h"
#include "gfx/texture_table.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "sound/sound_table.h"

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
  // The pictures decode and the sounds' memory is made ready meanwhile;
  // their textures and buffers are still made, and their failures still
  // reported, at their place in the start-up loading.
  DecodeStartUpTexturesAhead();
  PrepareStartUpSoundsAhead();
  WindowHost& host = GetWindowHost();
  if (!CreateMainWindow(config, host)) throw RunError{kWindowError};
  GraphicsDevice& graphics = GetGraphicsDevice();
  graphics.direct3d = platform::OpenGraphicsSystem();
  if (graphics.direct3d == nullptr) throw RunError{kGraphicsError};
  if (!CreateGraphicsDevice(graphics, host.window)) throw RunError{kGraphicsError};
  if (!OpenSoundDevice(GetSoundTable(), host.window)) throw RunError{kSoundError};
  if ((platform::GetWindowStyle(host.window) & platform::WS_MAXIMIZEBOX) != 0) {
    RegisterMessageHandler(platform::WM_GETMINMAXINFO, OnGetMinMaxInfo);
  }
  if (!LoadStartUpData(GetGameFlow())) throw RunError{""};
  // Nothing more is loaded from the resources; their memory goes back before
  // the window and its first frames need more.
  platform::ReleaseResourceMemory();
  platform::ShowPlatformWindow(host.window);
  // The zoom restored from the settings was sized before the window had its
  // frame; shown, it has it.
  RefitWindowZoom(app);
}

// Messages until the frame's slot is used up, at least one pump. When none is
// waiting the pump sleeps until one arrives or the slot ends, instead of
// spinning, so an idle game does not hold a processor. A frame that has
// already overrun its slot pumps once without waiting, so the next frame
// starts at once. Returns whether any message was taken.
bool PumpUntilSlotEnds(AppState& app, uint32_t slotEnd) {
  const bool busy = FrameLoopPumpsBusily();
  bool took = false;
  // Signed differences: a wrap of the clock does no harm.
  do {
    if (busy) {
      // The busy pump does not tell whether it took one; as if it had, so
      // that no frame after it is taken for quiet.
      PumpMessage(app);
      took = true;
    } else {
      took |= PumpMessageUntil(app, slotEnd);
    }
  } while (static_cast<int32_t>(platform::GetMilliseconds() - slotEnd) < 0);
  return took;
}

// After a frame that took no message: the frames that would draw what it
// drew and play nothing are not run. The loop sleeps until a message arrives
// or the first frame that can change something is due, then brings the game
// to where the skipped frames would have left it. A message that arrives in
// a skipped frame's slot is taken in that slot, as the loop would have taken
// it, and acts in the frame after it, which starts when that slot ends.
// slot: each frame's milliseconds, as the loop has them. Returns the frames
// skipped.
int32_t SleepThroughQuietFrames(AppState& app, uint32_t slot) {
  if (!FrameLoopSleepsThroughQuietFrames() || !app.skipQuietFrames) return 0;
  // A frame whose scene could not begin left its sprites for the next one.
  if (GetSpriteQueue().count != 0 || GetTextQueue().count != 0) return 0;
  const int32_t quiet = CountQuietFrames();
  if (quiet <= 0) return 0;
  // The next frame would start now; skipped frame k (from 1) would have had
  // the slot from start + (k - 1) slots to start + k slots.
  const uint32_t start = platform::GetMilliseconds();
  bool message = false;
  if (quiet == kQuietForever) {
    message = platform::WaitPlatformMessage(platform::kNoTimeout);
  } else {
    const uint32_t due = start + static_cast<uint32_t>(quiet) * slot;
    int32_t left = static_cast<int32_t>(due - platform::GetMilliseconds());
    while (left > 0 && !message) {
      message = platform::WaitPlatformMessage(static_cast<uint32_t>(left));
      left = static_cast<int32_t>(due - platform::GetMilliseconds());
    }
    // A message that comes only once the next frame is due is that frame's.
    message = message && left > 0;
  }
  int32_t skipped = quiet;
  if (message) {
    const uint32_t since = platform::GetMilliseconds() - start;
    const uint32_t begun = since / slot + 1;
    if (begun < static_cast<uint32_t>(quiet)) skipped = static_cast<int32_t>(begun);
  }
  // The input state needs no catching up: the next frame's snapshot and
  // edge update leave it as any number of them would without a message.
  SkipQuietFrames(skipped);
  if (message) PumpUntilSlotEnds(app, start + static_cast<uint32_t>(skipped) * slot);
  return skipped;
}

void RunFrames(AppState& app) {
  const uint32_t slot = FrameSlotMilliseconds(app);
  while (true) {
    const uint32_t frameStart = platform::GetMilliseconds();
    OnFrameStarted();
    QueueFrameExtras();
    if (!TakeKeyboardSnapshot(GetKeyboardState()) || !UpdateMouseEdges(GetMouseState()) ||
        !GameTick() || !RenderFrame()) {
      throw RunError{""};
    }
    // What a screen reader is told follows the frame; a refusal costs the
    // listener a scene, not the player the game.
    UpdateAccessibleScene(GetWindowHost().window, app);
    OnFrameRendered(GetMouseState().left.pressEdge);
    // A message may change what the next frame shows, so only a frame that
    // took none (and so no quit) can be followed by quiet ones.
    if (!PumpUntilSlotEnds(app, frameStart + slot)) {
      OnQuietFramesSkipped(SleepThroughQuietFrames(app, slot));
    }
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
                           platform::MB_OK);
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
  OnRunEnded();
  return ok;
}
