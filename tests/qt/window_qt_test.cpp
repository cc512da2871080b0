// The Qt back end's window: input and closing turned into messages, the
// queue and the pump, the menu bar and its check marks, geometry, message
// boxes, the owner-drawn item and destruction.
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/marquee_plugin.h"
#include "app/menu_commands.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "platform/clock.h"
#include "platform/qt/qt_test_access.h"
#include "platform/qt/scheduler_attributes.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "plugins/marquee.h"
#include "tests/qt/qt_test_support.h"
#include "tests/scratch_folder.h"

namespace {

using platform::Message;
using platform::WindowHandle;
using qttest::DrainMessages;
using qttest::MessagesNamed;

class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = qttest::CreateTestWindow();
    ASSERT_NE(window_, nullptr);
    DrainMessages();
    qttest::DiscardQueuedMessages();
    qttest::Log().received.clear();
    qttest::Log().handler = nullptr;
  }
  void TearDown() override {
    if (window_ != nullptr) platform::DestroyPlatformWindow(window_);
    qttest::DiscardQueuedMessages();
    qttest::Log().handler = nullptr;
  }
  QWidget* View() const { return qttest::ClientWidget(window_); }
  QWidget* Top() const { return qttest::WindowWidget(window_); }

  WindowHandle window_ = nullptr;
};

TEST_F(QtWindowTest, ClosingBecomesWmCloseAndLeavesTheWindow) {
  EXPECT_FALSE(Top()->close());
  EXPECT_TRUE(Top()->isVisible());
  const std::vector<Message> messages = DrainMessages();
  ASSERT_EQ(MessagesNamed(messages, platform::WM_CLOSE).size(), 1u);
  const Message close = MessagesNamed(messages, platform::WM_CLOSE)[0];
  EXPECT_EQ(close.window, window_);

  // Handled or not, the window stays until it is destroyed.
  platform::DispatchPlatformMessage(close);
  ASSERT_EQ(qttest::Log().received.size(), 1u);
  EXPECT_EQ(qttest::Log().received[0].message, platform::WM_CLOSE);
  DrainMessages();
  platform::Rect outer;
  EXPECT_TRUE(platform::GetWindowRect(window_, &outer));
  EXPECT_TRUE(Top()->isVisible());
}

// SIGTERM, SIGINT and SIGHUP (a session that ends, Ctrl+C in the terminal,
// the terminal closed) are a close request: once. A box open then closes as
// if cancelled, and a later one does not wait. All three handlers are spent
// after that, so a second signal ends the process.
TEST_F(QtWindowTest, TerminationSignalClosesTheBoxAsCancelledAndBecomesOneWmClose) {
  auto* timer = new QTimer();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    raise(SIGTERM);
  });
  timer->start();
  EXPECT_EQ(platform::ShowMessageBox(window_, "やめますか", "確認", platform::MB_OKCANCEL),
            platform::IDCANCEL);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(qttest::TakenTerminationSignal(), SIGTERM);
  EXPECT_EQ(platform::ShowMessageBox(window_, "やめますか", "確認", platform::MB_OKCANCEL),
            platform::IDCANCEL);

  std::vector<Message> messages;
  for (int i = 0; i < 100 && MessagesNamed(messages, platform::WM_CLOSE).empty(); ++i) {
    const std::vector<Message> more = DrainMessages();
    messages.insert(messages.end(), more.begin(), more.end());
  }
  ASSERT_EQ(MessagesNamed(messages, platform::WM_CLOSE).size(), 1u);
  EXPECT_EQ(MessagesNamed(messages, platform::WM_CLOSE)[0].window, window_);
  EXPECT_TRUE(Top()->isVisible());
  for (const int each : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    ASSERT_EQ(sigaction(each, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << each;
  }
  // Else this test process would end by SIGTERM once its tests are done.
  qttest::ForgetTerminationSignal();
}

TEST_F(QtWindowTest, EscapeAndItsRepeatsBecomeKeyDownsAndKeyState) {
  QWindow* handle = Top()->windowHandle();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(handle, &press);
  QCoreApplication::sendEvent(handle, &repeat);

  uint8_t keys[256] = {};
  ASSERT_TRUE(platform::ReadKeyboardState(keys));
  EXPECT_EQ(keys[platform::VK_ESCAPE] & 0x80, 0x80);

  const std::vector<Message> downs = MessagesNamed(DrainMessages(), platform::WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 2u);
  for (const Message& down : downs) {
    EXPECT_EQ(down.window, window_);
    EXPECT_EQ(down.wParam, platform::VK_ESCAPE);
  }
  EXPECT_EQ(downs[0].lParam & (intptr_t{1} << 30), 0);
  EXPECT_NE(downs[1].lParam & (intptr_t{1} << 30), 0);

  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(handle, &release);
  ASSERT_TRUE(platform::ReadKeyboardState(keys));
  EXPECT_EQ(keys[platform::VK_ESCAPE] & 0x80, 0);
  EXPECT_EQ(MessagesNamed(DrainMessages(), platform::WM_KEYUP).size(), 1u);
}

// Presses reach the program in client pixels of the game area, which starts
// below the menu bar.
TEST_F(QtWindowTest, MouseButtonsBecomeMessagesAtClientPositions) {
  const int menuHeight = View()->geometry().top();
  ASSERT_GT(menuHeight, 0);
  struct Case {
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons held;
    int x, y;
    uint32_t expected;
    bool direct = false;  // sent to the view itself rather than routed by the window
  };
  const Case cases[] = {
      {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 30, 40, platform::WM_LBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 31, 41, platform::WM_LBUTTONUP},
      {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, 639, 479,
       platform::WM_RBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, 0, 0, platform::WM_RBUTTONUP},
      // The second press of a quick pair is a press like any other.
      {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 100, 200,
       platform::WM_LBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 100, 200, platform::WM_LBUTTONUP},
      // Qt swallows the press that makes a double click and sends this instead.
      {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, 101, 201,
       platform::WM_LBUTTONDOWN, true},
      {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 101, 201, platform::WM_LBUTTONUP,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << c.expected << " at " << c.x << "," << c.y);
    if (c.direct) {
      qttest::SendWidgetMouse(View(), c.type, QPointF(c.x, c.y), c.button, c.held);
    } else {
      qttest::SendWindowMouse(window_, c.type, QPointF(c.x, menuHeight + c.y), c.button, c.held);
    }
    std::vector<Message> messages = DrainMessages();
    std::erase_if(messages, [](const Message& m) { return m.message == platform::WM_MOUSEMOVE; });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].window, window_);
    EXPECT_EQ(messages[0].message, c.expected);
    EXPECT_EQ(messages[0].lParam, platform::MakePointParam(c.x, c.y));
  }
}

TEST_F(QtWindowTest, MouseLeaveComesOnlyWhenAskedForAndOncePerRequest) {
  QWidget* view = View();
  auto move = [view](int x, int y) {
    qttest::SendWidgetMouse(view, QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton);
  };
  auto leave = [view] {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(view, &event);
  };

  move(10, 20);
  std::vector<Message> messages = DrainMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, platform::WM_MOUSEMOVE);
  EXPECT_EQ(messages[0].lParam, platform::MakePointParam(10, 20));

  leave();  // nobody asked
  EXPECT_TRUE(MessagesNamed(DrainMessages(), platform::WM_MOUSELEAVE).empty());

  move(11, 21);
  ASSERT_TRUE(platform::TrackMouseLeave(window_));
  leave();
  leave();
  move(12, 22);
  leave();  // back in, but the one request is used up
  EXPECT_EQ(MessagesNamed(DrainMessages(), platform::WM_MOUSELEAVE).size(), 1u);

  // Asked while the pointer is already outside: the notice comes at once.
  ASSERT_TRUE(platform::TrackMouseLeave(window_));
  EXPECT_EQ(MessagesNamed(DrainMessages(), platform::WM_MOUSELEAVE).size(), 1u);

  // Dragging out with a button held counts as leaving, though Qt keeps
  // sending the moves to the view.
  move(50, 50);
  ASSERT_TRUE(platform::TrackMouseLeave(window_));
  qttest::SendWidgetMouse(view, QEvent::MouseMove, QPointF(700, 50), Qt::NoButton, Qt::LeftButton);
  messages = DrainMessages();
  EXPECT_EQ(MessagesNamed(messages, platform::WM_MOUSELEAVE).size(), 1u);
  EXPECT_EQ(MessagesNamed(messages, platform::WM_MOUSEMOVE).size(), 1u);  // only the move inside
}

TEST_F(QtWindowTest, MenuBarKeepsCaptionsAndMnemonics) {
  QMenuBar* bar = qttest::MenuBarOf(window_);
  ASSERT_NE(bar, nullptr);
  const QList<QAction*> dropDowns = bar->actions();
  ASSERT_EQ(dropDowns.size(), 3);
  EXPECT_EQ(dropDowns[0]->text(), QString::fromUtf8("表示(&W)"));
  EXPECT_EQ(dropDowns[1]->text(), QString::fromUtf8("SE音量(&S)"));
  EXPECT_EQ(dropDowns[2]->text(), QString::fromUtf8("ヘルプ(&H)"));
  const QList<QAction*> help = dropDowns[2]->menu()->actions();
  ASSERT_EQ(help.size(), 2);
  EXPECT_EQ(help[0]->text(), QString::fromUtf8("バージョン情報(&A)..."));
  EXPECT_EQ(help[1], qttest::MenuActionOf(window_, 202));
  EXPECT_FALSE(bar->isNativeMenuBar());
}

TEST_F(QtWindowTest, TriggeredItemPostsItsCommandAndLeavesTheMarkAlone) {
  platform::MenuHandle menu = platform::GetWindowMenu(window_);
  ASSERT_NE(menu, nullptr);
  for (bool checked : {false, true}) {
    SCOPED_TRACE(checked ? "checked" : "unchecked");
    platform::CheckMenuItem(menu, 215, checked ? platform::MF_CHECKED : platform::MF_UNCHECKED);
    QAction* action = qttest::MenuActionOf(window_, 215);
    ASSERT_NE(action, nullptr);
    action->trigger();
    const std::vector<Message> commands = MessagesNamed(DrainMessages(), platform::WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].window, window_);
    EXPECT_EQ(commands[0].wParam & 0xFFFF, 215u);
    EXPECT_EQ(qttest::IsMenuItemChecked(menu, 215), checked);
    EXPECT_EQ(qttest::MenuItemShowsTick(window_, 215), checked);
    EXPECT_FALSE(action->isChecked());
  }
  // Dispatched, the command reaches the class's procedure.
  qttest::MenuActionOf(window_, 201)->trigger();
  const std::vector<Message> commands = MessagesNamed(DrainMessages(), platform::WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  platform::DispatchPlatformMessage(commands[0]);
  ASSERT_EQ(qttest::Log().received.size(), 1u);
  EXPECT_EQ(qttest::Log().received[0].message, platform::WM_COMMAND);
  EXPECT_EQ(qttest::Log().received[0].wParam & 0xFFFF, 201u);
}

TEST_F(QtWindowTest, CheckMarksRoundTripByCommandId) {
  platform::MenuHandle menu = platform::GetWindowMenu(window_);
  ASSERT_NE(menu, nullptr);
  for (int32_t id : {203, 210, 215, 220, 201, 202})
    EXPECT_FALSE(qttest::IsMenuItemChecked(menu, id));

  EXPECT_EQ(platform::CheckMenuItem(menu, 210, platform::MF_CHECKED),
            static_cast<int32_t>(platform::MF_UNCHECKED));
  EXPECT_EQ(platform::CheckMenuItem(menu, 210, platform::MF_CHECKED),
            static_cast<int32_t>(platform::MF_CHECKED));
  EXPECT_TRUE(qttest::IsMenuItemChecked(menu, 210));
  EXPECT_TRUE(qttest::MenuItemShowsTick(window_, 210));
  EXPECT_FALSE(qttest::IsMenuItemChecked(menu, 215));
  EXPECT_FALSE(qttest::MenuItemShowsTick(window_, 215));

  EXPECT_EQ(platform::CheckMenuItem(menu, 210, platform::MF_UNCHECKED),
            static_cast<int32_t>(platform::MF_CHECKED));
  EXPECT_FALSE(qttest::IsMenuItemChecked(menu, 210));
  EXPECT_FALSE(qttest::MenuItemShowsTick(window_, 210));

  // No such item, or no such menu.
  EXPECT_EQ(platform::CheckMenuItem(menu, 204, platform::MF_CHECKED), -1);
  EXPECT_FALSE(qttest::IsMenuItemChecked(menu, 204));
  EXPECT_EQ(platform::CheckMenuItem(nullptr, 210, platform::MF_CHECKED), -1);
}

TEST_F(QtWindowTest, ClientAreaIs640By480ForTheAdjustedOuterSize) {
  EXPECT_EQ(View()->size(), QSize(640, 480));
  QMenuBar* bar = qttest::MenuBarOf(window_);
  EXPECT_EQ(View()->geometry().top(), bar->geometry().bottom() + 1);

  platform::Rect adjusted{0, 0, 640, 480};
  ASSERT_TRUE(platform::AdjustWindowRect(&adjusted, qttest::kTestStyle, true));
  platform::Rect bare{0, 0, 640, 480};
  ASSERT_TRUE(platform::AdjustWindowRect(&bare, qttest::kTestStyle, false));
  // The menu bar is the difference between the two.
  EXPECT_EQ((adjusted.bottom - adjusted.top) - (bare.bottom - bare.top), bar->height());

  platform::Rect outer;
  ASSERT_TRUE(platform::GetWindowRect(window_, &outer));
  EXPECT_EQ(outer.right - outer.left, adjusted.right - adjusted.left);
  EXPECT_EQ(outer.bottom - outer.top, adjusted.bottom - adjusted.top);

  // Fixed size, and no maximise button.
  EXPECT_EQ(Top()->minimumSize(), Top()->maximumSize());
  EXPECT_FALSE(Top()->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(Top()->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(Top()->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(platform::GetWindowStyle(window_), qttest::kTestStyle);
  EXPECT_EQ(Top()->windowTitle(), QString::fromUtf8("Flipwell"));
}

// Before the first window exists, AdjustWindowRect measures a bar of the
// class's captions alone; the window's own bar, with its drop-downs and
// items, must be exactly as tall at every width, narrower than its captions
// too.
TEST_F(QtWindowTest, TheMeasuredBarIsAsTallAsTheWindowsAtEveryWidth) {
  QMenuBar* measured = qttest::MeasuringMenuBar();
  ASSERT_NE(measured, nullptr);
  QMenuBar* bar = qttest::MenuBarOf(window_);
  EXPECT_EQ(measured->actions().size(), bar->actions().size());
  for (int width : {1386, 640, 200, 120, 60}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(measured->heightForWidth(width), bar->heightForWidth(width));
  }
  EXPECT_EQ(measured->sizeHint(), bar->sizeHint());
}

TEST_F(QtWindowTest, SetWindowPositionMovesAndSizesTheOuterRectangle) {
  platform::Rect frame{0, 0, 0, 0};
  platform::AdjustWindowRect(&frame, qttest::kTestStyle, true);
  const int frameW = frame.right - frame.left;
  const int frameH = frame.bottom - frame.top;
  struct Case {
    int x, y, w, h;
  };
  for (const Case& c : {Case{0, 0, 1386, 1040}, Case{373, 280, 640 + frameW, 480 + frameH},
                        Case{20, 30, 800 + frameW, 600 + frameH}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ASSERT_TRUE(platform::SetWindowPosition(window_, c.x, c.y, c.w, c.h));
    platform::Rect outer;
    ASSERT_TRUE(platform::GetWindowRect(window_, &outer));
    EXPECT_EQ(outer.left, c.x);
    EXPECT_EQ(outer.top, c.y);
    EXPECT_EQ(outer.right - outer.left, c.w);
    EXPECT_EQ(outer.bottom - outer.top, c.h);
    EXPECT_EQ(View()->width(), c.w - frameW);
    EXPECT_EQ(View()->height(), c.h - frameH);
  }
}

TEST_F(QtWindowTest, WorkAreaIsThePrimaryScreensAvailableArea) {
  platform::Rect area;
  ASSERT_TRUE(platform::GetWorkArea(&area));
  const QRect expected = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(area.left, expected.left());
  EXPECT_EQ(area.top, expected.top());
  EXPECT_EQ(area.right - area.left, expected.width());
  EXPECT_EQ(area.bottom - area.top, expected.height());
}

// Boxes are answered by a timer that finds the open box, checks its
// buttons and presses one.
enum class Answer { Ok, Cancel, Escape };

struct BoxSeen {
  QStringList buttons;
  QString text;
  QString title;
  QWidget* parent = nullptr;
  bool modal = false;
  int width = 0;
};

void AnswerNextBox(Answer answer, BoxSeen* seen) {
  auto* timer = new QTimer();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer, seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    for (QAbstractButton* button : box->buttons()) seen->buttons << button->text();
    seen->text = box->text();
    seen->title = box->windowTitle();
    seen->parent = box->parentWidget();
    seen->modal = box->isModal();
    seen->width = box->width();
    if (answer == Answer::Escape) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(box, &escape);
    } else {
      box->button(answer == Answer::Ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
    }
  });
  timer->start();
}

TEST_F(QtWindowTest, MessageBoxesAnswerOkOrCancelWithJapaneseButtons) {
  struct Case {
    uint32_t type;
    Answer answer;
    int expected;
    QStringList buttons;
  };
  const QStringList okOnly{QStringLiteral("OK")};
  const QStringList okCancel{QStringLiteral("OK"), QString::fromUtf8("キャンセル")};
  const Case cases[] = {
      {platform::MB_OK, Answer::Ok, platform::IDOK, okOnly},
      {platform::MB_OK, Answer::Escape, platform::IDOK, okOnly},
      {platform::MB_OKCANCEL, Answer::Ok, platform::IDOK, okCancel},
      {platform::MB_OKCANCEL, Answer::Cancel, platform::IDCANCEL, okCancel},
      {platform::MB_OKCANCEL, Answer::Escape, platform::IDCANCEL, okCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << c.type << " answer " << static_cast<int>(c.answer));
    BoxSeen seen;
    AnswerNextBox(c.answer, &seen);
    const int result = platform::ShowMessageBox(window_, "Flipwell, Version 1.01\n<b>二行目</b>",
                                                "バージョン情報", c.type);
    EXPECT_EQ(result, c.expected);
    QStringList buttons = seen.buttons;
    buttons.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(seen.text, QString::fromUtf8("Flipwell, Version 1.01\n<b>二行目</b>"));
    EXPECT_EQ(seen.title, QString::fromUtf8("バージョン情報"));
    EXPECT_EQ(seen.parent, Top());
    EXPECT_TRUE(seen.modal);
    // Room for the caption in a bold title font beside a window manager's
    // icon and three buttons (a title bar's height each); the box sized for
    // its text alone was 161 px wide and had its caption cut.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(seen.width, QFontMetrics(titleFont).horizontalAdvance(seen.title) + 4 * titleBar);
  }
  // Without an owner the box has no parent.
  BoxSeen seen;
  AnswerNextBox(Answer::Ok, &seen);
  EXPECT_EQ(platform::ShowMessageBox(nullptr, "エラーが発生しました", "エラー", platform::MB_OK),
            platform::IDOK);
  EXPECT_EQ(seen.parent, nullptr);
}

TEST_F(QtWindowTest, ABoxBelongsToItsOwnerAndGivesItTheKeyboardBack) {
  for (uint32_t type : {platform::MB_OK, platform::MB_OKCANCEL}) {
    SCOPED_TRACE(type);
    QWindow* transientParent = nullptr;
    auto* timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &transientParent] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      transientParent = box->windowHandle()->transientParent();
      box->button(QMessageBox::Ok)->click();
    });
    timer->start();
    platform::ShowMessageBox(window_, "中断しますか？", "中断", type);
    // What lets a compositor centre the box over the window.
    EXPECT_EQ(transientParent, Top()->windowHandle());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Top()->isActiveWindow());
    EXPECT_TRUE(Top()->hasFocus());
  }
}

TEST_F(QtWindowTest, QueuedMessagesComeInOrderAndQuitComesLast) {
  platform::PostQuitMessage(7);
  ASSERT_TRUE(platform::PostPlatformMessage(window_, platform::WM_COMMAND, 201, 0));
  ASSERT_TRUE(platform::PostPlatformMessage(nullptr, 0x8000, 1, 2));
  const std::vector<Message> messages = DrainMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].message, platform::WM_COMMAND);
  EXPECT_EQ(messages[0].window, window_);
  EXPECT_EQ(messages[1].message, 0x8000u);
  EXPECT_EQ(messages[1].window, nullptr);
  EXPECT_EQ(messages[2].message, platform::WM_QUIT);
  EXPECT_EQ(messages[2].wParam, 7u);
  Message none;
  EXPECT_FALSE(platform::PeekPlatformMessage(&none));
  // A message for no window goes to no procedure.
  EXPECT_EQ(platform::DispatchPlatformMessage(messages[1]), 0);
  EXPECT_TRUE(qttest::Log().received.empty());
}

TEST_F(QtWindowTest, AFullQueueRefusesMessagesButNotTheQuit) {
  int accepted = 0;
  while (platform::PostPlatformMessage(window_, platform::WM_COMMAND,
                                       static_cast<uintptr_t>(accepted), 0)) {
    ++accepted;
    ASSERT_LT(accepted, 1000000);
  }
  EXPECT_GT(accepted, 0);
  platform::PostQuitMessage(0);
  std::vector<Message> messages = DrainMessages();
  ASSERT_EQ(messages.size(), static_cast<size_t>(accepted) + 1);
  for (int i = 0; i < accepted; ++i) ASSERT_EQ(messages[i].wParam, static_cast<uintptr_t>(i));
  EXPECT_EQ(messages.back().message, platform::WM_QUIT);
  // Room again once drained.
  EXPECT_TRUE(platform::PostPlatformMessage(window_, platform::WM_COMMAND, 1, 0));
}

TEST_F(QtWindowTest, PointerMovesAreCoalesced) {
  QWidget* view = View();
  for (int x = 0; x < 50; ++x) {
    qttest::SendWidgetMouse(view, QEvent::MouseMove, QPointF(x, 5), Qt::NoButton, Qt::NoButton);
  }
  qttest::SendWidgetMouse(view, QEvent::MouseButtonPress, QPointF(60, 6), Qt::LeftButton,
                          Qt::LeftButton);
  qttest::SendWidgetMouse(view, QEvent::MouseMove, QPointF(61, 7), Qt::NoButton, Qt::LeftButton);
  const std::vector<Message> messages = DrainMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].message, platform::WM_MOUSEMOVE);
  EXPECT_EQ(messages[0].lParam, platform::MakePointParam(49, 5));
  EXPECT_EQ(messages[1].message, platform::WM_LBUTTONDOWN);
  EXPECT_EQ(messages[2].message, platform::WM_MOUSEMOVE);
  EXPECT_EQ(messages[2].lParam, platform::MakePointParam(61, 7));
}

TEST_F(QtWindowTest, WaitReturnsWhenAQtEventBecomesAMessage) {
  // A key arrives through Qt while the pump waits.
  QTimer::singleShot(10, [this] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Top()->windowHandle(), &press);
  });
  EXPECT_TRUE(platform::WaitPlatformMessage(60000));
  Message message;
  ASSERT_TRUE(platform::PeekPlatformMessage(&message));
  EXPECT_EQ(message.message, platform::WM_KEYDOWN);

  // A message already queued ends the wait at once.
  platform::PostQuitMessage(0);
  EXPECT_TRUE(platform::WaitPlatformMessage(60000));
  DrainMessages();
}

using qtbackend::SchedulerAttributes;

// Kernels before 6.12 keep no time slice of an ordinary thread's own.
bool KernelKeepsSlicesPerThread(std::string* release) {
  utsname system{};
  if (uname(&system) != 0) return false;
  *release = system.release;
  int major = 0;
  int minor = 0;
  return std::sscanf(system.release, "%d.%d", &major, &minor) == 2 &&
         (major > 6 || (major == 6 && minor >= 12));
}

// The calling thread's time slice: its own or the system's.
uint64_t SliceOfThisThread() {
  SchedulerAttributes attributes{};
  if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0) return ~0ull;
  return attributes.runtime;
}

TEST_F(QtWindowTest, FrameLoopThreadAsksForShortTimeSlices) {
  std::string release;
  if (!KernelKeepsSlicesPerThread(&release)) {
    GTEST_SKIP() << "kernel " << release << " has no time slices per thread";
  }
  // The thread that set up the application runs the frame loop: its
  // wake-ups must take a processor at once, so its slice is the shortest.
  SchedulerAttributes attributes{};
  ASSERT_EQ(syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0), 0);
  EXPECT_EQ(attributes.policy, 0u);  // still an ordinary thread, no privilege asked for
  EXPECT_EQ(attributes.runtime, 100000u);
}

TEST_F(QtWindowTest, ThreadsAndProgramsStartedLaterKeepTheSystemsTimeSlice) {
  std::string release;
  if (!KernelKeepsSlicesPerThread(&release)) {
    GTEST_SKIP() << "kernel " << release << " has no time slices per thread";
  }
  constexpr uint64_t kShortest = 100000;
  ASSERT_EQ(SliceOfThisThread(), kShortest);
  uint64_t threadSlice = kShortest;
  std::thread([&threadSlice] { threadSlice = SliceOfThisThread(); }).join();
  EXPECT_NE(threadSlice, kShortest);
  // A program started from the menu (a web browser) is a process forked
  // from this thread.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(SliceOfThisThread() != kShortest ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(QtWindowTest, WaitWithNothingToComeLastsItsTimeout) {
  const uint32_t start = platform::GetMilliseconds();
  EXPECT_FALSE(platform::WaitPlatformMessage(30));
  EXPECT_GE(platform::GetMilliseconds() - start, 30u);
}

TEST_F(QtWindowTest, DestroyedWindowTakesItsMessagesAndHandleWithIt) {
  ASSERT_TRUE(platform::PostPlatformMessage(window_, platform::WM_COMMAND, 201, 0));
  WindowHandle other = qttest::CreateTestWindow(false);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(platform::PostPlatformMessage(other, platform::WM_COMMAND, 202, 0));
  platform::DestroyPlatformWindow(window_);
  const WindowHandle gone = window_;
  window_ = other;

  const std::vector<Message> messages = DrainMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].window, other);
  platform::Rect outer;
  EXPECT_FALSE(platform::GetWindowRect(gone, &outer));
  EXPECT_FALSE(platform::PostPlatformMessage(gone, platform::WM_COMMAND, 201, 0));
  EXPECT_EQ(platform::GetWindowMenu(gone), nullptr);
  EXPECT_EQ(platform::DispatchPlatformMessage({gone, platform::WM_CLOSE, 0, 0}), 0);
  EXPECT_TRUE(qttest::Log().received.empty());
}

// The paths of Qt's image-format plug-ins loaded in this process.
std::vector<std::string> LoadedImagePlugIns() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        if (info->dlpi_name != nullptr &&
            std::strstr(info->dlpi_name, "/imageformats/") != nullptr) {
          static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
        }
        return 0;
      },
      &paths);
  return paths;
}

// The window shows the icon resource's picture, and neither it nor the menu
// bar has Qt load an image-format plug-in: asked to read a picture without
// its format, Qt loads every one installed to ask each whether it reads it.
TEST(QtWindowPictures, TheIconAndTheMenuBarAreMadeWithoutImagePlugIns) {
  if (!LoadedImagePlugIns().empty()) GTEST_SKIP() << "an earlier test in this process read one";
  WindowHandle window = qttest::CreateTestWindow();
  ASSERT_NE(window, nullptr);
  DrainMessages();
  const QImage shown = qttest::WindowWidget(window)->windowIcon().pixmap(128, 128).toImage();
  EXPECT_EQ(LoadedImagePlugIns(), std::vector<std::string>{});

  // Read as Qt reads by default, the resource gives the same picture, and
  // the plug-ins are loaded: the check above can see them.
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  ASSERT_TRUE(platform::FindResourceBytes(platform::ResourceKind::Icon, 500, &bytes, &size));
  const QImage resource = QImage::fromData(bytes, static_cast<int>(size));
  ASSERT_EQ(resource.size(), QSize(128, 128));
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
            resource.convertToFormat(QImage::Format_ARGB32));
  EXPECT_FALSE(LoadedImagePlugIns().empty());
  platform::DestroyPlatformWindow(window);
  qttest::DiscardQueuedMessages();
}

// The bar's overflow button, shown where the items do not fit, still draws
// the desktop style's own picture, read when it is first drawn.
TEST_F(QtWindowTest, TheMenuBarsOverflowButtonDrawsTheStylesPicture) {
  auto* bar = Top()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  auto* button = bar->findChild<QToolButton*>();
  ASSERT_NE(button, nullptr);
  const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
  ASSERT_NE(style, nullptr);
  const QImage expected = style->baseStyle()
                              ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                              .pixmap(16, 16)
                              .toImage();
  const QImage drawn = button->icon().pixmap(16, 16).toImage();
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(drawn, expected);
  bool painted = false;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) painted = painted || qAlpha(drawn.pixel(x, y)) != 0;
  }
  EXPECT_TRUE(painted);
}

// The owner-drawn item: measured once, synchronously, then painted by the
// procedure into a buffer that holds the bar's background.
TEST_F(QtWindowTest, OwnerDrawnItemIsMeasuredAndPaintedByTheProcedure) {
  int measures = 0;
  uint32_t backgroundSeen = 0;
  qttest::Log().handler = [&](const Message& m) {
    if (m.message == platform::WM_MEASUREITEM) {
      auto* item = reinterpret_cast<MqMeasureItem*>(m.lParam);
      EXPECT_EQ(item->itemId, 204u);
      item->width = 80;
      item->height = 18;
      ++measures;
      return true;
    }
    if (m.message == platform::WM_DRAWITEM) {
      auto* item = reinterpret_cast<MqDrawItem*>(m.lParam);
      EXPECT_EQ(item->itemId, 204u);
      EXPECT_EQ(item->width, 80);
      EXPECT_EQ(item->height, 18);
      EXPECT_GE(item->stride, item->width * 4);
      backgroundSeen = item->pixels[0];
      // A red block at the left half.
      for (int y = 0; y < item->height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(item->pixels) +
                                                 y * item->stride);
        for (int x = 0; x < 40; ++x) line[x] = 0xFFFF0000u;
      }
      return true;
    }
    return false;
  };
  ASSERT_TRUE(platform::AppendOwnerDrawnMenuItem(platform::GetWindowMenu(window_), 204));
  EXPECT_EQ(measures, 1);
  QWidget* item = qttest::OwnerDrawnItemOf(window_);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->size(), QSize(80, 18));
  EXPECT_EQ(View()->size(), QSize(640, 480));  // the client area keeps its size

  const QImage bar = qttest::MenuBarOf(window_)->grab().toImage();
  EXPECT_TRUE(qttest::OwnerDrawnItemPainted(window_));
  const QPoint at = item->geometry().topLeft();
  EXPECT_EQ(bar.pixel(at + QPoint(5, 9)) & 0xFFFFFF, 0xFF0000u);
  // The right half keeps the background the buffer started with.
  EXPECT_EQ(bar.pixel(at + QPoint(60, 9)) & 0xFFFFFF, backgroundSeen & 0xFFFFFF);
  EXPECT_NE(backgroundSeen & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(measures, 1);

  // A click on it is a command of its own.
  qttest::SendWidgetMouse(item, QEvent::MouseButtonPress, QPointF(10, 5), Qt::LeftButton,
                          Qt::LeftButton);
  qttest::SendWidgetMouse(item, QEvent::MouseButtonRelease, QPointF(10, 5), Qt::LeftButton,
                          Qt::NoButton);
  const std::vector<Message> commands = MessagesNamed(DrainMessages(), platform::WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam & 0xFFFF, 204u);

  // One item per bar.
  EXPECT_FALSE(platform::AppendOwnerDrawnMenuItem(platform::GetWindowMenu(window_), 205));
}

TEST_F(QtWindowTest, OwnerDrawnItemThatNobodyHandlesTakesNoSpaceAndDrawsNothing) {
  ASSERT_TRUE(platform::AppendOwnerDrawnMenuItem(platform::GetWindowMenu(window_), 204));
  QWidget* item = qttest::OwnerDrawnItemOf(window_);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->size().isEmpty());
  EXPECT_FALSE(item->isVisible());
  qttest::MenuBarOf(window_)->grab();
  EXPECT_FALSE(qttest::OwnerDrawnItemPainted(window_));
  // Both requests reached the procedure and went on to default processing.
  EXPECT_EQ(MessagesNamed(qttest::Log().received, platform::WM_MEASUREITEM).size(), 1u);
  EXPECT_EQ(View()->size(), QSize(640, 480));
}

TEST_F(QtWindowTest, AnOversizedMeasureIsBounded) {
  qttest::Log().handler = [](const Message& m) {
    if (m.message != platform::WM_MEASUREITEM) return false;
    auto* item = reinterpret_cast<MqMeasureItem*>(m.lParam);
    item->width = 0xFFFFFFFFu;
    item->height = 0xFFFFFFFFu;
    return true;
  };
  ASSERT_TRUE(platform::AppendOwnerDrawnMenuItem(platform::GetWindowMenu(window_), 204));
  QWidget* item = qttest::OwnerDrawnItemOf(window_);
  ASSERT_NE(item, nullptr);
  EXPECT_LE(item->geometry().right(), qttest::MenuBarOf(window_)->rect().right());
  EXPECT_LE(item->height(), 256);
  EXPECT_EQ(View()->size(), QSize(640, 480));
}

// The program's own menu bar with an owner-drawn item. However wide the
// item measures, the four drop-downs stay in the bar, whole, and open.

// A window with the program's own four drop-downs, and the recording
// procedure of the other tests.
WindowHandle CreateWindowWithProgramMenu() {
  static const bool registered = [] {
    platform::WindowClassDesc desc{};
    desc.className = "flipwell-test-program-menu";
    desc.procedure = qttest::RecordingProcedure;
    desc.menu = FindMenuResource(kMainMenuId);
    return platform::RegisterWindowClass(desc);
  }();
  if (!registered) return nullptr;
  platform::Rect outer{0, 0, 640, 480};
  platform::AdjustWindowRect(&outer, qttest::kTestStyle, true);
  WindowHandle window = platform::CreatePlatformWindow(
      "flipwell-test-program-menu", "Flipwell", qttest::kTestStyle, platform::CW_USEDEFAULT,
      platform::CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top);
  if (window != nullptr) platform::ShowPlatformWindow(window);
  return window;
}

// Every drop-down caption lies whole inside the bar and left of the item, and
// the bar shows no overflow button (Qt's is the bar's only tool button).
void ExpectDropDownsInTheBar(WindowHandle window) {
  QMenuBar* bar = qttest::MenuBarOf(window);
  QWidget* item = qttest::OwnerDrawnItemOf(window);
  ASSERT_NE(bar, nullptr);
  const QList<QAction*> dropDowns = bar->actions();
  ASSERT_EQ(dropDowns.size(), 4);
  for (QAction* dropDown : dropDowns) {
    SCOPED_TRACE(dropDown->text().toStdString());
    const QRect caption = bar->actionGeometry(dropDown);
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_TRUE(bar->rect().contains(caption));
    if (item != nullptr && item->isVisible()) {
      EXPECT_LT(caption.right(), item->geometry().left());
    }
  }
  for (QToolButton* button : bar->findChildren<QToolButton*>()) {
    EXPECT_FALSE(button->isVisible()) << "the bar's overflow button is shown";
  }
}

// A click on each caption, as the player gives it, opens that drop-down.
void ExpectDropDownsOpenOnClick(WindowHandle window) {
  QMenuBar* bar = qttest::MenuBarOf(window);
  QWidget* top = qttest::WindowWidget(window);
  for (QAction* dropDown : bar->actions()) {
    SCOPED_TRACE(dropDown->text().toStdString());
    const QPointF at = bar->mapTo(top, bar->actionGeometry(dropDown).center());
    qttest::SendWindowMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    qttest::SendWindowMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(popup, nullptr);
    EXPECT_EQ(popup, dropDown->menu());
    if (popup != nullptr) popup->close();
    QCoreApplication::processEvents();
  }
}

TEST(QtOwnerDrawnItem, LeavesTheDropDownsTheirPlaceAtEveryWidth) {
  constexpr int kWideClient = 1380;
  for (uint32_t measured : {0xFFFFFFFFu, 4096u, 500u, 120u}) {
    SCOPED_TRACE(testing::Message() << "measured " << measured);
    WindowHandle window = CreateWindowWithProgramMenu();
    ASSERT_NE(window, nullptr);
    qttest::Log().handler = [measured](const Message& m) {
      if (m.message != platform::WM_MEASUREITEM) return false;
      auto* item = reinterpret_cast<MqMeasureItem*>(m.lParam);
      item->width = measured;
      item->height = 19;
      return true;
    };
    ASSERT_TRUE(platform::AppendOwnerDrawnMenuItem(platform::GetWindowMenu(window), 204));
    qttest::Log().handler = nullptr;
    QWidget* item = qttest::OwnerDrawnItemOf(window);
    QMenuBar* bar = qttest::MenuBarOf(window);
    ASSERT_NE(item, nullptr);

    platform::Rect frame{0, 0, 0, 0};
    platform::AdjustWindowRect(&frame, qttest::kTestStyle, true);
    // At the window's own width, zoomed as wide as a 1920 x 1080 desktop
    // gives, and back again: the item is fitted anew each time.
    for (int client : {640, kWideClient, 640}) {
      SCOPED_TRACE(testing::Message() << "client width " << client);
      ASSERT_TRUE(platform::SetWindowPosition(window, 0, 0, client + frame.right - frame.left,
                                              480 + frame.bottom - frame.top));
      QCoreApplication::processEvents();
      EXPECT_EQ(qttest::ClientWidget(window)->size(), QSize(client, 480));
      ASSERT_EQ(bar->width(), client);
      ExpectDropDownsInTheBar(window);
      ASSERT_TRUE(item->isVisible());
      EXPECT_EQ(item->height(), 19);
      EXPECT_LE(static_cast<uint32_t>(item->width()), measured);
      EXPECT_LE(item->geometry().right(), bar->rect().right());
      if (static_cast<uint32_t>(item->width()) < measured) {
        // Narrowed: it takes the whole room beside the drop-downs.
        const QRect last = bar->actionGeometry(bar->actions().last());
        EXPECT_LT(item->geometry().left() - last.right(), 16);
      }
      // What fits keeps its size: 120 everywhere, 500 in the wide bar.
      if (measured == 120u || (measured == 500u && client == kWideClient)) {
        EXPECT_EQ(static_cast<uint32_t>(item->width()), measured);
      }
      ExpectDropDownsOpenOnClick(window);
    }
    platform::DestroyPlatformWindow(window);
    qttest::DiscardQueuedMessages();
  }
}

// The whole way a player's plug-in takes: the program's main window and
// plug-in loading, the real back end, and a plug-in library that asks for a
// 0xFFFFFFFF-pixel item. The menus stay and open, and the item shows what
// the plug-in painted.
TEST(QtOwnerDrawnItem, APlugInThatAsksForTheWholeBarLeavesTheMenusUsable) {
  testsupport::ScratchFolder folder;
  ASSERT_NO_FATAL_FAILURE(folder.Enter("flipwell-qt-plugin"));
  std::filesystem::create_directories("data");
  std::filesystem::copy_file(MARQUEE_FIXTURE_OPAQUE, "data/Marquee.dll");
  std::ofstream("marquee_size.txt") << "4294967295 19\n";

  WindowHost& host = GetWindowHost();
  ASSERT_TRUE(CreateMainWindow(BuildWindowConfig(platform::Rect{0, 0, 640, 480}), host));
  ASSERT_NE(host.window, nullptr);
  ASSERT_TRUE(LoadMarqueePlugin(GetMarqueePlugin()));
  platform::ShowPlatformWindow(host.window);
  QCoreApplication::processEvents();

  QWidget* item = qttest::OwnerDrawnItemOf(host.window);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isVisible());
  EXPECT_EQ(qttest::ClientWidget(host.window)->size(), QSize(640, 480));
  ExpectDropDownsInTheBar(host.window);
  const QImage bar = qttest::MenuBarOf(host.window)->grab().toImage();
  EXPECT_TRUE(qttest::OwnerDrawnItemPainted(host.window));
  EXPECT_EQ(bar.pixel(item->geometry().center()) & 0xFFFFFF, 0x2040C0u);
  ExpectDropDownsOpenOnClick(host.window);

  platform::DestroyPlatformWindow(host.window);
  host.window = nullptr;
  UnloadMarqueePlugin(GetMarqueePlugin());
  std::ifstream log("marquee_calls.log");
  std::stringstream calls;
  calls << log.rdbuf();
  EXPECT_NE(calls.str().find("InitMenuItem"), std::string::npos);
  EXPECT_NE(calls.str().find("Cleanup"), std::string::npos);
}

TEST(QtWindowClass, RegistrationNeedsANameAndAProcedureAndANewName) {
  qttest::EnsureTestClass();
  platform::WindowClassDesc desc{};
  desc.className = qttest::kTestClass;
  desc.procedure = qttest::RecordingProcedure;
  EXPECT_FALSE(platform::RegisterWindowClass(desc));  // already there
  desc.className = "";
  EXPECT_FALSE(platform::RegisterWindowClass(desc));
  desc.className = "flipwell-no-procedure";
  desc.procedure = nullptr;
  EXPECT_FALSE(platform::RegisterWindowClass(desc));
  EXPECT_EQ(
      platform::CreatePlatformWindow("flipwell-unknown", "x", qttest::kTestStyle, 0, 0, 100, 100),
      nullptr);
  // A class without a menu makes windows without one.
  desc.className = "flipwell-plain";
  desc.procedure = qttest::RecordingProcedure;
  static bool registered = platform::RegisterWindowClass(desc);
  EXPECT_TRUE(registered);
  WindowHandle plain =
      platform::CreatePlatformWindow("flipwell-plain", "x", qttest::kTestStyle, 10, 20, 300, 200);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(platform::GetWindowMenu(plain), nullptr);
  EXPECT_EQ(qttest::ClientWidget(plain)->size(), QSize(300, 200));
  platform::DestroyPlatformWindow(plain);
}

TEST(QtWebAddress, OnlyWebAddressesAreOpened) {
  for (const char* address :
       {"file:///bin/sh", "javascript:alert(1)", "/usr/bin/xterm", "", "http://exa mple"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(platform::OpenWebAddress(address));
  }
  EXPECT_FALSE(platform::OpenWebAddress(nullptr));
}

}  // namespace
