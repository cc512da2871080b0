// The owner-drawn item at the end of the menu bar, measured and painted by
// the window procedure.
#include "platform/qt/owner_drawn_item.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

#include "platform/qt/qt_backend.h"
#include "plugins/marquee.h"

namespace qtbackend {

OwnerDrawnItem::OwnerDrawnItem(QtWindow* owner, int32_t itemId, QWidget* parent)
    : QWidget(parent), owner_(owner), itemId_(itemId) {
  setAttribute(Qt::WA_Hover);
}

void OwnerDrawnItem::FitToBar(int barWidth) {
  const int room = std::max(0, barWidth - menusWidth_);
  QSize size(std::min(measured_.width(), room), measured_.height());
  if (size.isEmpty()) size = QSize(0, 0);
  shown_ = size;
  setFixedSize(size);
  setVisible(!size.isEmpty());
}

void OwnerDrawnItem::paintEvent(QPaintEvent* /*event*/) {
  lastPaintHandled_ = false;
  if (owner_ == nullptr || width() <= 0 || height() <= 0) return;
  if (buffer_.size() != size()) buffer_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  // The buffer starts as the menu bar's own background at this place.
  {
    QPainter background(&buffer_);
    QWidget* bar = parentWidget();
    QStyleOptionMenuItem option;
    option.initFrom(bar);
    option.state = QStyle::State_None;
    option.menuItemType = QStyleOptionMenuItem::EmptyArea;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.rect = bar->rect();
    option.menuRect = bar->rect();
    background.translate(-pos());
    bar->style()->drawControl(QStyle::CE_MenuBarEmptyArea, &option, &background, bar);
    if (hovered_) {
      // Selected, it starts as a highlighted bar item, as an open drop-down's
      // caption looks, so the owner can draw on it in the highlight's ink.
      background.resetTransform();
      QStyleOptionMenuItem selected;
      selected.initFrom(bar);
      selected.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Sunken;
      selected.menuItemType = QStyleOptionMenuItem::Normal;
      selected.checkType = QStyleOptionMenuItem::NotCheckable;
      selected.rect = buffer_.rect();
      selected.menuRect = bar->rect();
      bar->style()->drawControl(QStyle::CE_MenuBarItem, &selected, &background, bar);
    }
  }
  MqDrawItem item{};
  item.itemId = static_cast<uint32_t>(itemId_);
  item.state = hovered_ ? MQ_ITEM_SELECTED : 0;
  item.pixels = reinterpret_cast<uint32_t*>(buffer_.bits());
  item.width = buffer_.width();
  item.height = buffer_.height();
  item.stride = static_cast<int32_t>(buffer_.bytesPerLine());
  bool handled = false;
  SendToProcedure(owner_, platform::WM_DRAWITEM, 0, reinterpret_cast<intptr_t>(&item), &handled);
  if (!handled) return;
  lastPaintHandled_ = true;
  QPainter painter(this);
  painter.drawImage(0, 0, buffer_);
}

void OwnerDrawnItem::mouseReleaseEvent(QMouseEvent* event) {
  // A menu-bar item without a drop-down is a command of its own.
  if (owner_ != nullptr && event->button() == Qt::LeftButton &&
      rect().contains(PixelOf(event->position()))) {
    Post(owner_, platform::WM_COMMAND, static_cast<uintptr_t>(itemId_) & 0xFFFF, 0);
  }
}

void OwnerDrawnItem::enterEvent(QEnterEvent* /*event*/) {
  hovered_ = true;
  update();
}

void OwnerDrawnItem::leaveEvent(QEvent* /*event*/) {
  hovered_ = false;
  update();
}

}  // namespace qtbackend
