// The client area of a Qt window.
#pragma once
#include <QWidget>
#include <cstdint>

#include "platform/types.h"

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
  // Where the presented picture lies in the view.
  platform::Rect PictureRect() const;
  // The point of the view under a mouse event, exact to the device pixel.
  QPointF ViewPointOf(const QMouseEvent* event) const;
  // The client pixel a point of the view stands for; false on the bars.
  bool ClientPixelOf(const QPointF& point, QPoint* pixel) const;
  // Posts a button message with its client pixel; a press on the bars posts
  // nothing.
  void PostButton(const QMouseEvent* event, uint32_t message);
  QtWindow* owner_;
};

}  // namespace qtbackend
