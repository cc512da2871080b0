// The top-level widget of a Qt window.
#pragma once
#include <QWidget>

namespace qtbackend {

struct QtWindow;

// The top-level window: closing and keys become messages for the program,
// and whatever size the window system gives it is shared out below the menu.
class MainWidget : public QWidget {
 public:
  MainWidget(QtWindow* owner, Qt::WindowFlags flags);
  void Forget() { owner_ = nullptr; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Tab and Shift+Tab are the game's keys, not a move between widgets.
  bool focusNextPrevChild(bool next) override;

 private:
  QtWindow* owner_;
};

}  // namespace qtbackend
