/*
 * Builds the suit symbols as vector outlines in a unit space, one high and centred on the origin,
 * then maps them to their place on a picture. Pip takes its outline from UnitPip, whose half width
 * comes from PipAspect, so changing an aspect reshapes the symbol as well. No state is shared
 * between calls.
 */
#include "pips.h"

#include <QTransform>

namespace assetgen {

bool IsRed(Suit suit) { return suit == Suit::Hearts || suit == Suit::Diamonds; }

QColor InkOf(Suit suit) {
  return IsRed(suit) ? QColor(0xD0, 0x12, 0x1E) : QColor(0x14, 0x14, 0x18);
}

double PipAspect(Suit suit) {
  switch (suit) {
    case Suit::Hearts:
      return 0.98;
    case Suit::Spades:
      return 0.90;
    case Suit::Diamonds:
      return 0.76;
    case Suit::Clubs:
      return 1.0;
  }
  // Reached only by a value outside the enum, for which UnitPip returns an empty path.
  return 1.0;
}

QPainterPath UnitPip(Suit suit) {
  QPainterPath p;
  p.setFillRule(Qt::WindingFill);
  const double w = PipAspect(suit) / 2;  // half width
  switch (suit) {
    case Suit::Hearts:
      p.moveTo(0, 0.5);
      p.cubicTo(-0.18 * w / 0.5, 0.28, -w, 0.08, -w, -0.19);
      p.cubicTo(-w, -0.40, -0.62 * w, -0.5, -0.48 * w, -0.5);
      p.cubicTo(-0.25 * w, -0.5, -0.06, -0.42, 0, -0.27);
      p.cubicTo(0.06, -0.42, 0.25 * w, -0.5, 0.48 * w, -0.5);
      p.cubicTo(0.62 * w, -0.5, w, -0.40, w, -0.19);
      p.cubicTo(w, 0.08, 0.18 * w / 0.5, 0.28, 0, 0.5);
      p.closeSubpath();
      break;
    case Suit::Spades:
      p.moveTo(0, -0.5);
      p.cubicTo(0.2 * w / 0.5, -0.28, w, -0.10, w, 0.13);
      p.cubicTo(w, 0.30, 0.75 * w, 0.38, 0.52 * w, 0.38);
      p.cubicTo(0.3 * w, 0.38, 0.12, 0.30, 0.05, 0.22);
      p.cubicTo(0.07, 0.36, 0.14, 0.45, 0.22, 0.5);
      p.lineTo(-0.22, 0.5);
      p.cubicTo(-0.14, 0.45, -0.07, 0.36, -0.05, 0.22);
      p.cubicTo(-0.12, 0.30, -0.3 * w, 0.38, -0.52 * w, 0.38);
      p.cubicTo(-0.75 * w, 0.38, -w, 0.30, -w, 0.13);
      p.cubicTo(-w, -0.10, -0.2 * w / 0.5, -0.28, 0, -0.5);
      p.closeSubpath();
      break;
    case Suit::Diamonds:
      p.moveTo(0, -0.5);
      p.quadTo(0.45 * w, -0.2, w, 0);
      p.quadTo(0.45 * w, 0.2, 0, 0.5);
      p.quadTo(-0.45 * w, 0.2, -w, 0);
      p.quadTo(-0.45 * w, -0.2, 0, -0.5);
      p.closeSubpath();
      break;
    case Suit::Clubs: {
      // The side lobes' centres sit at w - r = 0.5 - 0.235 = 0.265 from the middle, so their outer
      // edges land exactly on the half width.
      const double r = 0.235;
      p.addEllipse(QPointF(0, -0.5 + r), r, r);
      p.addEllipse(QPointF(-w + r, 0.08), r, r);
      p.addEllipse(QPointF(w - r, 0.08), r, r);
      QPainterPath core;
      core.addEllipse(QPointF(0, 0.02), 0.16, 0.16);
      p.addPath(core);
      QPainterPath stem;
      stem.moveTo(-0.04, 0.05);
      stem.lineTo(0.04, 0.05);
      stem.cubicTo(0.06, 0.30, 0.12, 0.44, 0.22, 0.5);
      stem.lineTo(-0.22, 0.5);
      stem.cubicTo(-0.12, 0.44, -0.06, 0.30, -0.04, 0.05);
      stem.closeSubpath();
      p.addPath(stem);
      // The lobes, core and stem overlap; merging them leaves one outline without inner edges.
      p = p.simplified();
      break;
    }
  }
  return p;
}

QPainterPath Pip(Suit suit, QPointF centre, double height, bool inverted) {
  // The last call acts on the points first: the pip is turned about its own centre, scaled, then
  // moved. Scaling after the move would shift the centre too.
  QTransform t;
  t.translate(centre.x(), centre.y());
  t.scale(height, height);
  if (inverted) t.rotate(180);
  return t.map(UnitPip(suit));
}

}  // namespace assetgen
