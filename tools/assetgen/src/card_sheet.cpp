#include "card_sheet.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <array>
#include <cmath>
#include <vector>

#include "fonts.h"
#include "pips.h"
#include "raster.h"

namespace assetgen {

namespace {

// All drawing below is in card coordinates: 50 x 75, origin top left, the
// centre at (25, 37.5). A painter scaled beforehand draws a bigger card.
constexpr double kW = kCardWidth;
constexpr double kH = kCardHeight;
constexpr double kMidX = kW / 2;
constexpr double kMidY = kH / 2;

const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kEdge(0x8A, 0x8A, 0x8A);
const QColor kGold(0xE8, 0xB4, 0x22);
const QColor kGoldDark(0x9A, 0x6A, 0x0C);
const QColor kSkin(0xF7, 0xD2, 0xAA);
const QColor kLine(0x30, 0x22, 0x1A);
const QColor kRed(0xC8, 0x1E, 0x28);
const QColor kBlue(0x24, 0x44, 0xA0);
const QColor kYellow(0xF0, 0xC2, 0x2C);
const QColor kLeaf(0x2E, 0x7A, 0x36);

void Fill(QPainter& p, const QPainterPath& path, const QColor& colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(path);
}

void FillOutlined(QPainter& p, const QPainterPath& path, const QColor& colour, const QColor& line,
                  double width) {
  p.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(colour);
  p.drawPath(path);
}

QPainterPath Rect(double x, double y, double w, double h) {
  QPainterPath path;
  path.addRect(QRectF(x, y, w, h));
  return path;
}

QPainterPath Ellipse(double cx, double cy, double rx, double ry) {
  QPainterPath path;
  path.addEllipse(QPointF(cx, cy), rx, ry);
  return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (QPointF pt : points) {
    if (first)
      path.moveTo(pt);
    else
      path.lineTo(pt);
    first = false;
  }
  path.closeSubpath();
  return path;
}

// The white card with its thin grey edge and rounded corners.
void DrawBlank(QPainter& p) {
  QPainterPath outer;
  outer.addRoundedRect(QRectF(0, 0, kW, kH), kCardCornerRadius, kCardCornerRadius);
  Fill(p, outer, kEdge);
  QPainterPath inner;
  inner.addRoundedRect(QRectF(1, 1, kW - 2, kH - 2), kCardCornerRadius - 1, kCardCornerRadius - 1);
  Fill(p, inner, kPaper);
}

// Runs draw once upright and once turned half round the card's centre, as
// the two ends of a real card mirror each other.
template <typename Draw>
void BothEnds(QPainter& p, Draw draw) {
  draw();
  p.save();
  p.translate(kMidX, kMidY);
  p.rotate(180);
  p.translate(-kMidX, -kMidY);
  draw();
  p.restore();
}

QString RankText(int rank) {
  switch (rank) {
    case 1:
      return "A";
    case 11:
      return "J";
    case 12:
      return "Q";
    case 13:
      return "K";
    default:
      return QString::number(rank);
  }
}

// The corner index: the rank above a small suit symbol, in the top left
// corner (and, through BothEnds, the bottom right).
void DrawIndex(QPainter& p, Suit suit, int rank) {
  const QColor ink = InkOf(suit);
  QString text = RankText(rank);
  QFont font = Font(FontFace::IndexBold, 40);
  QPainterPath glyphs = TextPath(text, font);
  // The rank stands 8 px high from y 3; "10" is squeezed to stay narrow.
  const double top = 3, height = 8;
  QRectF bounds = glyphs.boundingRect();
  double width = bounds.width() * height / bounds.height();
  const double maxWidth = rank == 10 ? 8.4 : 6.6;
  if (width > maxWidth) width = maxWidth;
  const double cx = 5.6;
  Fill(p, FitPath(glyphs, QRectF(cx - width / 2, top, width, height)), ink);
  Fill(p, Pip(suit, QPointF(cx, 15.6), 6.4, false), ink);
}

// Where the pips of 2 to 10 stand, as on real cards: three columns, the
// side columns in up to four rows, the centre column filling between.
std::vector<QPointF> PipLayout(int rank) {
  const double left = 16.0, centre = kMidX, right = 34.0;
  const double top = 14.5, bottom = kH - top;
  const double step = (bottom - top) / 3;
  const double r1 = top + step, r2 = bottom - step;
  const double mid = kMidY;
  switch (rank) {
    case 2:
      return {{centre, top}, {centre, bottom}};
    case 3:
      return {{centre, top}, {centre, mid}, {centre, bottom}};
    case 4:
      return {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    case 5:
      return {{left, top}, {right, top}, {centre, mid}, {left, bottom}, {right, bottom}};
    case 6:
      return {{left, top},  {right, top},   {left, mid},
              {right, mid}, {left, bottom}, {right, bottom}};
    case 7:
      return {{left, top},    {right, top},   {centre, (top + mid) / 2}, {left, mid}, {right, mid},
              {left, bottom}, {right, bottom}};
    case 8:
      return {{left, top},    {right, top},   {centre, (top + mid) / 2},
              {left, mid},    {right, mid},   {centre, (mid + bottom) / 2},
              {left, bottom}, {right, bottom}};
    case 9:
      return {{left, top}, {right, top}, {left, r1},     {right, r1},    {centre, mid},
              {left, r2},  {right, r2},  {left, bottom}, {right, bottom}};
    case 10:
      return {
          {left, top}, {right, top}, {centre, (top + r1) / 2},    {left, r1},     {right, r1},
          {left, r2},  {right, r2},  {centre, (r2 + bottom) / 2}, {left, bottom}, {right, bottom}};
  }
  return {};
}

void DrawPips(QPainter& p, Suit suit, int rank) {
  const QColor ink = InkOf(suit);
  const double height = 8.8;
  for (QPointF c : PipLayout(rank)) Fill(p, Pip(suit, c, height, c.y() > kMidY + 0.01), ink);
}

void DrawAce(QPainter& p, Suit suit) {
  const QColor ink = InkOf(suit);
  const double height = suit == Suit::Spades ? 27 : 24;
  QPainterPath big = Pip(suit, QPointF(kMidX, kMidY), height, false);
  Fill(p, big, ink);
  if (suit == Suit::Spades) {
    // The ace of spades carries its traditional ornament: a thin ring of the
    // card's white inside the big pip and a small pip at its heart.
    QPainterPath inner = Pip(suit, QPointF(kMidX, kMidY - 0.4), height * 0.74, false);
    p.setPen(QPen(kPaper, 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawPath(inner);
  }
}

// One half of a court figure, head at the top, cut off at the card's centre
// line; the other half is the same turned round.
void DrawCourtHalf(QPainter& p, int rank) {
  const double lw = 0.55;  // figure outline width
  const double cx = kMidX;
  QColor robe = rank == 13 ? kRed : rank == 12 ? kBlue : kYellow;
  QColor trim = rank == 13 ? kGold : kRed;
  QColor second = rank == 13 ? kBlue : rank == 12 ? kYellow : kBlue;

  // What the figure holds, behind it: the king's sword, the queen's flower,
  // the jack's halberd.
  if (rank == 13) {
    FillOutlined(p, Rect(31.4, 8.5, 1.8, 30), QColor(0xB8, 0xC0, 0xCC), kLine, lw * 0.8);
    FillOutlined(p, Rect(29.4, 21.5, 5.8, 1.6), kGold, kLine, lw * 0.8);
  } else if (rank == 11) {
    FillOutlined(p, Rect(16.2, 9.5, 1.4, 29), QColor(0x8A, 0x5A, 0x2A), kLine, lw * 0.8);
    FillOutlined(p, Polygon({{16.9, 6.8}, {19.6, 11.2}, {16.9, 13.6}, {14.2, 11.2}}),
                 QColor(0xB8, 0xC0, 0xCC), kLine, lw * 0.8);
  }

  // Hair behind the head: the queen's falls long past her shoulders.
  if (rank == 12) {
    QPainterPath hair;
    hair.moveTo(cx - 5.6, 12.5);
    hair.cubicTo(cx - 7.6, 18, cx - 7.4, 24, cx - 6.2, 27);
    hair.lineTo(cx + 6.2, 27);
    hair.cubicTo(cx + 7.4, 24, cx + 7.6, 18, cx + 5.6, 12.5);
    hair.closeSubpath();
    FillOutlined(p, hair, kYellow, kLine, lw);
  }

  // Shoulders and robe, down to the centre line and beyond (clipped there).
  QPainterPath body;
  body.moveTo(cx - 11.5, 40);
  body.lineTo(cx - 11.5, 29.5);
  body.cubicTo(cx - 11, 25.5, cx - 7.5, 23.2, cx - 4.5, 22.8);
  body.lineTo(cx + 4.5, 22.8);
  body.cubicTo(cx + 7.5, 23.2, cx + 11, 25.5, cx + 11.5, 29.5);
  body.lineTo(cx + 11.5, 40);
  body.closeSubpath();
  FillOutlined(p, body, robe, kLine, lw);
  // A panel of the second colour down the front with a trimmed edge.
  FillOutlined(p, Polygon({{cx - 3.2, 24}, {cx + 3.2, 24}, {cx + 4.6, 40}, {cx - 4.6, 40}}), second,
               kLine, lw);
  FillOutlined(p, Rect(cx - 0.8, 24, 1.6, 16), trim, kLine, lw * 0.6);
  // Shoulder trims.
  FillOutlined(p, Polygon({{cx - 11.5, 31.5}, {cx - 6, 26.5}, {cx - 4.6, 28.5}, {cx - 11.5, 34.5}}),
               trim, kLine, lw * 0.6);
  FillOutlined(p, Polygon({{cx + 11.5, 31.5}, {cx + 6, 26.5}, {cx + 4.6, 28.5}, {cx + 11.5, 34.5}}),
               trim, kLine, lw * 0.6);
  // Collar: ermine for the king, a white ruff for the others.
  FillOutlined(p, Ellipse(cx, 23.4, 6.0, 2.0), kPaper, kLine, lw);
  if (rank == 13) {
    Fill(p, Ellipse(cx - 3, 23.4, 0.55, 0.55), kLine);
    Fill(p, Ellipse(cx + 3, 23.4, 0.55, 0.55), kLine);
  }

  // The face.
  FillOutlined(p, Ellipse(cx, 17.2, 4.1, 4.9), kSkin, kLine, lw);
  Fill(p, Ellipse(cx - 1.6, 16.4, 0.62, 0.62), kLine);
  Fill(p, Ellipse(cx + 1.6, 16.4, 0.62, 0.62), kLine);
  if (rank != 13) {
    QPainterPath mouth = Ellipse(cx, 19.9, 1.1, 0.45);
    Fill(p, mouth, QColor(0xC0, 0x30, 0x30));
  }

  if (rank == 13) {
    // The king: a full white beard and moustache, and a crown of three
    // points with a red stone.
    QPainterPath beard;
    beard.moveTo(cx - 4.2, 17.6);
    beard.cubicTo(cx - 4.4, 22.5, cx - 2, 25.6, cx, 26.2);
    beard.cubicTo(cx + 2, 25.6, cx + 4.4, 22.5, cx + 4.2, 17.6);
    beard.cubicTo(cx + 2.5, 19.8, cx - 2.5, 19.8, cx - 4.2, 17.6);
    beard.closeSubpath();
    FillOutlined(p, beard, QColor(0xF0, 0xF0, 0xF0), kLine, lw);
    FillOutlined(p, Polygon({{cx - 2.6, 19.0}, {cx, 18.2}, {cx + 2.6, 19.0}, {cx, 19.8}}),
                 QColor(0xD8, 0xD8, 0xD8), kLine, lw * 0.6);
    QPainterPath crown = Polygon({{cx - 5.2, 13.2},
                                  {cx - 5.6, 6.8},
                                  {cx - 2.8, 10.0},
                                  {cx, 6.0},
                                  {cx + 2.8, 10.0},
                                  {cx + 5.6, 6.8},
                                  {cx + 5.2, 13.2}});
    FillOutlined(p, crown, kGold, kGoldDark, lw);
    FillOutlined(p, Rect(cx - 5.2, 11.4, 10.4, 1.8), kGold, kGoldDark, lw * 0.8);
    Fill(p, Ellipse(cx, 12.3, 0.9, 0.7), kRed);
  } else if (rank == 12) {
    // The queen: a small rounded crown over her yellow hair.
    QPainterPath crown;
    crown.moveTo(cx - 4.6, 12.4);
    crown.lineTo(cx - 4.8, 9.4);
    crown.lineTo(cx + 4.8, 9.4);
    crown.lineTo(cx + 4.6, 12.4);
    crown.closeSubpath();
    crown.addEllipse(QPointF(cx - 3.4, 8.8), 1.2, 1.2);
    crown.addEllipse(QPointF(cx, 7.8), 1.4, 1.4);
    crown.addEllipse(QPointF(cx + 3.4, 8.8), 1.2, 1.2);
    crown.setFillRule(Qt::WindingFill);
    FillOutlined(p, crown.simplified(), kGold, kGoldDark, lw);
    Fill(p, Ellipse(cx, 10.9, 0.8, 0.7), kBlue);
    // A fringe of hair across the brow.
    QPainterPath fringe;
    fringe.moveTo(cx - 4.2, 15.2);
    fringe.cubicTo(cx - 3.5, 12.2, cx + 3.5, 12.2, cx + 4.2, 15.2);
    fringe.cubicTo(cx + 2, 13.8, cx - 2, 13.8, cx - 4.2, 15.2);
    fringe.closeSubpath();
    FillOutlined(p, fringe, kYellow, kLine, lw * 0.6);
    // The flower she holds.
    FillOutlined(p, Rect(17.2, 28, 1.0, 10), kLeaf, kLeaf, 0.2);
    FillOutlined(p, Ellipse(17.7, 28.2, 2.3, 2.3), kRed, kLine, lw);
    Fill(p, Ellipse(17.7, 28.2, 0.9, 0.9), kYellow);
  } else {
    // The jack: brown locks under a red cap with a long white feather.
    Fill(p, Ellipse(cx - 4.0, 17.0, 1.3, 3.0), QColor(0x7A, 0x48, 0x1E));
    Fill(p, Ellipse(cx + 4.0, 17.0, 1.3, 3.0), QColor(0x7A, 0x48, 0x1E));
    QPainterPath feather;
    feather.moveTo(cx + 2.5, 11.0);
    feather.cubicTo(cx + 5.5, 6.0, cx + 9.5, 5.5, cx + 12.5, 7.0);
    feather.cubicTo(cx + 9.5, 8.0, cx + 6.0, 10.0, cx + 4.0, 12.4);
    feather.closeSubpath();
    FillOutlined(p, feather, kPaper, kLine, lw);
    QPainterPath cap;
    cap.moveTo(cx - 6.6, 13.4);
    cap.cubicTo(cx - 6.4, 7.0, cx + 6.4, 7.0, cx + 6.6, 13.4);
    cap.closeSubpath();
    FillOutlined(p, cap, kRed, kLine, lw);
    FillOutlined(p, Rect(cx - 6.6, 12.0, 13.2, 1.7), kBlue, kLine, lw * 0.8);
  }
}

void DrawCourt(QPainter& p, Suit suit, int rank) {
  const QColor ink = InkOf(suit);
  const QRectF frame(10.5, 5.5, 29, 64);
  // A pale ground inside the frame, so the figure reads as a picture.
  Fill(p, Rect(frame.x(), frame.y(), frame.width(), frame.height()), QColor(0xFF, 0xF6, 0xE2));
  BothEnds(p, [&] {
    p.save();
    p.setClipRect(QRectF(frame.left(), frame.top(), frame.width(), kMidY - frame.top()));
    DrawCourtHalf(p, rank);
    p.restore();
    // The suit beside the figure's head.
    Fill(p, Pip(suit, QPointF(14.6, 10.2), 5.6, false), ink);
  });
  // The frame, and the line between the two halves.
  p.setPen(QPen(ink, 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(frame);
  p.drawLine(QPointF(frame.left(), kMidY), QPointF(frame.right(), kMidY));
}

void DrawFace(QPainter& p, Suit suit, int rank) {
  DrawBlank(p);
  if (rank == 1)
    DrawAce(p, suit);
  else if (rank <= 10)
    DrawPips(p, suit, rank);
  else
    DrawCourt(p, suit, rank);
  BothEnds(p, [&] { DrawIndex(p, suit, rank); });
}

// A joker: a jester with a three-pointed cap of bells, the word JOKER
// standing letter by letter in two corners. The second joker is printed in
// black and grey only, as a real deck's second joker often is.
void DrawJoker(QPainter& p, bool coloured) {
  DrawBlank(p);
  const QColor ink = coloured ? kRed : QColor(0x14, 0x14, 0x18);
  const QColor capA = coloured ? kRed : QColor(0x30, 0x30, 0x34);
  const QColor capB = coloured ? kBlue : QColor(0x90, 0x90, 0x94);
  const QColor bell = coloured ? kYellow : QColor(0xD0, 0xD0, 0xD0);
  const QColor skin = coloured ? kSkin : QColor(0xF0, 0xF0, 0xF0);
  const QColor suitA = coloured ? kBlue : QColor(0x30, 0x30, 0x34);
  const QColor suitB = coloured ? kRed : QColor(0xA8, 0xA8, 0xAC);
  const double lw = 0.6;
  const double cx = kMidX;

  BothEnds(p, [&] {
    // One scale for every letter, from the height of a capital E, so the
    // J keeps its hook and all five stand on a common baseline.
    QFont font = Font(FontFace::LatinBold, 40);
    const double cap = 4.8;
    const double scale = cap / TextPath("E", font).boundingRect().height();
    const QString word = "JOKER";
    for (int i = 0; i < word.size(); ++i) {
      QPainterPath letter = TextPath(word.mid(i, 1), font);
      QRectF b = letter.boundingRect();
      QTransform t;
      t.translate(5.0 - b.center().x() * scale, 3.5 + cap + i * 6.0);
      t.scale(scale, scale);
      Fill(p, t.map(letter), ink);
    }
  });

  // The jester's suit: a chequered body.
  QPainterPath body;
  body.moveTo(cx - 12, 66);
  body.lineTo(cx - 11, 46);
  body.cubicTo(cx - 9, 40, cx - 5, 38.5, cx, 38.5);
  body.cubicTo(cx + 5, 38.5, cx + 9, 40, cx + 11, 46);
  body.lineTo(cx + 12, 66);
  body.closeSubpath();
  FillOutlined(p, body, suitA, kLine, lw);
  p.save();
  p.setClipPath(body);
  Fill(p, Rect(cx, 38, 13, 14), suitB);
  Fill(p, Rect(cx - 13, 52, 13, 15), suitB);
  p.restore();
  p.setPen(QPen(kLine, lw));
  p.setBrush(Qt::NoBrush);
  p.drawPath(body);
  // Buttons down the front.
  for (int i = 0; i < 3; ++i) Fill(p, Ellipse(cx, 46 + i * 6, 1.1, 1.1), bell);
  // The ruff: a zigzag collar.
  QPainterPath ruff;
  const int teeth = 8;
  for (int i = 0; i <= teeth * 2; ++i) {
    double t = static_cast<double>(i) / (teeth * 2);
    double x = cx - 10 + 20 * t;
    double y = (i % 2 == 0) ? 38.0 : 42.0;
    if (i == 0)
      ruff.moveTo(x, y);
    else
      ruff.lineTo(x, y);
  }
  ruff.lineTo(cx + 7, 35.5);
  ruff.lineTo(cx - 7, 35.5);
  ruff.closeSubpath();
  FillOutlined(p, ruff, kPaper, kLine, lw);

  // The face with a broad grin.
  FillOutlined(p, Ellipse(cx, 30.0, 5.6, 6.2), skin, kLine, lw);
  Fill(p, Ellipse(cx - 2.1, 28.8, 0.8, 0.8), kLine);
  Fill(p, Ellipse(cx + 2.1, 28.8, 0.8, 0.8), kLine);
  QPainterPath grin;
  grin.moveTo(cx - 3.0, 31.6);
  grin.cubicTo(cx - 1.5, 34.6, cx + 1.5, 34.6, cx + 3.0, 31.6);
  grin.cubicTo(cx + 1.5, 32.8, cx - 1.5, 32.8, cx - 3.0, 31.6);
  Fill(p, grin, coloured ? kRed : QColor(0x40, 0x40, 0x40));
  if (coloured) {
    Fill(p, Ellipse(cx - 3.4, 31.0, 1.0, 0.7), QColor(0xF2, 0x9A, 0x9A));
    Fill(p, Ellipse(cx + 3.4, 31.0, 1.0, 0.7), QColor(0xF2, 0x9A, 0x9A));
  }

  // The cap: three floppy points, each ending in a bell.
  QPainterPath left;
  left.moveTo(cx - 5.8, 26.5);
  left.cubicTo(cx - 9, 22, cx - 13, 19, cx - 14.5, 13.5);
  left.cubicTo(cx - 10, 15, cx - 6, 18, cx - 2.5, 22.5);
  left.closeSubpath();
  QPainterPath right;
  right.moveTo(cx + 5.8, 26.5);
  right.cubicTo(cx + 9, 22, cx + 13, 19, cx + 14.5, 13.5);
  right.cubicTo(cx + 10, 15, cx + 6, 18, cx + 2.5, 22.5);
  right.closeSubpath();
  QPainterPath middle;
  middle.moveTo(cx - 4.2, 24.5);
  middle.cubicTo(cx - 3.5, 17, cx - 1, 12, cx + 1.5, 8.2);
  middle.cubicTo(cx + 2.8, 13, cx + 4.0, 18, cx + 4.2, 24.5);
  middle.closeSubpath();
  FillOutlined(p, left, capB, kLine, lw);
  FillOutlined(p, right, capB, kLine, lw);
  FillOutlined(p, middle, capA, kLine, lw);
  QPainterPath band;
  band.moveTo(cx - 6.2, 27.2);
  band.cubicTo(cx - 3, 23.2, cx + 3, 23.2, cx + 6.2, 27.2);
  band.cubicTo(cx + 3, 25.2, cx - 3, 25.2, cx - 6.2, 27.2);
  band.closeSubpath();
  FillOutlined(p, band, bell, kLine, lw * 0.8);
  FillOutlined(p, Ellipse(cx - 14.5, 13.5, 1.7, 1.7), bell, kLine, lw);
  FillOutlined(p, Ellipse(cx + 14.5, 13.5, 1.7, 1.7), bell, kLine, lw);
  FillOutlined(p, Ellipse(cx + 1.5, 8.2, 1.7, 1.7), bell, kLine, lw);
}

// A card back: a white margin around a field of fine diagonal lattice in the
// back's colour, framed by a thin light line, with an oval medallion holding
// a four-pointed star in the middle.
void DrawBack(QPainter& p, bool red) {
  DrawBlank(p);
  const QColor field = red ? QColor(0xB0, 0x1C, 0x2A) : QColor(0x1E, 0x3C, 0x94);
  const QColor light = red ? QColor(0xF2, 0xB8, 0xBE) : QColor(0xB4, 0xC8, 0xF4);
  const QColor deep = red ? QColor(0x78, 0x0E, 0x18) : QColor(0x10, 0x22, 0x60);
  const QRectF area(3, 3, kW - 6, kH - 6);
  QPainterPath fieldPath;
  fieldPath.addRoundedRect(area, 2.5, 2.5);
  Fill(p, fieldPath, field);

  p.save();
  p.setClipPath(fieldPath);
  // The lattice: two sets of diagonal lines, 5 px apart.
  p.setPen(QPen(light, 0.7));
  for (double d = -80; d < 130; d += 5.0) {
    p.drawLine(QPointF(d, 0), QPointF(d + 80, 80));
    p.drawLine(QPointF(d + 80, 0), QPointF(d, 80));
  }
  p.restore();
  // Frame lines: a light one inside the field's edge.
  p.setPen(QPen(light, 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(area.adjusted(2, 2, -2, -2), 1.5, 1.5);

  // The medallion.
  QPainterPath oval = Ellipse(kMidX, kMidY, 11, 15);
  FillOutlined(p, oval, field, light, 1.2);
  FillOutlined(p, Ellipse(kMidX, kMidY, 8.4, 12.2), deep, light, 0.6);
  QPainterPath star;
  const int points = 4;
  for (int i = 0; i < points * 2; ++i) {
    double a = M_PI / points * i - M_PI / 2;
    double r = (i % 2 == 0) ? 10.0 : 2.6;
    double rx = (i % 2 == 0) ? r * 0.62 : r;
    QPointF pt(kMidX + rx * std::cos(a), kMidY + r * std::sin(a));
    if (i == 0)
      star.moveTo(pt);
    else
      star.lineTo(pt);
  }
  star.closeSubpath();
  Fill(p, star, light);
  Fill(p, Ellipse(kMidX, kMidY, 1.6, 1.6), field);
}

QImage NewLayer(double scale) {
  QImage layer(static_cast<int>(kW * scale), static_cast<int>(kH * scale),
               QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  return layer;
}

template <typename Draw>
QImage Render(double scale, Draw draw) {
  QImage layer = NewLayer(scale);
  QPainter p(&layer);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(scale, scale);
  draw(p);
  p.end();
  return layer;
}

}  // namespace

QImage DrawCardLayer(int suit, int rank, double scale) {
  return Render(scale, [&](QPainter& p) {
    if (rank == 0)
      DrawBack(p, suit != 0);
    else
      DrawFace(p, static_cast<Suit>(suit), rank);
  });
}

QImage DrawCardSheet() {
  QImage sheet(1024, 512, QImage::Format_RGB32);
  sheet.fill(kKeyGreen);
  // The cards are flattened one by one, so that each card's edge blends
  // towards its own shadow and never towards a neighbour in the sheet.
  auto place = [&](const QImage& layer, int x, int y) {
    Paste(&sheet, Flatten(layer, EdgeMode::Context, 96), x, y);
  };
  for (int suit = 0; suit < 4; ++suit)
    for (int rank = 1; rank <= 13; ++rank)
      place(DrawCardLayer(suit, rank, 1.0), (rank - 1) * kCardWidth, suit * kCardHeight);
  place(Render(1.0, [](QPainter& p) { DrawJoker(p, true); }), 0, 300);
  place(Render(1.0, [](QPainter& p) { DrawJoker(p, false); }), 50, 300);
  place(DrawCardLayer(0, 0, 1.0), 0, 375);
  place(DrawCardLayer(1, 0, 1.0), 50, 375);
  return sheet;
}

}  // namespace assetgen
