// The Qt back end's own state, shared by its source files: the one lazily
// created QtPlatform, the message ring, the window classes and the windows.
#pragma once
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "platform/qt/menu_bar.h"
#include "platform/types.h"
#include "platform/window.h"

class QAccessibleEvent;
class QAction;
class QApplication;
class QTranslator;

namespace qtbackend {

class GameView;
class MainWidget;
class OwnerDrawnItem;
struct QtWindow;
struct QtRenderDevice;

// A fixed-capacity queue of messages: posting never allocates, and a full
// ring refuses the message as a full queue does on the desktop platform.
class MessageRing {
 public:
  static constexpr int kCapacity = 4096;
  bool Push(const platform::Message& message);
  bool Pop(platform::Message* message);
  bool Empty() const { return count_ == 0; }
  int Count() const { return count_; }
  // Drops every message addressed to a window that is going away.
  void RemoveWindow(platform::WindowHandle window);

 private:
  platform::Message slots_[kCapacity];
  int head_ = 0;
  int count_ = 0;
};

struct WindowClass {
  std::string className;
  platform::WindowProcedureFn procedure = nullptr;
  int32_t iconId = 0;
  const platform::MenuDesc* menu = nullptr;
};

// What a WindowHandle points at.
struct QtWindow {
  const WindowClass* windowClass = nullptr;
  uint32_t style = 0;
  MainWidget* widget = nullptr;
  QMenuBar* menuBar = nullptr;  // null when the class has no menu
  GameView* view = nullptr;
  QtMenu menu;
  OwnerDrawnItem* ownerDrawn = nullptr;
  // The client (game view) size the window keeps, in pixels.
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  // Mouse-leave tracking: asked for by TrackMouseLeave, consumed by one
  // WM_MOUSELEAVE; and whether the pointer is over the client area.
  bool leaveTracking = false;
  bool pointerInside = false;
  // The class's icon, decoded on a thread of its own from the window's
  // creation until it is first shown; and whether the window's exposure was
  // waited for (AwaitExposure).
  std::thread iconDecoder;
  QImage icon;
  bool exposureAwaited = false;
  // The render device whose back buffer the view shows, and whether it has
  // presented a frame yet.
  QtRenderDevice* presenter = nullptr;
  bool presented = false;
  // Leaving the maximised state under Wayland: until the compositor has
  // sized the window out of it (from restoreFrom, the maximised size), the
  // program commits no size of its own, which the compositor would take
  // for a broken promise and end the connection over.
  bool restorePending = false;
  QSize restoreFrom;
};

struct QtPlatform {
  // QApplication keeps references to argc and argv for its whole life. The
  // program's short name is copied in before it is made: argv is writable.
  int argc = 1;
  char programName[32] = {};
  char* argv[2] = {programName, nullptr};
  QApplication* application = nullptr;
  bool displayMissing = false;  // no platform Qt could start on
  QTranslator* translator = nullptr;
  // What a GraphicsSystemHandle points at; it has no state of its own.
  struct GraphicsSystem {
  } graphicsSystem;
  // Memory for tinted copies, made resident beside the start-up by the first
  // render device's thread and handed out in order (see graphics_qt.cpp).
  // It lives as long as the process, as the copies made in it may.
  struct TintArena {
    uint8_t* memory = nullptr;
    size_t size = 0;
    size_t used = 0;
    bool asked = false;  // a device's thread is making it, or has
  } tintArena;

  static constexpr int kMaxClasses = 8;
  WindowClass classes[kMaxClasses];
  int classCount = 0;
  // Pictures decoded on a thread of their own while Qt starts
  // (DecodeTexturesAhead); CreateTextureFromImage takes them once the thread
  // has ended. A picture taken or not decoded has a null image.
  struct PictureAhead {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    QImage texels;
  };
  PictureAhead picturesAhead[platform::kMaxTexturesAhead];
  int picturesAheadCount = 0;
  uint32_t picturesAheadKey = 0;
  bool picturesAheadStarted = false;
  std::thread picturesAheadThread;
  // Connects to the session bus while the window is made (ConnectBusAhead).
  std::thread busAheadThread;

  // A menu bar built from the last registered class's menu, never shown,
  // measured by AdjustWindowRect before any window of the class exists.
  QMenuBar* probeMenuBar = nullptr;

  std::vector<QtWindow*> windows;  // live windows, in creation order
  MessageRing ring;
  // The quit request is a flag, not a queued message, so it is never lost to
  // a full ring and arrives after the messages queued before it.
  bool quitPending = false;
  int quitCode = 0;

  uint8_t keys[256] = {};  // bit 7 while the key is held, from key events

  // Bound WaitPlatformMessage: a timer on the monotonic clock that the event
  // loop watches, and Qt's own timer where there is no such timer.
  int waitTimerFd = -1;
  QTimer* waitTimer = nullptr;
  bool waitExpired = false;

  // Set by DefaultWindowProcedure, so a message sent to the procedure can
  // tell whether any handler took it.
  bool defaultReached = false;

  // The game view's accessible interfaces are made by our factory; a test
  // may watch the events they send.
  bool accessibilityFactory = false;
  void (*accessibleEventWatcher)(QAccessibleEvent*) = nullptr;

  QIcon tickIcon;  // the check mark beside a checked menu item

  // A drop-down of this window's menu bar has opened and the pump has not yet
  // handed out the WM_SYSCOMMAND whose default processing tracks it; and
  // whether the keyboard opened it. Set while no tracking runs.
  QtWindow* menuOpened = nullptr;
  bool menuOpenedByKey = false;
  bool trackingMenu = false;  // the menu's tracking loop runs

  // Read and write ends of the pipe the termination signals' handler writes
  // to, and the signal taken (0 until one is): it ends the process after the
  // teardown, and a box shown meanwhile answers Cancel.
  int terminationPipe[2] = {-1, -1};
  int terminationSignal = 0;
};

using QAccessibleEventWatcher = void (*)(QAccessibleEvent*);
// Sets (or, with null, clears) the watcher of the game view's accessibility
// events (accessibility_qt.cpp).
void WatchAccessibleEvents(QAccessibleEventWatcher watcher);

// The back end's one piece of global state, created on first use and never
// destroyed.
QtPlatform& GetQtPlatform();
// Makes SIGTERM, SIGINT and SIGHUP a close request for every window
// (termination_qt.cpp).
void TakeTerminationAsClose(QApplication* application);
// Creates the QApplication on first use (with the Japanese translation of
// Qt's own texts and a CJK fallback font) and returns it.
QApplication* EnsureApplication();

// Whether the developer's diagnostic lines are turned on (the logging
// category flipwell at debug level); the libraries the back end uses keep
// their own logging then too.
bool DiagnosticsOn();

// Handles are pointers into our own objects; a stale or foreign one is
// refused rather than followed.
QtWindow* FindWindow(platform::WindowHandle window);
platform::WindowHandle HandleOf(QtWindow* window);

// Queues a message for the pump. False when the ring is full.
bool Post(QtWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Calls the window procedure at once, as a message sent on the desktop
// platform is. Sets *handled to whether a handler took it (default
// processing was not reached).
intptr_t SendToProcedure(QtWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                         bool* handled);

// The virtual-key code of a Qt key, or 0 when the program has none for it.
uint32_t VirtualKeyOf(int qtKey);
// Sets or clears the held bit of a key in the keyboard state.
void SetKey(uint32_t virtualKey, bool down);
// The pixel a mouse event's position falls in.
QPoint PixelOf(const QPointF& position);

// The menu's tracking: runs Qt's events, blocking, while a drop-down of the
// window's menu bar is open, so that no frame runs until it closes.
void TrackMenu(QtWindow* window);

// Called first on a thread that makes something ahead for the main thread
// and starts no thread itself: lowers the calling thread's priority, so that
// where processors are few the main thread, which goes on meanwhile, keeps
// its processor (a thread started from here would inherit the priority).
void YieldToMainThread();

// Fresh memory, made resident beside the main thread by touching each page
// as writing it would: populating it in one request holds the process's
// memory map, and the main thread's own allocations would wait for it. Null
// when it cannot be had; munmap gives it back.
uint8_t* MapTouchedMemory(size_t bytes);

// Installs the Japanese translation of Qt's own texts, once; before the first
// widget that shows them (a message box's buttons).
void EnsureQtTranslated();

// Sizes the window and places the menu bar and game view for its client size.
// A maximised or full-screen window keeps the size the window system gave it.
void LayOut(QtWindow* window);
// Starts decoding the pictures asked for by DecodeTexturesAhead, once.
void StartPicturesAhead();
// Waits, once per shown window, until the window system has exposed it and
// with that framed it (see window_qt.cpp).
void AwaitExposure(QtWindow* window);

// Gives a window that has left the maximised state its own size again.
void FinishRestore(QtWindow* window);
// Places the menu bar and the game view in a window of this inner size.
void PlaceChildren(QtWindow* window, int width, int height);
// Whether the window system sized the window (maximised or full screen).
bool SizedByWindowSystem(const QWidget* widget);

// Geometry of the render device's back buffer, for the game view's paint.
const QImage* PresentedImage(const QtWindow* window);
// Forgets the window's link to its render device (the device or window is
// going away).
void DetachPresenter(QtWindow* window);

}  // namespace qtbackend
