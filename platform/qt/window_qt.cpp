// The main window on Qt Widgets: window classes and windows, the menu bar
// with its check marks and owner-drawn item, input turned into messages,
// geometry, message boxes and opening a web address.
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QThread>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_test_access.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "plugins/marquee.h"

namespace qtbackend {

namespace {

// Key-state bytes the desktop platform keeps for the mouse buttons too.
constexpr uint32_t kVkLeftButton = 0x01;
constexpr uint32_t kVkRightButton = 0x02;
constexpr uint32_t kVkMiddleButton = 0x04;
// Key and button flags carried in a mouse message's wParam.
constexpr uintptr_t kMkLeftButton = 0x1;
constexpr uintptr_t kMkRightButton = 0x2;
constexpr uintptr_t kMkShift = 0x4;
constexpr uintptr_t kMkControl = 0x8;
constexpr uintptr_t kMkMiddleButton = 0x10;

// An owner-drawn item's height is the plug-in's to choose, within reason: a
// nonsense answer must not make the menu bar allocate without bound. Its
// width is bounded by the room beside the drop-downs (OwnerDrawnItem::FitToBar).
constexpr int kMaxOwnerDrawnHeight = 256;

// How long showing the window waits for the desktop to expose it.
constexpr qint64 kExposeWaitMilliseconds = 2000;

struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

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
    const Margins frame = FrameOf(window->widget);
    if (HasFrame(frame)) return frame;
  }
  return {};
}

Margins FrameFor(const QtWindow* window) {
  const Margins own = FrameOf(window->widget);
  return HasFrame(own) ? own : KnownFrame();
}

QPoint PixelOf(const QPointF& position) {
  return QPoint(static_cast<int>(std::floor(position.x())),
                static_cast<int>(std::floor(position.y())));
}

uintptr_t MouseFlags(const QMouseEvent* event) {
  uintptr_t flags = 0;
  if (event->buttons() & Qt::LeftButton) flags |= kMkLeftButton;
  if (event->buttons() & Qt::RightButton) flags |= kMkRightButton;
  if (event->buttons() & Qt::MiddleButton) flags |= kMkMiddleButton;
  if (event->modifiers() & Qt::ShiftModifier) flags |= kMkShift;
  if (event->modifiers() & Qt::ControlModifier) flags |= kMkControl;
  return flags;
}

void SetKey(uint32_t virtualKey, bool down) {
  if (virtualKey == 0 || virtualKey > 255) return;
  uint8_t& state = GetQtPlatform().keys[virtualKey];
  state = down ? static_cast<uint8_t>(state | 0x80) : static_cast<uint8_t>(state & ~0x80);
}

uint32_t ButtonKey(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return kVkLeftButton;
    case Qt::RightButton: return kVkRightButton;
    case Qt::MiddleButton: return kVkMiddleButton;
    default: return 0;
  }
}

const WindowClass* FindClass(const char* className) {
  if (className == nullptr) return nullptr;
  QtPlatform& platform = GetQtPlatform();
  for (int i = 0; i < platform.classCount; ++i) {
    if (platform.classes[i].className == className) return &platform.classes[i];
  }
  return nullptr;
}

QtMenu* FindMenu(platform::MenuHandle menu) {
  if (menu == nullptr) return nullptr;
  for (QtWindow* window : GetQtPlatform().windows) {
    if (window->menuBar != nullptr && reinterpret_cast<platform::MenuHandle>(&window->menu) == menu) {
      return &window->menu;
    }
  }
  return nullptr;
}

// Builds the drop-downs of a menu description into a bar. With an owner,
// each item posts WM_COMMAND with its id and is recorded in menu. Items are
// not checkable actions: Qt would toggle those by itself, while the marks
// here change only through CheckMenuItem.
void BuildMenuBar(QMenuBar* bar, const platform::MenuDesc& desc, QtWindow* owner, QtMenu* menu) {
  bar->setNativeMenuBar(false);
  for (int32_t d = 0; d < desc.dropDownCount; ++d) {
    const platform::MenuDropDownDesc& dropDown = desc.dropDowns[d];
    QMenu* popup = bar->addMenu(QString::fromUtf8(dropDown.caption));
    for (int32_t i = 0; i < dropDown.itemCount; ++i) {
      const platform::MenuItemDesc& item = dropDown.items[i];
      QAction* action = popup->addAction(QString::fromUtf8(item.caption));
      action->setIconVisibleInMenu(true);
      if (owner == nullptr) continue;
      const int32_t commandId = item.commandId;
      QObject::connect(action, &QAction::triggered, [owner, commandId] {
        if (FindWindow(HandleOf(owner)) == nullptr) return;
        Post(owner, WM_COMMAND, static_cast<uintptr_t>(commandId) & 0xFFFF, 0);
      });
      menu->items.push_back({commandId, action, false});
    }
  }
}

QMenuBar* AnyMenuBar() {
  for (QtWindow* window : GetQtPlatform().windows) {
    if (window->menuBar != nullptr) return window->menuBar;
  }
  return GetQtPlatform().probeMenuBar;
}

int HeightOfBar(QMenuBar* bar, int width) {
  if (bar == nullptr) return 0;
  const int height = bar->heightForWidth(std::max(1, width));
  return height > 0 ? height : bar->sizeHint().height();
}

}  // namespace

int MenuBarHeight(const QtWindow* window, int clientWidth) {
  if (window != nullptr) return HeightOfBar(window->menuBar, clientWidth);
  return HeightOfBar(AnyMenuBar(), clientWidth);
}

void LayOut(QtWindow* window) {
  const int width = window->clientWidth;
  const int height = window->clientHeight;
  if (window->ownerDrawn != nullptr) window->ownerDrawn->FitToBar(width);
  const int menuHeight = MenuBarHeight(window, width);
  window->widget->setFixedSize(width, menuHeight + height);
  if (window->menuBar != nullptr) window->menuBar->setGeometry(0, 0, width, menuHeight);
  window->view->setGeometry(0, menuHeight, width, height);
}

// GameView.

GameView::GameView(QtWindow* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void GameView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QImage* image = owner_ != nullptr && owner_->presented ? PresentedImage(owner_) : nullptr;
  if (image == nullptr) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // Nearest-texel stretching: it keeps the pictures crisp and is the
  // cheapest way to fill a zoomed client area.
  painter.drawImage(rect(), *image);
}

void GameView::mousePressEvent(QMouseEvent* event) {
  SetKey(ButtonKey(event->button()), true);
  if (owner_ == nullptr) return;
  owner_->pointerInside = true;
  const QPoint pixel = PixelOf(event->position());
  const intptr_t point = MakePointParam(pixel.x(), pixel.y());
  if (event->button() == Qt::LeftButton) Post(owner_, WM_LBUTTONDOWN, MouseFlags(event), point);
  if (event->button() == Qt::RightButton) Post(owner_, WM_RBUTTONDOWN, MouseFlags(event), point);
}

void GameView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The program's window class asks for no double clicks, so the second
  // click of a quick pair is an ordinary press.
  mousePressEvent(event);
}

void GameView::mouseReleaseEvent(QMouseEvent* event) {
  SetKey(ButtonKey(event->button()), false);
  if (owner_ == nullptr) return;
  const QPoint pixel = PixelOf(event->position());
  const intptr_t point = MakePointParam(pixel.x(), pixel.y());
  if (event->button() == Qt::LeftButton) Post(owner_, WM_LBUTTONUP, MouseFlags(event), point);
  if (event->button() == Qt::RightButton) Post(owner_, WM_RBUTTONUP, MouseFlags(event), point);
}

void GameView::mouseMoveEvent(QMouseEvent* event) {
  if (owner_ == nullptr) return;
  const QPoint pixel = PixelOf(event->position());
  // Qt keeps sending moves to the view while a button is held, even outside
  // it; for the program the pointer has left the client area then.
  if (!rect().contains(pixel)) {
    PointerLeft();
    return;
  }
  owner_->pointerInside = true;
  Post(owner_, WM_MOUSEMOVE, MouseFlags(event), MakePointParam(pixel.x(), pixel.y()));
}

void GameView::enterEvent(QEnterEvent* /*event*/) {
  if (owner_ != nullptr) owner_->pointerInside = true;
}

void GameView::leaveEvent(QEvent* /*event*/) {
  PointerLeft();
}

void GameView::PointerLeft() {
  if (owner_ == nullptr || !owner_->pointerInside) return;
  owner_->pointerInside = false;
  if (owner_->leaveTracking) {
    owner_->leaveTracking = false;
    Post(owner_, WM_MOUSELEAVE, 0, 0);
  }
}

// MainWidget.

MainWidget::MainWidget(QtWindow* owner, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), owner_(owner) {
  setFocusPolicy(Qt::StrongFocus);
}

void MainWidget::closeEvent(QCloseEvent* event) {
  // The program decides: the request becomes WM_CLOSE, and the window stays
  // until it is destroyed.
  event->ignore();
  if (owner_ != nullptr) Post(owner_, WM_CLOSE, 0, 0);
}

void MainWidget::keyPressEvent(QKeyEvent* event) {
  const uint32_t virtualKey = VirtualKeyOf(event->key());
  if (virtualKey == 0 || owner_ == nullptr) {
    QWidget::keyPressEvent(event);
    return;
  }
  SetKey(virtualKey, true);
  // Repeat count 1; bit 30 says the key was already down (auto-repeat).
  const intptr_t lParam = 1 | (event->isAutoRepeat() ? (intptr_t{1} << 30) : 0);
  Post(owner_, WM_KEYDOWN, virtualKey, lParam);
  event->accept();
}

void MainWidget::keyReleaseEvent(QKeyEvent* event) {
  const uint32_t virtualKey = VirtualKeyOf(event->key());
  if (virtualKey == 0 || owner_ == nullptr) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  // Auto-repeat comes as release and press pairs; only the last release is real.
  if (event->isAutoRepeat()) {
    event->accept();
    return;
  }
  SetKey(virtualKey, false);
  Post(owner_, WM_KEYUP, virtualKey, 1 | (intptr_t{1} << 30) | (intptr_t{1} << 31));
  event->accept();
}

void MainWidget::changeEvent(QEvent* event) {
  // Keys released while another window has the focus are never seen here,
  // so nothing counts as held once the focus has gone.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    std::fill(std::begin(GetQtPlatform().keys), std::end(GetQtPlatform().keys), uint8_t{0});
  }
  QWidget::changeEvent(event);
}

// OwnerDrawnItem.

OwnerDrawnItem::OwnerDrawnItem(QtWindow* owner, int32_t itemId, QWidget* parent)
    : QWidget(parent), owner_(owner), itemId_(itemId) {
  setAttribute(Qt::WA_Hover);
}

void OwnerDrawnItem::FitToBar(int barWidth) {
  const int room = std::max(0, barWidth - menusWidth_);
  QSize size(std::min(measured_.width(), room), measured_.height());
  if (size.isEmpty()) size = QSize(0, 0);
  shown_ = size;
  setFixedSize(size);
  setVisible(!size.isEmpty());
}

void OwnerDrawnItem::paintEvent(QPaintEvent* /*event*/) {
  lastPaintHandled_ = false;
  if (owner_ == nullptr || width() <= 0 || height() <= 0) return;
  if (buffer_.size() != size()) buffer_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  // The buffer starts as the menu bar's own background at this place.
  {
    QPainter background(&buffer_);
    QWidget* bar = parentWidget();
    QStyleOptionMenuItem option;
    option.initFrom(bar);
    option.state = QStyle::State_None;
    option.menuItemType = QStyleOptionMenuItem::EmptyArea;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.rect = bar->rect();
    option.menuRect = bar->rect();
    background.translate(-pos());
    bar->style()->drawControl(QStyle::CE_MenuBarEmptyArea, &option, &background, bar);
    if (hovered_) {
      // Selected, it starts as a highlighted bar item, as an open drop-down's
      // caption looks, so the owner can draw on it in the highlight's ink.
      background.resetTransform();
      QStyleOptionMenuItem selected;
      selected.initFrom(bar);
      selected.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Sunken;
      selected.menuItemType = QStyleOptionMenuItem::Normal;
      selected.checkType = QStyleOptionMenuItem::NotCheckable;
      selected.rect = buffer_.rect();
      selected.menuRect = bar->rect();
      bar->style()->drawControl(QStyle::CE_MenuBarItem, &selected, &background, bar);
    }
  }
  MqDrawItem item{};
  item.itemId = static_cast<uint32_t>(itemId_);
  item.state = hovered_ ? MQ_ITEM_SELECTED : 0;
  item.pixels = reinterpret_cast<uint32_t*>(buffer_.bits());
  item.width = buffer_.width();
  item.height = buffer_.height();
  item.stride = static_cast<int32_t>(buffer_.bytesPerLine());
  bool handled = false;
  SendToProcedure(owner_, WM_DRAWITEM, 0, reinterpret_cast<intptr_t>(&item), &handled);
  if (!handled) return;
  lastPaintHandled_ = true;
  QPainter painter(this);
  painter.drawImage(0, 0, buffer_);
}

void OwnerDrawnItem::mouseReleaseEvent(QMouseEvent* event) {
  // A menu-bar item without a drop-down is a command of its own.
  if (owner_ != nullptr && event->button() == Qt::LeftButton && rect().contains(PixelOf(event->position()))) {
    Post(owner_, WM_COMMAND, static_cast<uintptr_t>(itemId_) & 0xFFFF, 0);
  }
}

void OwnerDrawnItem::enterEvent(QEnterEvent* /*event*/) {
  hovered_ = true;
  update();
}

void OwnerDrawnItem::leaveEvent(QEvent* /*event*/) {
  hovered_ = false;
  update();
}

}  // namespace qtbackend

namespace platform {

using qtbackend::FindWindow;
using qtbackend::GetQtPlatform;
using qtbackend::QtWindow;

bool RegisterWindowClass(const WindowClassDesc& windowClass) {
  qtbackend::QtPlatform& platform = GetQtPlatform();
  if (qtbackend::EnsureApplication() == nullptr || windowClass.className == nullptr || windowClass.className[0] == '\0' ||
      windowClass.procedure == nullptr || platform.classCount >= qtbackend::QtPlatform::kMaxClasses ||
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

  const uint8_t* iconBytes = nullptr;
  size_t iconSize = 0;
  if (windowClass->iconId != 0 &&
      FindResourceBytes(ResourceKind::Icon, windowClass->iconId, &iconBytes, &iconSize)) {
    QPixmap icon;
    if (icon.loadFromData(iconBytes, static_cast<uint>(iconSize))) window->widget->setWindowIcon(icon);
  }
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
  window->widget->show();
  window->widget->raise();
  window->widget->activateWindow();
  window->widget->setFocus();
  // A window manager frames the window while it maps it, so its frame (and
  // with it AdjustWindowRect) is known once the window is exposed. Bounded,
  // for a desktop that never exposes a window.
  QWindow* native = window->widget->windowHandle();
  QElapsedTimer waited;
  waited.start();
  while (native != nullptr && !native->isExposed() && waited.elapsed() < qtbackend::kExposeWaitMilliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!native->isExposed()) QThread::msleep(1);
  }
}

void DestroyPlatformWindow(WindowHandle handle) {
  QtWindow* window = FindWindow(handle);
  if (window == nullptr) return;
  qtbackend::QtPlatform& platform = GetQtPlatform();
  platform.windows.erase(std::find(platform.windows.begin(), platform.windows.end(), window));
  platform.ring.RemoveWindow(handle);
  qtbackend::DetachPresenter(window);
  for (qtbackend::MenuItemEntry& item : window->menu.items) QObject::disconnect(item.action, nullptr, nullptr, nullptr);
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
  const QRect frame = window->widget->frameGeometry();
  *outer = Rect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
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

int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  const bool okCancel = (type & 0xF) == MB_OKCANCEL;
  if (qtbackend::EnsureApplication() == nullptr) {
    // Nowhere to show it: the text goes to standard error, and a question
    // counts as declined.
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    return okCancel ? IDCANCEL : IDOK;
  }
  QtWindow* window = FindWindow(owner);
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption != nullptr ? caption : ""),
                  QString::fromUtf8(text != nullptr ? text : ""),
                  okCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok,
                  window != nullptr ? window->widget : nullptr);
  // The texts are shown as written, never read as markup.
  box.setTextFormat(Qt::PlainText);
  // A box sized for its text alone is too narrow for its caption: a window
  // manager shows the caption beside an icon and up to three buttons, and cut
  // "バージョン情報" to "バー… 報". A row as wide as the caption in a bold title
  // font plus six title-bar-high squares for those leaves room for it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                             6 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
  }
  box.setDefaultButton(QMessageBox::Ok);
  if (okCancel) box.setEscapeButton(QMessageBox::Cancel);
  const int answer = box.exec();
  if (!okCancel) return IDOK;
  return answer == QMessageBox::Ok ? IDOK : IDCANCEL;
}

MenuHandle GetWindowMenu(WindowHandle handle) {
  QtWindow* window = FindWindow(handle);
  if (window == nullptr || window->menuBar == nullptr) return nullptr;
  return reinterpret_cast<MenuHandle>(&window->menu);
}

int32_t CheckMenuItem(MenuHandle handle, int32_t commandId, uint32_t flags) {
  qtbackend::QtMenu* menu = qtbackend::FindMenu(handle);
  if (menu == nullptr) return -1;
  const bool check = (flags & MF_CHECKED) != 0;
  int32_t previous = -1;
  for (qtbackend::MenuItemEntry& item : menu->items) {
    if (item.commandId != commandId) continue;
    if (previous < 0) previous = static_cast<int32_t>(item.checked ? MF_CHECKED : MF_UNCHECKED);
    item.checked = check;
    item.action->setIcon(check ? GetQtPlatform().tickIcon : QIcon());
  }
  return previous;
}

bool IsMenuItemChecked(MenuHandle handle, int32_t commandId) {
  qtbackend::QtMenu* menu = qtbackend::FindMenu(handle);
  if (menu == nullptr) return false;
  for (const qtbackend::MenuItemEntry& item : menu->items) {
    if (item.commandId == commandId) return item.checked;
  }
  return false;
}

bool AppendOwnerDrawnMenuItem(MenuHandle handle, int32_t itemId) {
  qtbackend::QtMenu* menu = qtbackend::FindMenu(handle);
  // The bar has one place for it, after the drop-downs.
  if (menu == nullptr || menu->window->ownerDrawn != nullptr) return false;
  QtWindow* window = menu->window;
  auto* item = new qtbackend::OwnerDrawnItem(window, itemId, menu->bar);
  MqMeasureItem measure{static_cast<uint32_t>(itemId), 0, 0};
  bool handled = false;
  qtbackend::SendToProcedure(window, WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure), &handled);
  QSize size(0, 0);
  if (handled) {
    size = QSize(static_cast<int>(std::min<uint32_t>(measure.width, INT32_MAX)),
                 static_cast<int>(std::min<uint32_t>(measure.height, qtbackend::kMaxOwnerDrawnHeight)));
  }
  // The bar's own width hint, taken while it holds only the drop-downs, is
  // what they need; the item gets what is left of the bar.
  item->SetMeasuredSize(size, menu->bar->sizeHint().width());
  window->ownerDrawn = item;
  menu->bar->setCornerWidget(item, Qt::TopRightCorner);
  // Fits the item to the bar, and a taller item makes the bar taller; the
  // window grows with it so the client area keeps its size.
  qtbackend::LayOut(window);
  return true;
}

bool OpenWebAddress(const char* address) {
  if (address == nullptr || qtbackend::EnsureApplication() == nullptr) return false;
  const QUrl url(QString::fromUtf8(address), QUrl::StrictMode);
  // Only web addresses: anything else could start a local program.
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    return false;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace platform

namespace qttest {

QWidget* WindowWidget(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr ? found->widget : nullptr;
}

QWidget* ClientWidget(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr ? found->view : nullptr;
}

QMenuBar* MenuBarOf(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr ? found->menuBar : nullptr;
}

QAction* MenuActionOf(platform::WindowHandle window, int32_t commandId) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  if (found == nullptr) return nullptr;
  for (const qtbackend::MenuItemEntry& item : found->menu.items) {
    if (item.commandId == commandId) return item.action;
  }
  return nullptr;
}

QWidget* OwnerDrawnItemOf(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr ? found->ownerDrawn : nullptr;
}

bool OwnerDrawnItemPainted(platform::WindowHandle window) {
  qtbackend::QtWindow* found = qtbackend::FindWindow(window);
  return found != nullptr && found->ownerDrawn != nullptr && found->ownerDrawn->LastPaintHandled();
}

bool MenuItemShowsTick(platform::WindowHandle window, int32_t commandId) {
  QAction* action = MenuActionOf(window, commandId);
  return action != nullptr && !action->icon().isNull();
}

void DiscardQueuedMessages() {
  qtbackend::QtPlatform& platform = qtbackend::GetQtPlatform();
  platform::Message message;
  while (platform.ring.Pop(&message)) {
  }
  platform.quitPending = false;
}

}  // namespace qttest
