// The main window: creation from a description, its menu bar and check
// marks, the message queue, mouse-leave tracking, the keyboard, message boxes,
// geometry, and opening a web address.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace platform {

struct MenuItemDesc {
  const char* caption;  // UTF-8; '&' marks the mnemonic
  int32_t commandId;
};

struct MenuDropDownDesc {
  const char* caption;
  const MenuItemDesc* items;
  int32_t itemCount;
};

struct MenuDesc {
  const MenuDropDownDesc* dropDowns;
  int32_t dropDownCount;
};

// Everything a window of this class shares: its procedure, icon and menu.
struct WindowClassDesc {
  const char* className;
  WindowProcedureFn procedure;
  int32_t iconId;        // icon resource, or 0 for none
  const MenuDesc* menu;  // built into every window of the class; may be null
};

bool RegisterWindowClass(const WindowClassDesc& windowClass);

// Creates a hidden window of a registered class. width and height are the
// outer size (as widened by AdjustWindowRect); x, y may be CW_USEDEFAULT.
// Returns null on failure.
WindowHandle CreatePlatformWindow(const char* className, const char* title, uint32_t style,
                                  int32_t x, int32_t y, int32_t width, int32_t height);
void ShowPlatformWindow(WindowHandle window);
void DestroyPlatformWindow(WindowHandle window);
uint32_t GetWindowStyle(WindowHandle window);

// Widens a client rectangle to the outer rectangle of a window of this style.
bool AdjustWindowRect(Rect* rect, uint32_t style, bool hasMenu);
bool GetWindowRect(WindowHandle window, Rect* outer);
// Moves and sizes the window's outer rectangle.
bool SetWindowPosition(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height);
// The primary display's desktop area without panels.
bool GetWorkArea(Rect* area);
// Whether the window system lets the program place and size its windows.
// Where it does not (a Wayland compositor places them itself and tells the
// program nothing of panels), the zoom asks for the maximised state instead.
bool CanPlaceWindows();
// Asks the window system to maximise the window, or to give it back the
// size the program set. The program's client size stays as it is: the
// picture is shown as large as fits the area the window system gives, and
// mouse positions come in client pixels of that client size.
bool MaximisePlatformWindow(WindowHandle window, bool maximised);

// Takes at most one queued message of this thread, removing it.
bool PeekPlatformMessage(Message* message);
// Waits until a message is queued or the timeout passes; true when one waits.
// With kNoTimeout only a message ends the wait.
inline constexpr uint32_t kNoTimeout = 0xFFFFFFFF;
bool WaitPlatformMessage(uint32_t timeoutMilliseconds);
bool PostPlatformMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int exitCode);
// Hands a message to its window's procedure and returns what it returned.
intptr_t DispatchPlatformMessage(const Message& message);
intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);
// Asks for one WM_MOUSELEAVE when the pointer next leaves the client area.
bool TrackMouseLeave(WindowHandle window);
// 256 bytes, bit 7 set while the key is down.
bool ReadKeyboardState(uint8_t (&keys)[256]);

// A modal box owned by the window (which may be null); returns IDOK or IDCANCEL.
int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);

MenuHandle GetWindowMenu(WindowHandle window);
// Sets or removes the check mark of the item with this command id; returns the
// previous state (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item.
int32_t CheckMenuItem(MenuHandle menu, int32_t commandId, uint32_t flags);

// Adds an item drawn by its owner to the end of the menu bar. Its size and
// picture are asked for with WM_MEASUREITEM and WM_DRAWITEM, whose lParam
// points at the records of plugins/marquee.h.
bool AppendOwnerDrawnMenuItem(MenuHandle menu, int32_t itemId);

// Opens a web address with the desktop's URL opener; no shell is involved.
bool OpenWebAddress(const char* address);

}  // namespace platform
