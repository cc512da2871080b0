/*
 * Turns text into outlines that callers can scale and place as plain shapes. Font loads a face
 * from a fixed file and refuses any substitute, TextPath traces the text with it, and FitPath or
 * FitHeight moves the outline into a box.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTransform>
#include <map>
#include <stdexcept>

namespace assetgen {

namespace {

struct FaceFile {
  const char* path;
  const char* family;
  int weight;
};

FaceFile FileOf(FontFace face) {
  switch (face) {
    case FontFace::JapaneseBold:
      return {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK JP",
              QFont::Bold};
    case FontFace::LatinBold:
      return {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans", QFont::Bold};
    case FontFace::IndexBold:
      return {"/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf",
              "DejaVu Serif Condensed", QFont::Bold};
  }
  throw std::logic_error("unknown font face");
}

}  // namespace

QFont Font(FontFace face, double pixelSize) {
  // Remembers per face that its file was registered; a failed load throws before the mark is set,
  // so a later call tries again.
  static std::map<FontFace, bool> loaded;
  FaceFile file = FileOf(face);
  if (!loaded[face]) {
    if (QFontDatabase::addApplicationFont(file.path) < 0)
      throw std::runtime_error(std::string("cannot load font ") + file.path +
                               " (see tools/assetgen/README.md)");
    loaded[face] = true;
  }
  QFont font(file.family);
  font.setWeight(static_cast<QFont::Weight>(file.weight));
  // Fractions are dropped and the size is kept at 1 or more: 12.9 gives 12, 0.4 gives 1.
  font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
  // Without merging, a character the face lacks is not borrowed from another font.
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  // Qt quietly substitutes another family when the requested one is not found, so the resolved
  // name is compared.
  QFontInfo info(font);
  if (info.family() != file.family)
    throw std::runtime_error("font " + std::string(file.family) + " resolved to " +
                             info.family().toStdString());
  return font;
}

QPainterPath TextPath(const QString& text, const QFont& font) {
  QPainterPath path;
  // The baseline lies at y 0, so capitals have negative y.
  path.addText(0, 0, font, text);
  return path;
}

QPainterPath FitPath(const QPainterPath& path, const QRectF& box) {
  QRectF from = path.boundingRect();
  QTransform t;
  t.translate(box.left(), box.top());
  t.scale(box.width() / from.width(), box.height() / from.height());
  // The last call acts on the points first: move to the origin, scale, then move to the box.
  t.translate(-from.left(), -from.top());
  return t.map(path);
}

QPainterPath FitHeight(const QPainterPath& path, const QRectF& box) {
  QRectF from = path.boundingRect();
  double s = box.height() / from.height();
  QTransform t;
  // The width follows the height's scale and may exceed the box; it is only centred.
  t.translate(box.center().x() - from.width() * s / 2, box.top());
  t.scale(s, s);
  t.translate(-from.left(), -from.top());
  return t.map(path);
}

}  // namespace assetgen
