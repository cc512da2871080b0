// A request to end from outside the window, SIGTERM (a desktop session that
// ends, a test harness), SIGINT (Ctrl+C in the terminal that started the
// game) or SIGHUP (that terminal closed), taken as a click on the window's
// close box: the program ends through its own teardown. The handler only
// writes the signal's number to a pipe; Qt's loop, nested loops of a box or
// a menu included, reads it, closes any box as if cancelled and any open
// menu, and posts WM_CLOSE. Once the teardown is over, the process ends by
// that same signal, so that whoever sent it sees it taken (a shell shows
// 128 plus its number). The handlers are good for one request: a second
// signal ends the process at once, as it would without them.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/qt_backend.h"

namespace qtbackend {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnTerminationSignal(int signal) {
  // sigaction is safe in a handler; the others go back to their default too.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (const int each : kTerminationSignals) sigaction(each, &fallback, nullptr);
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(GetQtPlatform().terminationPipe[1], &byte, 1);
}

// Run by exit once main has returned from the teardown.
void EndBySignalTaken() {
  const int taken = GetQtPlatform().terminationSignal;
  if (taken == 0) return;
  std::fflush(nullptr);
  signal(taken, SIG_DFL);
  raise(taken);
}

// Closes what would hold the close back: an open menu, and a box, whose
// answer then is Cancel (message_box.cpp looks at terminationSignal).
void CloseWhatIsOpen() {
  for (int i = 0; i < 8 && QApplication::activePopupWidget() != nullptr; ++i) {
    QApplication::activePopupWidget()->close();
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible()) dialog->done(QDialog::Rejected);
  }
}

void TakeTermination() {
  QtPlatform& platform = GetQtPlatform();
  char bytes[16];
  ssize_t got = 0;
  while ((got = read(platform.terminationPipe[0], bytes, sizeof bytes)) > 0) {
    if (platform.terminationSignal == 0) platform.terminationSignal = bytes[0];
  }
  if (platform.terminationSignal == 0) return;
  if (platform.windows.empty()) {
    // No window to close yet: the request ends the process as it would
    // without this handler.
    signal(platform.terminationSignal, SIG_DFL);
    raise(platform.terminationSignal);
    return;
  }
  static bool endRegistered = false;
  if (!endRegistered) endRegistered = std::atexit(EndBySignalTaken) == 0;
  CloseWhatIsOpen();
  for (QtWindow* window : platform.windows) Post(window, platform::WM_CLOSE, 0, 0);
}

}  // namespace

void TakeTerminationAsClose(QApplication* application) {
  QtPlatform& platform = GetQtPlatform();
  if (pipe2(platform.terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier =
      new QSocketNotifier(platform.terminationPipe[0], QSocketNotifier::Read, application);
  QObject::connect(notifier, &QSocketNotifier::activated, [] { TakeTermination(); });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (const int each : kTerminationSignals) sigaddset(&action.sa_mask, each);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int each : kTerminationSignals) {
    // A signal ignored when the game started (nohup) stays ignored.
    struct sigaction before {};
    if (sigaction(each, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(each, &action, nullptr);
  }
}

}  // namespace qtbackend
