#include "icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "card_sheet.h"
#include "raster.h"

namespace assetgen {

namespace {

// Draws a card layer turned by angle degrees about its centre, which lands
// at (cx, cy), over a soft shadow.
void PlaceCard(QPainter& p, const QImage& card, double cx, double cy, double angle, double size) {
  p.save();
  p.translate(cx, cy);
  p.rotate(angle);
  // A soft shadow: a few darkened copies of the card's silhouette, offset.
  QImage shadow = card.copy();
  {
    QPainter s(&shadow);
    s.setCompositionMode(QPainter::CompositionMode_SourceIn);
    s.fillRect(shadow.rect(), QColor(0, 0, 0, 22));
  }
  const double w = card.width(), h = card.height();
  for (int i = 1; i <= 12; ++i) {
    double o = size * 0.002 * i;
    p.drawImage(QRectF(-w / 2 + o, -h / 2 + o, w, h), shadow);
  }
  p.drawImage(QRectF(-w / 2, -h / 2, w, h), card);
  p.restore();
}

}  // namespace

QImage DrawIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);

  // The felt: a rounded square of the table's green, lighter in the middle,
  // with a darker rim.
  const double s = size;
  QPainterPath felt;
  felt.addRoundedRect(QRectF(s * 0.03, s * 0.03, s * 0.94, s * 0.94), s * 0.18, s * 0.18);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0E, 0x5A, 0x26));
  p.drawPath(felt);
  QPainterPath inner;
  inner.addRoundedRect(QRectF(s * 0.055, s * 0.055, s * 0.89, s * 0.89), s * 0.155, s * 0.155);
  QRadialGradient glow(QPointF(s * 0.45, s * 0.4), s * 0.7);
  glow.setColorAt(0, QColor(0x3C, 0xD0, 0x6A));
  glow.setColorAt(0.6, QColor(kTableGreen));
  glow.setColorAt(1, QColor(0x17, 0x86, 0x38));
  p.setBrush(glow);
  p.drawPath(inner);

  // A face-down card leaning left and, over it, the ace of hearts turned up
  // and leaning right: one card just flipped well.
  const double cardScale = s * 0.58 / kCardHeight;
  QImage back = DrawCardLayer(0, 0, cardScale);
  QImage ace = DrawCardLayer(0, 1, cardScale);
  PlaceCard(p, back, s * 0.38, s * 0.50, -14, s);
  PlaceCard(p, ace, s * 0.62, s * 0.51, 11, s);
  p.end();
  return icon;
}

}  // namespace assetgen
