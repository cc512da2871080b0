// The client area of a Qt window.
#pragma once
#include <QWidget>
#include <memory>

#include "platform/accessibility.h"

namespace qtbackend {

struct QtWindow;

// The game area below the menu bar: the client area of the window. It turns
// mouse input into messages and paints the presented frame stretched.
class GameView : public QWidget {
 public:
  explicit GameView(QtWindow* owner, QWidget* parent);
  // The window is going away: its events are no longer turned into messages.
  void Forget() { owner_ = nullptr; }
  QtWindow* Owner() const { return owner_; }
  // The scene a screen reader is told of the view, null until the program
  // hands over its first (accessibility_qt.cpp).
  const platform::AccessibleScene* Scene() const { return published_ ? scene_.get() : nullptr; }
  // Takes the program's new scene and tells the listener what changed.
  void PublishScene(const platform::AccessibleScene& scene);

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
  std::unique_ptr<platform::AccessibleScene> scene_;
  std::unique_ptr<platform::AccessibleScene> previous_;
  bool published_ = false;
};

// Makes Qt's accessibility present a game view by its scene (once per run).
void InstallGameViewAccessibility();

}  // namespace qtbackend
