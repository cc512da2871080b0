// The Qt back end's core: the QApplication, the message ring and the pump,
// and the small services that need no window (clock, diagnostics, resources).
#include "platform/qt/qt_backend.h"

#include "platform/qt/audio_openal.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFont>
#include <QFontDatabase>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QSocketNotifier>
#include <QTranslator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/program_info.h"
#include "platform/qt/display_probe.h"
#include "platform/qt/scheduler_attributes.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "res/embedded.h"

namespace qtbackend {

bool MessageRing::Push(const platform::Message& message) {
  // Pointer movement is coalesced as the desktop platform does: a move
  // behind another move of the same window only updates its position.
  if (message.message == platform::WM_MOUSEMOVE && count_ > 0) {
    platform::Message& last = slots_[(head_ + count_ - 1) % kCapacity];
    if (last.message == platform::WM_MOUSEMOVE && last.window == message.window) {
      last = message;
      return true;
    }
  }
  if (count_ == kCapacity) return false;
  slots_[(head_ + count_) % kCapacity] = message;
  ++count_;
  return true;
}

bool MessageRing::Pop(platform::Message* message) {
  if (count_ == 0) return false;
  *message = slots_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return true;
}

void MessageRing::RemoveWindow(platform::WindowHandle window) {
  int kept = 0;
  for (int i = 0; i < count_; ++i) {
    const platform::Message& message = slots_[(head_ + i) % kCapacity];
    if (message.window == window) continue;
    slots_[(head_ + kept) % kCapacity] = message;
    ++kept;
  }
  count_ = kept;
}

QtPlatform& GetQtPlatform() {
  static QtPlatform* platform = new QtPlatform();
  return *platform;
}

namespace {

QPixmap TickPixmap(const QColor& colour) {
  const int side = 16;
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, 2.0);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  QPainterPath tick;
  tick.moveTo(3.5, 8.5);
  tick.lineTo(6.5, 11.5);
  tick.lineTo(12.5, 4.5);
  painter.drawPath(tick);
  return pixmap;
}

// The check mark of a checked menu item, drawn in the colour of its state
// the first time a menu shows it: drawn when the program started, its three
// pictures cost the start-up half a millisecond before the window was shown.
class TickIconEngine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QPixmap& drawn = drawn_[mode == QIcon::Disabled ? 2 : mode == QIcon::Normal ? 0 : 1];
    if (drawn.isNull()) {
      const QPalette palette = QApplication::palette();
      drawn = TickPixmap(mode == QIcon::Disabled ? palette.color(QPalette::Disabled, QPalette::Text)
                         : mode == QIcon::Normal ? palette.color(QPalette::Text)
                                                 : palette.color(QPalette::HighlightedText));
    }
    painter->drawPixmap(rect, drawn);
  }
  // Qt's own pixmap() paints into a picture it has not cleared.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return picture;
  }
  QIconEngine* clone() const override { return new TickIconEngine(*this); }

 private:
  QPixmap drawn_[3];  // normal, active or selected, disabled
};

// A picture of the style's, asked of it the first time it is drawn.
class DeferredStandardIconEngine : public QIconEngine {
 public:
  DeferredStandardIconEngine(const QStyle* style, QStyle::StandardPixmap which)
      : style_(style), which_(which) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  QIconEngine* clone() const override { return new DeferredStandardIconEngine(*this); }

 private:
  const QIcon& Icon() {
    if (!asked_ && style_ != nullptr) icon_ = style_->standardIcon(which_);
    asked_ = true;
    return icon_;
  }

  QPointer<const QStyle> style_;
  QStyle::StandardPixmap which_;
  bool asked_ = false;
  QIcon icon_;
};

// The desktop's style, but for the picture of a menu bar's overflow button,
// which shows only where the bar's items do not fit. Every menu bar asks for
// it when it is made, and reading the style's picture then has Qt load every
// image-format plug-in installed (it asks each one whether it reads PNG
// before it uses its own reader): a millisecond or more of every start, for
// a button the game's bar never shows. So it is read when first drawn.
class ProgramStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (which == SP_ToolBarHorizontalExtensionButton ||
        which == SP_ToolBarVerticalExtensionButton) {
      return QIcon(new DeferredStandardIconEngine(baseStyle(), which));
    }
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

// The frame loop sleeps until its slot ends and must then run at once: on a
// busy machine a woken thread otherwise waits for the task on its processor
// to use up its time slice, which the scheduler checks at its tick, a frame
// starting up to 4 ms late. A short slice for this thread lets its wake-up
// take the processor at once (kernels that do not know the request for
// ordinary threads take it as it was). The thread's niceness stays as it
// was; no privilege is asked for. The short slice is this thread's alone:
// the helper threads would otherwise inherit it, and a web browser opened
// from the menu would keep it in all its processes.
void AskForPromptWakeUps() {
#ifdef SYS_sched_setattr
  SchedulerAttributes attributes{};
  attributes.size = sizeof attributes;
  attributes.policy = 0;  // SCHED_OTHER
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (errno != 0) return;
  attributes.nice = nice;
  attributes.runtime = 100000;  // nanoseconds: the shortest slice the scheduler takes
  attributes.flags = kSchedulerResetOnFork;
  syscall(SYS_sched_setattr, 0, &attributes, 0);
#endif
}

// Qt connects to the session bus when the first window is shown, where its
// accessibility bridge asks whether a screen reader listens, and the
// window's showing waited for the connection to be made. Made on a thread of
// its own while the window is built, it is ready by then: Qt hands every
// caller the one connection.
void ConnectBusAhead(QtPlatform& platform) {
  // Only to a bus the environment names: without one, libdbus would start
  // one by running a program, and a process forked from this thread while
  // the main thread goes on could hang before it runs it (its memory's locks
  // copied as another thread held them). Qt connects at the show then.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || address[0] == '\0') return;
  // Qt's bus manager is made here, on this thread, before the thread starts
  // (asking it to drop a connection that does not exist makes it and does
  // nothing else). So it is destroyed at the process's end only after the
  // join below; made by the thread, it was destroyed first, under a thread
  // still connecting, in a process that ended at once.
  QDBusConnection::disconnectFromBus(QStringLiteral("flipwell-none"));
  try {
    platform.busAheadThread =
        std::thread([] { (void)QDBusConnection::sessionBus().isConnected(); });
  } catch (const std::system_error&) {
    return;  // Qt connects at the show, as without this
  }
  std::atexit([] {
    QtPlatform& ending = GetQtPlatform();
    if (ending.busAheadThread.joinable()) ending.busAheadThread.join();
  });
}

void SetUpApplication(QApplication* application) {
  QtPlatform& platform = GetQtPlatform();
  // Our own loop decides when the program ends; closing the last Qt window
  // (an error box shown before the main window) must not quit the event
  // loops of later boxes.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // Before any widget is made, so that every one of them has it.
  QApplication::setStyle(new ProgramStyle);
  // Japanese text falls back to a Japanese face when the default face has no
  // glyph for it, so kanji take their Japanese forms.
  QFont font = QApplication::font();
  const QStringList available = QFontDatabase::families();
  for (const char* name : {"Noto Sans CJK JP", "Noto Sans JP", "IPAGothic", "VL Gothic"}) {
    const QString family = QString::fromLatin1(name);
    if (available.contains(family)) {
      font.setFamilies({font.family(), family});
      QApplication::setFont(font);
      break;
    }
  }
  // The menu bar is always the window's own (QMenuBar::setNativeMenuBar is
  // turned off for it); asked here too, Qt does not ask the session bus for
  // a desktop-wide menu bar when the bar is made, a round trip the start-up
  // waited for.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  // Menu check marks are drawn as an icon, so icons must show in menus even
  // where the desktop hides them by default.
  QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
  platform.tickIcon = QIcon(new TickIconEngine);

  // The session bus is connected and the sound output opens meanwhile, so
  // that their time overlaps the making of the window. Not before this
  // point: started with the application itself the output only slowed Qt's
  // own start by as much as it saved.
  ConnectBusAhead(platform);
  platform::OpenSoundOutputAhead();
  StartPicturesAhead();
  // Qt's timers count whole milliseconds and round up, so a wait bounded by
  // one ends up to two milliseconds after its time; a frame would last that
  // much longer than its slot. A timer of the system's, set to the very
  // nanosecond, ends it on time.
  platform.waitTimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (platform.waitTimerFd >= 0) {
    auto* notifier = new QSocketNotifier(platform.waitTimerFd, QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
      uint64_t expirations = 0;
      if (read(GetQtPlatform().waitTimerFd, &expirations, sizeof expirations) > 0) {
        GetQtPlatform().waitExpired = true;
      }
    });
  } else {
    platform.waitTimer = new QTimer(application);
    platform.waitTimer->setSingleShot(true);
    platform.waitTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(platform.waitTimer, &QTimer::timeout,
                     [] { GetQtPlatform().waitExpired = true; });
  }
  platform.windows.reserve(8);
  TakeTerminationAsClose(application);
  AskForPromptWakeUps();
}

// Runs Qt's pending events, delivering deferred deletes too: a hand-written
// loop gets none of those otherwise.
void ProcessQtEvents(QEventLoop::ProcessEventsFlags flags) {
  QCoreApplication::processEvents(flags);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Hands out the WM_SYSCOMMAND of a drop-down that has opened, if its window
// still has one open.
bool TakeMenuOpened(platform::Message* message) {
  QtPlatform& platform = GetQtPlatform();
  QtWindow* window = platform.menuOpened;
  if (window == nullptr) return false;
  platform.menuOpened = nullptr;
  if (FindWindow(HandleOf(window)) == nullptr || !DropDownOpen(window)) return false;
  *message = platform::Message{
      HandleOf(window), platform::WM_SYSCOMMAND,
      platform.menuOpenedByKey ? platform::SC_KEYMENU : platform::SC_MOUSEMENU, 0};
  return true;
}

// Whether the program has something to take: a message, the quit, or a
// drop-down that has opened.
bool MessageWaiting(const QtPlatform& platform) {
  return !platform.ring.Empty() || platform.quitPending || platform.menuOpened != nullptr;
}

// Sets the wait's timer to expire once the millisecond clock has moved on
// by the timeout (never for kNoTimeout), and clears its last expiry.
void ArmWaitTimer(QtPlatform& platform, uint32_t timeoutMilliseconds) {
  platform.waitExpired = false;
  if (timeoutMilliseconds == platform::kNoTimeout) return;
  if (platform.waitTimerFd < 0) {
    platform.waitTimer->start(
        static_cast<int>(std::min<uint32_t>(timeoutMilliseconds, 0x7FFFFFFF)));
    return;
  }
  // Up at the start of the millisecond the timeout leads to.
  using namespace std::chrono;
  const nanoseconds now = steady_clock::now().time_since_epoch();
  const nanoseconds due = floor<milliseconds>(now) + milliseconds(timeoutMilliseconds);
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(duration_cast<seconds>(due).count());
  when.it_value.tv_nsec = static_cast<long>((due % seconds(1)).count());
  timerfd_settime(platform.waitTimerFd, TFD_TIMER_ABSTIME, &when, nullptr);
}

void DisarmWaitTimer(QtPlatform& platform) {
  if (platform.waitTimerFd < 0) {
    platform.waitTimer->stop();
    return;
  }
  const itimerspec off{};
  timerfd_settime(platform.waitTimerFd, 0, &off, nullptr);
  // An expiry not yet read must not end the next wait.
  uint64_t expirations = 0;
  while (read(platform.waitTimerFd, &expirations, sizeof expirations) > 0) {
  }
}

}  // namespace

void YieldToMainThread() {
  // On Linux a niceness belongs to the thread named, here the caller.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice + 10);
}

uint8_t* MapTouchedMemory(size_t bytes) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  auto* touched = static_cast<uint8_t*>(memory);
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (size_t at = 0; at < bytes; at += page) touched[at] = 0;
  return touched;
}

void EnsureQtTranslated() {
  QtPlatform& platform = GetQtPlatform();
  if (platform.translator != nullptr || platform.application == nullptr) return;
  // The program speaks Japanese, so Qt's own texts (the buttons of a message
  // box) do too, whatever the user's locale. Loaded for the first box rather
  // than at the start, where reading it held up the window.
  platform.translator = new QTranslator(platform.application);
  if (platform.translator->load(QStringLiteral("qtbase_ja"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(platform.translator);
  }
}

void TrackMenu(QtWindow* window) {
  QtPlatform& platform = GetQtPlatform();
  if (platform.trackingMenu) return;
  platform.trackingMenu = true;
  // Moving along the bar closes one drop-down and opens the next within one
  // event, so the loop never sees the bar without one between them.
  while (FindWindow(HandleOf(window)) != nullptr && DropDownOpen(window)) {
    ProcessQtEvents(QEventLoop::WaitForMoreEvents);
  }
  platform.trackingMenu = false;
  platform.menuOpened = nullptr;
}

QApplication* EnsureApplication() {
  QtPlatform& platform = GetQtPlatform();
  if (platform.application != nullptr) return platform.application;
  QApplication* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (application == nullptr) {
    // Where no platform can start Qt would abort the process; failing here
    // lets the program report it and end in order instead. Asked once: the
    // answer does not change while the program starts.
    if (platform.displayMissing) return nullptr;
    const DisplayCheck display;
    if (!display.Reachable()) {
      platform.displayMissing = true;
      return nullptr;
    }
    std::snprintf(platform.programName, sizeof platform.programName, "%s", kProgramShortName);
    application = new QApplication(platform.argc, platform.argv);
    // Lets a desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.flipwell.Flipwell"));
  }
  platform.application = application;
  SetUpApplication(application);
  return application;
}

QtWindow* FindWindow(platform::WindowHandle window) {
  if (window == nullptr) return nullptr;
  QtPlatform& platform = GetQtPlatform();
  for (QtWindow* live : platform.windows) {
    if (HandleOf(live) == window) return live;
  }
  return nullptr;
}

platform::WindowHandle HandleOf(QtWindow* window) {
  return reinterpret_cast<platform::WindowHandle>(window);
}

bool Post(QtWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return GetQtPlatform().ring.Push({HandleOf(window), message, wParam, lParam});
}

intptr_t SendToProcedure(QtWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                         bool* handled) {
  QtPlatform& platform = GetQtPlatform();
  if (window == nullptr || window->windowClass->procedure == nullptr) {
    *handled = false;
    return 0;
  }
  // A handler may itself send a message; keep the outer message's flag.
  const bool outer = platform.defaultReached;
  platform.defaultReached = false;
  const intptr_t result = window->windowClass->procedure(HandleOf(window), message, wParam, lParam);
  *handled = !platform.defaultReached;
  platform.defaultReached = outer;
  return result;
}

uint32_t VirtualKeyOf(int qtKey) {
  // Letters, digits and the space bar have the same codes in both.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
      qtKey == Qt::Key_Space) {
    return static_cast<uint32_t>(qtKey);
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
    return 0x70 + static_cast<uint32_t>(qtKey - Qt::Key_F1);
  }
  switch (qtKey) {
    case Qt::Key_Escape:
      return platform::VK_ESCAPE;
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab, as Qt names it
      return platform::VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    case Qt::Key_Pause:
      return 0x13;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    default:
      return 0;
  }
}

}  // namespace qtbackend

namespace platform {

using qtbackend::GetQtPlatform;

// Clock.

uint32_t GetMilliseconds() {
  // Truncated to 32 bits on purpose: callers take unsigned differences, which
  // stay right across the wrap.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetTimerResolution(uint32_t /*milliseconds*/) {
  // Nothing to do on Linux: the steady clock already counts in nanoseconds
  // and timed waits are not rounded to a coarse scheduler tick, so there is
  // no system-wide resolution to raise.
}

void YieldProcessor() { std::this_thread::yield(); }

// Diagnostics.

namespace {

// The developer's lines, at debug level in the category "flipwell": off
// unless turned on the usual Qt way, QT_LOGGING_RULES="flipwell.debug=true"
// (a rule names the category, then the level), so a player who starts the
// game from a terminal never sees them (the deal's lines would tell where
// every card lies).
Q_LOGGING_CATEGORY(lcFlipwellDebug, "flipwell", QtInfoMsg)

}  // namespace

void OutputDebugText(const char* text) {
  if (text == nullptr || !qtbackend::DiagnosticsOn()) return;
  // Qt ends every message with a line break of its own.
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') --length;
  qCDebug(lcFlipwellDebug).noquote() << QString::fromUtf8(text, static_cast<qsizetype>(length));
}

void OutputErrorLine(const char* text) {
  if (text == nullptr) return;
  std::fprintf(stderr, "flipwell: %s\n", text);
  std::fflush(stderr);
}

// Resources.

bool FindResourceBytes(ResourceKind kind, int32_t id, const uint8_t** data, size_t* size) {
  res::ResourceType type = res::ResourceType::Bitmap;
  switch (kind) {
    case ResourceKind::Bitmap:
      type = res::ResourceType::Bitmap;
      break;
    case ResourceKind::Wave:
      type = res::ResourceType::Wave;
      break;
    case ResourceKind::Icon:
      type = res::ResourceType::Icon;
      break;
  }
  res::ByteView view;
  if (!res::FindEmbedded(type, id, &view)) return false;
  *data = view.data;
  *size = view.size;
  return true;
}

void ReleaseResourceMemory() { res::ReleaseEmbeddedPages(); }

// The message queue.

bool PeekPlatformMessage(Message* message) {
  qtbackend::QtPlatform& platform = GetQtPlatform();
  if (platform.application != nullptr) {
    qtbackend::ProcessQtEvents(QEventLoop::AllEvents);
  }
  // Ahead of everything queued: the drop-down is already open, and no frame
  // may run before its tracking.
  if (qtbackend::TakeMenuOpened(message)) return true;
  if (platform.ring.Pop(message)) return true;
  if (platform.quitPending) {
    platform.quitPending = false;
    *message = Message{nullptr, WM_QUIT, static_cast<uintptr_t>(platform.quitCode), 0};
    return true;
  }
  return false;
}

bool WaitPlatformMessage(uint32_t timeoutMilliseconds) {
  qtbackend::QtPlatform& platform = GetQtPlatform();
  if (qtbackend::MessageWaiting(platform)) return true;
  if (platform.application == nullptr) {
    // Without Qt nothing can arrive; the wait just lets the time pass (a wait
    // for ever would never end, so it ends at once).
    if (timeoutMilliseconds != kNoTimeout) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMilliseconds));
    }
    return false;
  }
  const uint32_t slotEnd = GetMilliseconds() + timeoutMilliseconds;
  if (timeoutMilliseconds == 0) {
    qtbackend::ProcessQtEvents(QEventLoop::AllEvents);
  } else {
    // The timer ends the blocking wait at the latest when the time is up;
    // any Qt event that becomes one of our messages ends it sooner.
    qtbackend::ArmWaitTimer(platform, timeoutMilliseconds);
    while (!qtbackend::MessageWaiting(platform) && !platform.waitExpired) {
      qtbackend::ProcessQtEvents(QEventLoop::WaitForMoreEvents);
    }
    qtbackend::DisarmWaitTimer(platform);
  }
  // A drop-down that opens in the wait ends it, so that the program takes its
  // WM_SYSCOMMAND in the slot where it opened. When the slot is over by then
  // (or all but over), the program would run the next frame first; the menu
  // is tracked here instead.
  if (platform.menuOpened != nullptr && timeoutMilliseconds != kNoTimeout &&
      static_cast<int32_t>(slotEnd - GetMilliseconds()) <= 1) {
    qtbackend::QtWindow* window = platform.menuOpened;
    platform.menuOpened = nullptr;
    if (qtbackend::FindWindow(qtbackend::HandleOf(window)) != nullptr) qtbackend::TrackMenu(window);
  }
  return qtbackend::MessageWaiting(platform);
}

bool PostPlatformMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // A message for no window is a message for the thread; one for a window
  // that is gone is refused.
  if (window != nullptr && qtbackend::FindWindow(window) == nullptr) return false;
  return GetQtPlatform().ring.Push({window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode) {
  qtbackend::QtPlatform& platform = GetQtPlatform();
  platform.quitPending = true;
  platform.quitCode = exitCode;
}

intptr_t DispatchPlatformMessage(const Message& message) {
  qtbackend::QtWindow* window = qtbackend::FindWindow(message.window);
  if (window == nullptr || window->windowClass->procedure == nullptr) return 0;
  return window->windowClass->procedure(message.window, message.message, message.wParam,
                                        message.lParam);
}

intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t /*lParam*/) {
  // Beside the menu's tracking nothing the program leaves to default
  // processing needs an action here: in particular an unhandled WM_CLOSE
  // does not destroy the window, which stays until DestroyPlatformWindow, and
  // sizes and owner-drawn items keep what they were given.
  GetQtPlatform().defaultReached = true;
  const uintptr_t command = wParam & 0xFFF0;
  if (message == WM_SYSCOMMAND && (command == SC_MOUSEMENU || command == SC_KEYMENU)) {
    if (qtbackend::QtWindow* target = qtbackend::FindWindow(window)) qtbackend::TrackMenu(target);
  }
  return 0;
}

bool ReadKeyboardState(uint8_t (&keys)[256]) {
  std::copy(std::begin(GetQtPlatform().keys), std::end(GetQtPlatform().keys), keys);
  return true;
}

}  // namespace platform

namespace qtbackend {

bool DiagnosticsOn() { return platform::lcFlipwellDebug().isDebugEnabled(); }

}  // namespace qtbackend
