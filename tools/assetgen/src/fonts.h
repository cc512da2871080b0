// The font files the generator draws its lettering with, loaded by path from
// Debian packages so that no other font can stand in unnoticed.
#pragma once
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace assetgen {

enum class FontFace {
  JapaneseBold,  // Noto Sans CJK JP Bold (fonts-noto-cjk): the Japanese words, the digits
  LatinBold,     // DejaVu Sans Bold (fonts-dejavu-core): "No." and the joker's letters
  IndexBold,     // DejaVu Serif Condensed Bold (fonts-dejavu-extra): the card indices
};

// Loads the three files on first use; throws when a file is missing or Qt
// hands back a different family than the one asked for.
QFont Font(FontFace face, double pixelSize);

// The outline of a text, its pen origin at (0, 0).
QPainterPath TextPath(const QString& text, const QFont& font);

// Moves and scales a path so that its bounding box fills box exactly.
QPainterPath FitPath(const QPainterPath& path, const QRectF& box);
// Scales a path uniformly to the given height, centred on the box's centre
// horizontally and filling it vertically.
QPainterPath FitHeight(const QPainterPath& path, const QRectF& box);

}  // namespace assetgen
