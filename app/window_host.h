// WindowHost: the main window's handle and the table of message handlers
// that WindowProcedure runs for each message.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct WindowConfig;

using MessageHandlerFn = bool (*)(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);

struct MessageHandler {
  uint32_t message = 0;
  MessageHandlerFn handler = nullptr;
};

inline constexpr int32_t kMaxMessageHandlers = 32;

struct WindowHost {
  platform::WindowHandle window = nullptr;  // set by CreateMainWindow, cleared at teardown
  MessageHandler handlers[kMaxMessageHandlers];
  int32_t count = 0;
};

// Created with OnClose and OnKeyDown in its first two entries.
WindowHost& GetWindowHost();
// The table as it is created, with the two built-in handlers.
WindowHost NewWindowHost();

bool RegisterMessageHandler(uint32_t message, MessageHandlerFn handler);
bool CreateMainWindow(const WindowConfig& config, WindowHost& host);
intptr_t WindowProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                         intptr_t lParam);
bool OnClose(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool OnKeyDown(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
