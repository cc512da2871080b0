// GraphicsDevice: the graphics system, the render device made for the main
// window, and the frame presentation.
#pragma once
#include <cstdint>

#include "platform/graphics.h"

struct GraphicsDevice {
  platform::GraphicsSystemHandle direct3d = nullptr;  // set by the run routine
  platform::RenderDeviceHandle device = nullptr;      // set by CreateGraphicsDevice
  int32_t backBufferWidth = 0;                        // as the device chose it
  int32_t backBufferHeight = 0;
};

inline constexpr uint32_t kTableGreen = 0xFF22B14C;

GraphicsDevice& GetGraphicsDevice();
bool CreateGraphicsDevice(GraphicsDevice& graphics, platform::WindowHandle window);
// Clears to the table green, draws the sprite and text queues and presents.
bool RenderFrame();
// Teardown: the device, then the graphics system, each only if present.
void ReleaseGraphicsDevice(GraphicsDevice& graphics);
