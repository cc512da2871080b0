// The top-level widget of a Qt window.
#pragma once
#include <QWidget>

namespace qtbackend {

struct QtWindow;

// The top-level window: closing and keys become messages for the program.
class MainWidget : public QWidget {
 public:
  MainWidget(QtWindow* owner, Qt::WindowFlags flags);
  void Forget() { owner_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Tab and Shift+Tab are the game's keys, not a move between widgets.
  bool focusNextPrevChild(bool next) override;

 private:
  QtWindow* owner_;
};

}  // namespace qtbackend
