// The owner-drawn item at the end of a Qt window's menu bar.
#pragma once
#include <QImage>
#include <QSize>
#include <QWidget>
#include <cstdint>

namespace qtbackend {

struct QtWindow;

// The item at the end of the menu bar that the window procedure measures and
// paints through WM_MEASUREITEM and WM_DRAWITEM.
class OwnerDrawnItem : public QWidget {
 public:
  OwnerDrawnItem(QtWindow* owner, int32_t itemId, QWidget* parent);
  void Forget() { owner_ = nullptr; }
  // The size the window procedure gave in WM_MEASUREITEM, and the width the
  // bar's own drop-downs take.
  void SetMeasuredSize(const QSize& size, int menusWidth) {
    measured_ = size;
    menusWidth_ = menusWidth;
  }
  // Sizes the item for a bar this wide: as measured, but never wider than
  // the room the drop-downs leave, so no drop-down is pushed out of sight.
  void FitToBar(int barWidth);
  QSize sizeHint() const override { return shown_; }
  int32_t ItemId() const { return itemId_; }
  // Whether the window procedure painted the item the last time it was asked.
  bool LastPaintHandled() const { return lastPaintHandled_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QtWindow* owner_;
  int32_t itemId_;
  QSize measured_;
  int menusWidth_ = 0;
  QSize shown_;
  QImage buffer_;  // reused between paints; reallocated only when the size changes
  bool hovered_ = false;
  bool lastPaintHandled_ = false;
};

}  // namespace qtbackend
