// A request to end from outside the window, SIGTERM (a desktop session that
// ends, a test harness), taken as a click on the window's close box: the
// program ends through its own teardown. The handler only writes a byte to
// a pipe; Qt's loop reads it and posts WM_CLOSE. It is good for one request,
// so a second one ends the process at once, as it would without it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include "platform/qt/qt_backend.h"

namespace qtbackend {

namespace {

void OnTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(GetQtPlatform().terminationPipe[1], &byte, 1);
}

void PostCloseToEveryWindow() {
  QtPlatform& platform = GetQtPlatform();
  char bytes[16];
  while (read(platform.terminationPipe[0], bytes, sizeof bytes) > 0) {
  }
  if (platform.windows.empty()) {
    // No window to close yet: the request ends the process as it would
    // without this handler.
    signal(SIGTERM, SIG_DFL);
    raise(SIGTERM);
    return;
  }
  // A drop-down held open would keep the request from the program until it
  // closed: the request closes it.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    if (!popup->close()) break;
  }
  for (QtWindow* window : platform.windows) Post(window, platform::WM_CLOSE, 0, 0);
}

}  // namespace

void TakeTerminationAsClose(QApplication* application) {
  QtPlatform& platform = GetQtPlatform();
  if (pipe2(platform.terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier =
      new QSocketNotifier(platform.terminationPipe[0], QSocketNotifier::Read, application);
  QObject::connect(notifier, &QSocketNotifier::activated, [] { PostCloseToEveryWindow(); });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace qtbackend
