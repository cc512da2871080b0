#include "bench/bench_game.h"

#include <QWidget>

#include "app/app_state.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "game/button_list.h"
#include "game/card_table.h"
#include "game/deck.h"
#include "game/turn_counter.h"
#include "gfx/graphics_device.h"
#include "gfx/sprite_queue.h"
#include "gfx/texture_table.h"
#include "platform/clock.h"
#include "platform/qt/qt_test_access.h"
#include "platform/window.h"

namespace {

BenchGame* SetUp() {
  auto* game = new BenchGame();
  const WindowConfig config = BuildWindowConfig(platform::Rect{0, 0, 640, 480});
  AppState& app = GetAppState();
  app.clientWidth = config.clientRect.right;
  app.clientHeight = config.clientRect.bottom;
  WindowHost& host = GetWindowHost();
  if (!CreateMainWindow(config, host) || host.window == nullptr) {
    game->failure = "no main window (is there a display, or QT_QPA_PLATFORM=offscreen?)";
    return game;
  }
  game->window = host.window;
  GraphicsDevice& graphics = GetGraphicsDevice();
  graphics.direct3d = platform::OpenGraphicsSystem();
  if (graphics.direct3d == nullptr || !CreateGraphicsDevice(graphics, host.window)) {
    game->failure = "no graphics device";
    return game;
  }
  // The five pictures built into the program, in the slots the game draws from.
  TextureTable& textures = GetTextureTable();
  for (int32_t slot = 0; slot < 5; ++slot) {
    if (!LoadTexture(textures, slot, 400 + slot)) {
      game->failure = "a built-in picture did not load";
      return game;
    }
  }
  // The queue's batch is made on the device, so the queue must come after it.
  if (GetSpriteQueue().sprite == nullptr) {
    game->failure = "no sprite batch";
    return game;
  }
  platform::ShowPlatformWindow(host.window);
  // Let the window be mapped and exposed before anything is timed.
  const uint32_t start = platform::GetMilliseconds();
  while (platform::GetMilliseconds() - start < 300) DrainMessages();
  game->ready = true;
  return game;
}

}  // namespace

BenchGame& GetBenchGame() {
  static BenchGame* game = SetUp();
  return *game;
}

void DrainMessages() {
  platform::Message message;
  while (platform::PeekPlatformMessage(&message)) {
  }
}

bool SetClientSize(int32_t width, int32_t height) {
  BenchGame& game = GetBenchGame();
  if (!game.ready) return false;
  const QWidget* shown = qttest::ClientWidget(game.window);
  // A benchmark's function runs many times; only a change of size needs
  // the window system and Qt's layout.
  if (shown != nullptr && shown->width() == width && shown->height() == height) return true;
  platform::Rect outer{0, 0, width, height};
  platform::AdjustWindowRect(&outer, kMainWindowStyle, true);
  platform::SetWindowPosition(game.window, 0, 0, outer.right - outer.left,
                              outer.bottom - outer.top);
  const uint32_t start = platform::GetMilliseconds();
  while (platform::GetMilliseconds() - start < 200) DrainMessages();
  const QWidget* view = qttest::ClientWidget(game.window);
  return view != nullptr && view->width() == width && view->height() == height;
}

void LayOutGameInProgress() {
  CardTable& table = GetCardTable();
  table.cardCount = 0;
  table.flipCount = 0;
  for (int32_t n = 0; n < 52; ++n) {
    AddCard(n % 4, static_cast<uint8_t>(1 + n % 13), kGridLeft + kGridStepX * (n % kGridColumns),
            kGridTop + kGridStepY * (n / kGridColumns));
  }
  // A few cards already shown, as in a game under way.
  for (int32_t n : {3, 17, 30, 44}) table.cards[n].faceDown = false;
  ClearButtons();
  AddButton(ButtonId::Quit, 32, 32);
  TurnCounter& counter = GetTurnCounter();
  counter.visible = true;
  counter.x = kCounterPlayX;
  counter.y = kCounterPlayY;
}

void QueueGameFrame(int32_t turns, bool turning) {
  CardTable& table = GetCardTable();
  if (turning && table.flipCount == 0) QueueFlip(turns % 52);
  GetTurnCounter().count = turns;
  DrawCardTable();
  UpdateButtons();
  DrawTurnCounter();
}
