// The client area of a Qt window.
#pragma once
#include <QWidget>

namespace qtbackend {

struct QtWindow;

// The game area below the menu bar: the client area of the window. It turns
// mouse input into messages and paints the presented frame stretched.
class GameView : public QWidget {
 public:
  explicit GameView(QtWindow* owner, QWidget* parent);
  // The window is going away: its events are no longer turned into messages.
  void Forget() { owner_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void PointerLeft();
  QtWindow* owner_;
};

}  // namespace qtbackend
