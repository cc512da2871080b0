#include "glyph_sheets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include "fonts.h"
#include "raster.h"

namespace assetgen {

namespace {

// Lettering the game tints is white (a faint fall to light grey towards the
// bottom) inside a dark outline. The tint multiplies both, so the face takes
// the tint and the outline stays dark; the outline's outer edge is hard,
// because a texel blended towards any fixed colour would show after tinting.
const QColor kFaceTop(0xFF, 0xFF, 0xFF);
const QColor kFaceBottom(0xE2, 0xE2, 0xE2);
const QColor kOutline(0x1C, 0x1C, 0x1C);
constexpr double kOutlineWidth = 1.6;  // beyond the glyph's own edge, px

QImage NewLayer(int w, int h) {
  QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  return layer;
}

// Paints a glyph outline filled with the face colour inside its outline.
void PaintOutlined(QPainter& p, const QPainterPath& glyph, double top, double bottom) {
  QPainterPathStroker stroker;
  stroker.setWidth(kOutlineWidth * 2);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(Qt::RoundCap);
  QPainterPath outline = stroker.createStroke(glyph).united(glyph);
  p.setPen(Qt::NoPen);
  p.setBrush(kOutline);
  p.drawPath(outline);
  QLinearGradient face(0, top, 0, bottom);
  face.setColorAt(0, kFaceTop);
  face.setColorAt(1, kFaceBottom);
  p.setBrush(face);
  p.drawPath(glyph);
}

QImage FlattenHard(const QImage& layer) { return Flatten(layer, EdgeMode::Hard, 128); }

// A text outline scaled so that its ink, outline included, spans exactly the
// columns x0 to x1 (inclusive), vertically centred on centreY with the height
// the text's own proportions give it (at most maxHeight).
QPainterPath FitText(const QString& text, FontFace face, int x0, int x1, double centreY,
                     double maxHeight) {
  QPainterPath path = TextPath(text, Font(face, 64));
  QRectF b = path.boundingRect();
  const double width = (x1 + 1 - x0) - 2 * kOutlineWidth;
  double height = b.height() * width / b.width();
  if (height > maxHeight) height = maxHeight;
  return FitPath(path, QRectF(x0 + kOutlineWidth, centreY - height / 2, width, height));
}

}  // namespace

QImage DrawDigitStrip() {
  QImage layer = NewLayer(512, 32);
  QPainter p(&layer);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The digits share one height and one baseline, each centred in its cell:
  // the game sets them 32 px apart like a scoreboard.
  const double top = 4.5, height = 23.0;
  for (int d = 0; d < 10; ++d) {
    QPainterPath glyph = TextPath(QString::number(d), Font(FontFace::JapaneseBold, 64));
    QRectF b = glyph.boundingRect();
    double width = b.width() * height / b.height();
    QPainterPath placed = FitPath(glyph, QRectF(32 * d + 16 - width / 2, top, width, height));
    PaintOutlined(p, placed, top, top + height);
  }
  QPainterPath dash;
  dash.addRoundedRect(QRectF(320 + 8.5, 14.0, 15, 4.2), 1.0, 1.0);
  PaintOutlined(p, dash, 14.0, 18.2);
  p.end();
  return FlattenHard(layer);
}

QImage DrawRankingPanel() {
  QImage layer = NewLayer(512, 64);
  QPainter p(&layer);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The row template, centred on the digits' middle (y 16).
  QPainterPath number = FitText("No.", FontFace::LatinBold, 2, 61, 16.0, 23.0);
  // Sit "No." on the digits' baseline rather than centring it.
  QRectF nb = number.boundingRect();
  number.translate(0, 27.5 - nb.bottom());
  PaintOutlined(p, number, number.boundingRect().top(), number.boundingRect().bottom());
  QPainterPath colon;
  const double dotRadius = 3.5 - kOutlineWidth;  // 7 px across with the outline
  colon.addEllipse(QPointF(100.5, 11.5), dotRadius, dotRadius);
  colon.addEllipse(QPointF(100.5, 22.5), dotRadius, dotRadius);
  PaintOutlined(p, colon, 9, 25);
  QPainterPath turns = FitText("ターン", FontFace::JapaneseBold, 203, 308, 16.0, 24.0);
  PaintOutlined(p, turns, turns.boundingRect().top(), turns.boundingRect().bottom());
  // The heading, a little larger, at the left end of the lower strip.
  QPainterPath heading = FitText("記録", FontFace::JapaneseBold, 2, 61, 48.0, 26.0);
  PaintOutlined(p, heading, heading.boundingRect().top(), heading.boundingRect().bottom());
  p.end();
  return FlattenHard(layer);
}

QImage DrawTurnLabel() {
  QImage layer = NewLayer(128, 32);
  QPainter p(&layer);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath turns = FitText("ターン", FontFace::JapaneseBold, 4, 109, 16.0, 24.0);
  PaintOutlined(p, turns, turns.boundingRect().top(), turns.boundingRect().bottom());
  p.end();
  return FlattenHard(layer);
}

QImage DrawButtonSheet() {
  QImage sheet(128, 128, QImage::Format_RGB32);
  sheet.fill(kKeyGreen);
  const char* words[3] = {"始める", "やめる", "終わる"};
  // One font size for all three words, so the buttons match.
  QFont font = Font(FontFace::JapaneseBold, 20);
  for (int i = 0; i < 3; ++i) {
    QImage layer = NewLayer(128, 32);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A solid blue face with a dark rim, a light upper bevel and a darker
    // lower one; the rounded corners blend towards the table and the shadow.
    QPainterPath rim;
    rim.addRoundedRect(QRectF(0, 0, 128, 32), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0C, 0x1A, 0x3A));
    p.drawPath(rim);
    QPainterPath bevelTop;
    bevelTop.addRoundedRect(QRectF(1.5, 1.5, 125, 29), 5.5, 5.5);
    p.setBrush(QColor(0x2A, 0x4C, 0x96));
    p.drawPath(bevelTop);
    QPainterPath upper;
    upper.addRoundedRect(QRectF(1.5, 1.5, 125, 27), 5.5, 5.5);
    p.setBrush(QColor(0x8C, 0xB0, 0xF0));
    p.drawPath(upper);
    QPainterPath face;
    face.addRoundedRect(QRectF(3, 3.5, 122, 24), 4.5, 4.5);
    QLinearGradient body(0, 3.5, 0, 27.5);
    body.setColorAt(0, QColor(0x5A, 0x88, 0xDC));
    body.setColorAt(1, QColor(0x3E, 0x6A, 0xC0));
    p.setBrush(body);
    p.drawPath(face);

    QPainterPath text = TextPath(QString::fromUtf8(words[i]), font);
    QRectF b = text.boundingRect();
    text.translate(64 - b.center().x(), 15.5 - b.center().y());
    QPainterPathStroker stroker;
    stroker.setWidth(3.0);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath outline = stroker.createStroke(text).united(text);
    p.setBrush(QColor(0x0C, 0x1A, 0x3A));
    p.drawPath(outline);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawPath(text);
    p.end();
    Paste(&sheet, Flatten(layer, EdgeMode::Context, 96), 0, 32 * i);
  }
  return sheet;
}

}  // namespace assetgen
