// The client area of a Qt window.
#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/accessibility.h"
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
  // A mouse event that Qt gave the window itself, having rounded its point
  // off the view's last row or column; taken, and true, when its exact
  // point lies over the view.
  bool TakeStrayEvent(QMouseEvent* event);
  QtWindow* Owner() const { return owner_; }
  // The scene a screen reader is told of the view, null until the program
  // hands over its first (accessibility_qt.cpp).
  const platform::AccessibleScene* Scene() const { return published_ ? scene_.get() : nullptr; }
  // Takes the program's new scene and tells the listener what changed.
  void PublishScene(const platform::AccessibleScene& scene);
  // Repaints at once the part of the view that shows the given pixels of the
  // presented picture; the rest of the view keeps what it shows.
  void RepaintPicturePart(const QRect& pixels);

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
  // The presented picture's size, and where it lies in the view.
  QSize PictureSize() const;
  platform::Rect PictureRect() const;
  // Where the picture lies in device pixels, for a view whose origin lies
  // at origin device pixels, drawn at ratio device pixels per pixel.
  struct DeviceSpan {
    double left, top, width, height;
  };
  DeviceSpan PictureOnDevice(QPointF origin, double ratio) const;
  // The client pixel under a mouse event, exact to the device pixel; false
  // on the bars. inView, when given, says whether the event is over the view.
  bool ClientPixelOf(const QMouseEvent* event, QPoint* pixel, bool* inView) const;
  // Posts a button message with its client pixel; a press on the bars posts
  // nothing.
  void PostButton(const QMouseEvent* event, uint32_t message);
  QtWindow* owner_;
  // The picture stretched to device pixels, and the texel each of its
  // columns and rows takes; kept from paint to paint.
  QImage stretched_;
  std::vector<int> sourceColumns_;
  std::vector<int> sourceRows_;
  std::unique_ptr<platform::AccessibleScene> scene_;
  std::unique_ptr<platform::AccessibleScene> previous_;
  bool published_ = false;
};

// Makes Qt's accessibility present a game view by its scene (once per run).
void InstallGameViewAccessibility();

}  // namespace qtbackend
