// Shared helpers of the Qt back end's tests: one window class with a
// recording procedure, a test menu, bitmap bytes built in memory, Qt input
// sent to a window, and draining the message queue.
#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/qt/qt_test_access.h"
#include "platform/types.h"
#include "platform/window.h"

namespace qttest {

inline constexpr uint32_t kTestStyle =
    platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;
inline constexpr const char* kTestClass = "flipwell-test";

inline const platform::MenuItemDesc kViewItems[] = {{"最大化(&M)", 203}};
inline const platform::MenuItemDesc kVolumeItems[] = {{"0", 210}, {"50", 215}, {"100", 220}};
inline const platform::MenuItemDesc kHelpItems[] = {{"バージョン情報(&A)...", 201},
                                                    {"ホームページ", 202}};
inline const platform::MenuDropDownDesc kDropDowns[] = {
    {"表示(&W)", kViewItems, 1},
    {"SE音量(&S)", kVolumeItems, 3},
    {"ヘルプ(&H)", kHelpItems, 2},
};
inline const platform::MenuDesc kTestMenu = {kDropDowns, 3};

// Every message the procedure received, and an optional handler that decides
// whether it is handled (true) or left to default processing.
struct ProcedureLog {
  std::vector<platform::Message> received;
  std::function<bool(const platform::Message&)> handler;
};

inline ProcedureLog& Log() {
  static ProcedureLog* log = new ProcedureLog();
  return *log;
}

inline intptr_t RecordingProcedure(platform::WindowHandle window, uint32_t message,
                                   uintptr_t wParam, intptr_t lParam) {
  const platform::Message record{window, message, wParam, lParam};
  Log().received.push_back(record);
  if (Log().handler && Log().handler(record)) return 0;
  return platform::DefaultWindowProcedure(window, message, wParam, lParam);
}

// Registers the test class once per process; every test may ask.
inline void EnsureTestClass() {
  static bool registered = [] {
    platform::WindowClassDesc desc{};
    desc.className = kTestClass;
    desc.procedure = RecordingProcedure;
    desc.iconId = 500;
    desc.menu = &kTestMenu;
    return platform::RegisterWindowClass(desc);
  }();
  (void)registered;
}

// A window of the test class with a 640 x 480 client area, created the way
// the program creates its main window.
inline platform::WindowHandle CreateTestWindow(bool show = true) {
  EnsureTestClass();
  platform::Rect outer{0, 0, 640, 480};
  platform::AdjustWindowRect(&outer, kTestStyle, true);
  platform::WindowHandle window = platform::CreatePlatformWindow(
      kTestClass, "Flipwell", kTestStyle, platform::CW_USEDEFAULT, platform::CW_USEDEFAULT,
      outer.right - outer.left, outer.bottom - outer.top);
  if (window != nullptr && show) platform::ShowPlatformWindow(window);
  return window;
}

// Pumps Qt and takes every queued message.
inline std::vector<platform::Message> DrainMessages() {
  std::vector<platform::Message> messages;
  platform::Message message;
  while (platform::PeekPlatformMessage(&message)) messages.push_back(message);
  return messages;
}

inline std::vector<platform::Message> MessagesNamed(const std::vector<platform::Message>& all,
                                                    uint32_t number) {
  std::vector<platform::Message> found;
  for (const platform::Message& message : all) {
    if (message.message == number) found.push_back(message);
  }
  return found;
}

// A mouse event sent to the window itself, at window coordinates, so Qt
// routes it to the widget under the point as it routes real input.
inline void SendWindowMouse(platform::WindowHandle window, QEvent::Type type, QPointF position,
                            Qt::MouseButton button, Qt::MouseButtons buttons) {
  QWidget* widget = WindowWidget(window);
  QWindow* handle = widget->windowHandle();
  QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &event);
}

// A mouse event sent straight to a widget, at its own coordinates; its scene
// position is in the top-level window, as Qt gives it to a child.
inline void SendWidgetMouse(QWidget* widget, QEvent::Type type, QPointF position,
                            Qt::MouseButton button, Qt::MouseButtons buttons) {
  const QPointF scene = position + QPointF(widget->mapTo(widget->window(), QPoint(0, 0)));
  QMouseEvent event(type, position, scene, widget->mapToGlobal(position), button, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// An uncompressed bottom-up BMP with a palette: 8 bits per pixel, or 4 when
// fourBit; indices gives one palette index per pixel, row by row from the top.
inline std::vector<uint8_t> MakePaletteBmp(int width, int height,
                                           const std::vector<uint32_t>& palette,
                                           const std::vector<uint8_t>& indices,
                                           bool fourBit = false) {
  const int bits = fourBit ? 4 : 8;
  const int rowBytes = ((width * bits + 31) / 32) * 4;
  const int colours = fourBit ? 16 : 256;
  const uint32_t pixelOffset = 14 + 40 + static_cast<uint32_t>(colours) * 4;
  const uint32_t fileSize = pixelOffset + static_cast<uint32_t>(rowBytes * height);
  std::vector<uint8_t> bytes(fileSize, 0);
  auto put16 = [&bytes](size_t at, uint32_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&bytes](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, fileSize);
  put32(10, pixelOffset);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);
  put16(28, static_cast<uint32_t>(bits));
  put32(34, static_cast<uint32_t>(rowBytes * height));
  put32(46, static_cast<uint32_t>(colours));
  for (size_t i = 0; i < palette.size() && i < static_cast<size_t>(colours); ++i) {
    // Palette entries are blue, green, red, reserved.
    put32(54 + i * 4, palette[i] & 0x00FFFFFF);
  }
  for (int y = 0; y < height; ++y) {
    const size_t row = pixelOffset + static_cast<size_t>(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const uint8_t index = indices[static_cast<size_t>(y * width + x)];
      if (fourBit) {
        bytes[row + x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
      } else {
        bytes[row + x] = index;
      }
    }
  }
  return bytes;
}

}  // namespace qttest
