#include "gfx/graphics_device.h"

#include "gfx/sprite_queue.h"
#include "gfx/text_queue.h"

GraphicsDevice& GetGraphicsDevice() {
  static GraphicsDevice* graphics = new GraphicsDevice();
  return *graphics;
}

bool CreateGraphicsDevice(GraphicsDevice& graphics, platform::WindowHandle window) {
  // The target takes the window's client size now, before any zoom, so it is
  // 640 x 480 and zooming only stretches what is presented.
  graphics.device = platform::CreateRenderDevice(
      graphics.direct3d, window, &graphics.backBufferWidth, &graphics.backBufferHeight);
  return graphics.device != nullptr;
}

bool RenderFrame() {
  GraphicsDevice& graphics = GetGraphicsDevice();
  platform::ClearTarget(graphics.device, kTableGreen);
  // A scene that cannot begin leaves both queues for the next frame.
  if (platform::BeginScene(graphics.device)) {
    FlushSpriteQueue();
    FlushTextQueue(GetTextQueue());
    platform::EndScene(graphics.device);
  }
  platform::PresentTarget(graphics.device);
  return true;
}

void ReleaseGraphicsDevice(GraphicsDevice& graphics) {
  if (graphics.device != nullptr) {
    platform::ReleaseRenderDevice(graphics.device);
    graphics.device = nullptr;
  }
  if (graphics.direct3d != nullptr) {
    platform::ReleaseGraphicsSystem(graphics.direct3d);
    graphics.direct3d = nullptr;
  }
}
