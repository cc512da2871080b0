// The window service on Qt Widgets: window classes and windows, input state,
// geometry and opening a web address. The widgets, the menu bar and the
// message boxes have files of their own.
#include <QBuffer>
#include <QByteArray>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/qt/game_view.h"
#include "platform/qt/main_widget.h"
#include "platform/qt/menu_bar.h"
#include "platform/qt/owner_drawn_item.h"
#include "platform/qt/qt_backend.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace qtbackend {

namespace {

// How long showing the window waits for the desktop to expose it.
constexpr qint64 kExposeWaitMilliseconds = 2000;

struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

}  // namespace

// A window manager frames the window while it maps it, so its frame (and
// with it AdjustWindowRect) is known once the window is exposed. Waited for
// once per window, where the frame is first needed rather than when the
// window is shown, so that the first frame is drawn while the window system
// maps the window. Bounded, for a desktop that never exposes a window.
void AwaitExposure(QtWindow* window) {
  if (window->exposureAwaited || !window->widget->isVisible()) return;
  window->exposureAwaited = true;
  QWindow* native = window->widget->windowHandle();
  QElapsedTimer waited;
  waited.start();
  while (native != nullptr && !native->isExposed() && waited.elapsed() < kExposeWaitMilliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!native->isExposed()) QThread::msleep(1);
  }
}

namespace {

// Decoding the class's icon takes a few milliseconds; it runs beside the
// rest of the start-up from the window's creation, and the window takes the
// picture when it is first shown.
void StartIconDecode(QtWindow* window) {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  if (window->windowClass->iconId == 0 ||
      !platform::FindResourceBytes(platform::ResourceKind::Icon, window->windowClass->iconId,
                                   &bytes, &size) ||
      size > 0x7FFFFFFF) {
    return;
  }
  window->iconDecoder = std::thread([window, bytes, size] {
    YieldToMainThread();
    // Read as the PNG it is: left to find the format, Qt would first load
    // every image-format plug-in installed to ask each.
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    window->icon = reader.read();
  });
}

void TakeIcon(QtWindow* window) {
  if (!window->iconDecoder.joinable()) return;
  window->iconDecoder.join();
  if (!window->icon.isNull()) window->widget->setWindowIcon(QPixmap::fromImage(window->icon));
  window->icon = QImage();
}

}  // namespace

namespace {

Margins FrameOf(const QWidget* widget) {
  const QRect inner = widget->geometry();
  const QRect outer = widget->frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

bool HasFrame(const Margins& m) {
  return m.left != 0 || m.top != 0 || m.right != 0 || m.bottom != 0;
}

// The window manager's frame as far as it is known: that of a shown window,
// or none before any window is shown (or without a window manager).
Margins KnownFrame() {
  for (QtWindow* window : GetQtPlatform().windows) {
    if (!window->widget->isVisible()) continue;
    AwaitExposure(window);
    const Margins frame = FrameOf(window->widget);
    if (HasFrame(frame)) return frame;
  }
  return {};
}

Margins FrameFor(QtWindow* window) {
  AwaitExposure(window);
  const Margins own = FrameOf(window->widget);
  return HasFrame(own) ? own : KnownFrame();
}

const WindowClass* FindClass(const char* className) {
  if (className == nullptr) return nullptr;
  QtPlatform& platform = GetQtPlatform();
  for (int i = 0; i < platform.classCount; ++i) {
    if (platform.classes[i].className == className) return &platform.classes[i];
  }
  return nullptr;
}

}  // namespace

QPoint PixelOf(const QPointF& position) {
  return QPoint(static_cast<int>(std::floor(position.x())),
                static_cast<int>(std::floor(position.y())));
}

void SetKey(uint32_t virtualKey, bool down) {
  if (virtualKey == 0 || virtualKey > 255) return;
  uint8_t& state = GetQtPlatform().keys[virtualKey];
  state = down ? static_cast<uint8_t>(state | 0x80) : static_cast<uint8_t>(state & ~0x80);
}

bool SizedByWindowSystem(const QWidget* widget) {
  return (widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

void LayOut(QtWindow* window) {
  const int width = window->clientWidth;
  const int height = window->clientHeight;
  QWidget* widget = window->widget;
  if (SizedByWindowSystem(widget) || window->restorePending) {
    // The window system chooses the size, smaller or larger than the
    // program's; a fixed size would keep it from doing so.
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    PlaceChildren(window, widget->width(), widget->height());
    return;
  }
  if (window->ownerDrawn != nullptr) window->ownerDrawn->FitToBar(width);
  const int menuHeight = MenuBarHeight(window, width);
  widget->setFixedSize(width, menuHeight + height);
  PlaceChildren(window, width, menuHeight + height);
}

void FinishRestore(QtWindow* window) {
  if (!window->restorePending) return;
  window->restorePending = false;
  LayOut(window);
}

void PlaceChildren(QtWindow* window, int width, int height) {
  if (window->ownerDrawn != nullptr) window->ownerDrawn->FitToBar(width);
  const int menuHeight = MenuBarHeight(window, width);
  if (window->menuBar != nullptr) window->menuBar->setGeometry(0, 0, width, menuHeight);
  window->view->setGeometry(0, menuHeight, width, std::max(0, height - menuHeight));
}

}  // namespace qtbackend

namespace platform {

using qtbackend::FindWindow;
using qtbackend::GetQtPlatform;
using qtbackend::QtWindow;

bool RegisterWindowClass(const WindowClassDesc& windowClass) {
  qtbackend::QtPlatform& platform = GetQtPlatform();
  if (qtbackend::EnsureApplication() == nullptr || windowClass.className == nullptr ||
      windowClass.className[0] == '\0' || windowClass.procedure == nullptr ||
      platform.classCount >= qtbackend::QtPlatform::kMaxClasses ||
      qtbackend::FindClass(windowClass.className) != nullptr) {
    return false;
  }
  qtbackend::WindowClass& entry = platform.classes[platform.classCount++];
  entry.className = windowClass.className;
  entry.procedure = windowClass.procedure;
  entry.iconId = windowClass.iconId;
  entry.menu = windowClass.menu;
  if (windowClass.menu != nullptr) {
    // AdjustWindowRect is asked before the first window exists; this bar,
    // never shown, gives it the menu's height.
    delete platform.probeMenuBar;
    platform.probeMenuBar = new QMenuBar();
    qtbackend::BuildMenuBar(platform.probeMenuBar, *windowClass.menu, nullptr, nullptr);
  }
  return true;
}

WindowHandle CreatePlatformWindow(const char* className, const char* title, uint32_t style,
                                  int32_t x, int32_t y, int32_t width, int32_t height) {
  // A registered class means the application exists.
  const qtbackend::WindowClass* windowClass = qtbackend::FindClass(className);
  if (windowClass == nullptr) return nullptr;

  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  if ((style & WS_CAPTION) == 0) flags |= Qt::FramelessWindowHint;

  auto* window = new QtWindow();
  window->windowClass = windowClass;
  window->style = style;
  window->menu.window = window;
  window->widget = new qtbackend::MainWidget(window, flags);
  window->widget->setWindowTitle(QString::fromUtf8(title != nullptr ? title : ""));

  qtbackend::StartIconDecode(window);
  if (windowClass->menu != nullptr) {
    window->menuBar = new QMenuBar(window->widget);
    window->menu.bar = window->menuBar;
    qtbackend::BuildMenuBar(window->menuBar, *windowClass->menu, window, &window->menu);
  }
  window->view = new qtbackend::GameView(window, window->widget);

  // The outer size less the frame (as AdjustWindowRect added it) and the
  // menu bar is the client area the window keeps.
  const qtbackend::Margins frame = qtbackend::KnownFrame();
  window->clientWidth = std::max(1, width - frame.left - frame.right);
  const int menuHeight = qtbackend::MenuBarHeight(window, window->clientWidth);
  window->clientHeight = std::max(1, height - frame.top - frame.bottom - menuHeight);
  qtbackend::LayOut(window);

  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
    // Centred on the work area, so the position is known before showing.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, width, height);
    if (x == CW_USEDEFAULT) x = work.left() + (work.width() - width) / 2;
    if (y == CW_USEDEFAULT) y = work.top() + (work.height() - height) / 2;
  }
  window->widget->move(x, y);
  GetQtPlatform().windows.push_back(window);
  return qtbackend::HandleOf(window);
}

void ShowPlatformWindow(WindowHandle handle) {
  QtWindow* window = FindWindow(handle);
  if (window == nullptr) return;
  qtbackend::TakeIcon(window);
  window->widget->show();
  window->widget->raise();
  window->widget->activateWindow();
  window->widget->setFocus();
  // A Wayland compositor takes no picture before it has sized the window,
  // so there the window is exposed before the program goes on to draw.
  if (!CanPlaceWindows()) qtbackend::AwaitExposure(window);
}

void DestroyPlatformWindow(WindowHandle handle) {
  QtWindow* window = FindWindow(handle);
  if (window == nullptr) return;
  // A window destroyed before it was shown still waits for its icon's thread.
  if (window->iconDecoder.joinable()) window->iconDecoder.join();
  qtbackend::QtPlatform& platform = GetQtPlatform();
  platform.windows.erase(std::find(platform.windows.begin(), platform.windows.end(), window));
  platform.ring.RemoveWindow(handle);
  qtbackend::DetachPresenter(window);
  for (qtbackend::MenuItemEntry& item : window->menu.items)
    QObject::disconnect(item.action, nullptr, nullptr, nullptr);
  window->widget->Forget();
  window->view->Forget();
  if (window->ownerDrawn != nullptr) window->ownerDrawn->Forget();
  window->widget->hide();
  // Deferred, since this may run inside one of the window's own event
  // handlers (a procedure called from a paint).
  window->widget->deleteLater();
  delete window;
}

uint32_t GetWindowStyle(WindowHandle handle) {
  QtWindow* window = FindWindow(handle);
  return window != nullptr ? window->style : 0;
}

bool AdjustWindowRect(Rect* rect, uint32_t style, bool hasMenu) {
  if (rect == nullptr) return false;
  const int clientWidth = rect->right - rect->left;
  const qtbackend::Margins frame =
      (style & WS_CAPTION) != 0 ? qtbackend::KnownFrame() : qtbackend::Margins{};
  rect->left -= frame.left;
  rect->top -= frame.top;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  if (hasMenu) rect->top -= qtbackend::MenuBarHeight(nullptr, clientWidth);
  return true;
}

bool GetWindowRect(WindowHandle handle, Rect* outer) {
  QtWindow* window = FindWindow(handle);
  if (window == nullptr || outer == nullptr) return false;
  qtbackend::AwaitExposure(window);
  const QRect frame = window->widget->frameGeometry();
  *outer =
      Rect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
  return true;
}

bool SetWindowPosition(WindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height) {
  QtWindow* window = FindWindow(handle);
  if (window == nullptr) return false;
  const qtbackend::Margins frame = qtbackend::FrameFor(window);
  window->clientWidth = std::max(1, width - frame.left - frame.right);
  const int menuHeight = qtbackend::MenuBarHeight(window, window->clientWidth);
  window->clientHeight = std::max(1, height - frame.top - frame.bottom - menuHeight);
  qtbackend::LayOut(window);
  // For a top-level widget the position is that of its frame.
  window->widget->move(x, y);
  return true;
}

bool GetWorkArea(Rect* area) {
  if (area == nullptr || qtbackend::EnsureApplication() == nullptr) return false;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return false;
  const QRect work = screen->availableGeometry();
  *area = Rect{work.left(), work.top(), work.left() + work.width(), work.top() + work.height()};
  return true;
}

bool CanPlaceWindows() {
  // A Wayland client cannot place its windows, and the output's panels are
  // the compositor's business.
  if (qtbackend::EnsureApplication() == nullptr) return true;
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool MaximisePlatformWindow(WindowHandle handle, bool maximised) {
  QtWindow* window = FindWindow(handle);
  if (window == nullptr) return false;
  QWidget* widget = window->widget;
  const Qt::WindowStates state = widget->windowState();
  const Qt::WindowStates wanted =
      maximised ? (state | Qt::WindowMaximized) : (state & ~Qt::WindowMaximized);
  // The fixed size goes before the request and comes back after it: the
  // compositor keeps a window inside the size limits it was told.
  if (maximised) {
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  if (!maximised && (state & Qt::WindowMaximized) && widget->isVisible() && !CanPlaceWindows()) {
    // The compositor answers with a size of its own (the one before), and a
    // size committed before that answer breaks the protocol: the fixed size
    // comes back once the window has left the maximised size (the main
    // widget's resize), or after a second where no answer comes.
    window->restorePending = true;
    window->restoreFrom = widget->size();
    widget->setWindowState(wanted);
    QTimer::singleShot(1000, widget, [handle] {
      if (QtWindow* waited = FindWindow(handle)) qtbackend::FinishRestore(waited);
    });
    return true;
  }
  // A hidden window keeps the state and is shown in it.
  widget->setWindowState(wanted);
  qtbackend::LayOut(window);
  return true;
}

bool TrackMouseLeave(WindowHandle handle) {
  QtWindow* window = FindWindow(handle);
  if (window == nullptr) return false;
  if (!window->pointerInside) {
    // Asked while the pointer is already outside: the notification is due now.
    window->leaveTracking = false;
    return qtbackend::Post(window, WM_MOUSELEAVE, 0, 0);
  }
  window->leaveTracking = true;
  return true;
}

bool OpenWebAddress(const char* address) {
  if (address == nullptr || qtbackend::EnsureApplication() == nullptr) return false;
  const QUrl url(QString::fromUtf8(address), QUrl::StrictMode);
  // Only web addresses: anything else could start a local program.
  if (!url.isValid() ||
      (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    return false;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace platform
