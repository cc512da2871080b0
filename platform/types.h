// Handles, messages and the published constants that the program's own code
// speaks; every back end (Qt, fake) implements the calls of platform/*.h.
#pragma once
#include <cstdint>

namespace platform {

struct WindowObject;
struct MenuObject;
using WindowHandle = WindowObject*;
using MenuHandle = MenuObject*;

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

// The sizes a window may take, asked for with WM_GETMINMAXINFO.
struct MinMaxInfo {
  Point reserved;
  Point maxSize;
  Point maxPosition;
  Point minTrackSize;
  Point maxTrackSize;
};

// What the window procedure of the program receives for one message.
using WindowProcedureFn = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam);

struct Message {
  WindowHandle window = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Message numbers and flags keep their published values.
inline constexpr uint32_t WM_CLOSE = 16;
inline constexpr uint32_t WM_QUIT = 18;
inline constexpr uint32_t WM_GETMINMAXINFO = 36;
inline constexpr uint32_t WM_DRAWITEM = 43;
inline constexpr uint32_t WM_MEASUREITEM = 44;
inline constexpr uint32_t WM_KEYDOWN = 256;
inline constexpr uint32_t WM_KEYUP = 257;
inline constexpr uint32_t WM_COMMAND = 273;
// A drop-down of the menu bar has opened: default processing tracks the menu
// until it closes, and no frame runs meanwhile. wParam is SC_MOUSEMENU or
// SC_KEYMENU, by what opened it.
inline constexpr uint32_t WM_SYSCOMMAND = 274;
inline constexpr uintptr_t SC_MOUSEMENU = 0xF090;
inline constexpr uintptr_t SC_KEYMENU = 0xF100;
inline constexpr uint32_t WM_MOUSEMOVE = 512;
inline constexpr uint32_t WM_LBUTTONDOWN = 513;
inline constexpr uint32_t WM_LBUTTONUP = 514;
inline constexpr uint32_t WM_RBUTTONDOWN = 516;
inline constexpr uint32_t WM_RBUTTONUP = 517;
inline constexpr uint32_t WM_MOUSELEAVE = 675;

inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_ESCAPE = 27;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
// Bit 30 of a key message's lParam: the key was already down (auto-repeat).
inline constexpr intptr_t kKeyWasDown = intptr_t{1} << 30;

inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr uint32_t MF_UNCHECKED = 0x0;
inline constexpr uint32_t MF_CHECKED = 0x8;

inline constexpr uint32_t WS_MAXIMIZEBOX = 0x10000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x20000;
inline constexpr uint32_t WS_THICKFRAME = 0x40000;
inline constexpr uint32_t WS_SYSMENU = 0x80000;
inline constexpr uint32_t WS_CAPTION = 0xC00000;

inline constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000u);

// The client position of a mouse message, packed as the pump unpacks it:
// x in the low 16 bits, y in the high 16 bits.
constexpr intptr_t MakePointParam(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<uint32_t>(x & 0xFFFF));
}

}  // namespace platform
