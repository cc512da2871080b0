/*
 * Reads the finished bitmaps back from disk and composes sample screens from them, so what is seen
 * has been through the palette reduction and the file format. WritePreviews needs all five bitmaps
 * in place before it starts. It loads them as textures with LoadTexture, draws cells onto green
 * frames through Sprite and Number, and hands each frame to Save for enlarging. A bitmap that
 * cannot be read or a picture that cannot be written ends the run with an exception.
 */
#include "preview.h"

#include <QDir>
#include <QPainter>
#include <stdexcept>

#include "raster.h"

namespace assetgen {

namespace {

// A texture as the game's loader makes it: key green transparent, every
// other texel opaque.
QImage LoadTexture(const QString& path) {
  QImage bmp(path);
  if (bmp.isNull()) throw std::runtime_error("Qt cannot read " + path.toStdString());
  // Converting from the palette format gives each texel an alpha of its own. The key is matched
  // exactly, so a texel even one step away from it stays opaque.
  QImage tex = bmp.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < tex.height(); ++y)
    for (int x = 0; x < tex.width(); ++x)
      if ((tex.pixel(x, y) & 0xFFFFFF) == (kKeyGreen & 0xFFFFFF)) tex.setPixel(x, y, 0);
  return tex;
}

// DrawShadowedSprite as the game does it: the silhouette in black two pixels
// down and right, then the texels multiplied by the colour. widthScale
// squeezes the picture about its left edge, sampling the nearest texel.
void Sprite(QImage* frame, const QImage& tex, QRect src, int x, int y, QRgb colour,
            double widthScale = 1.0) {
  // With src 50 wide and widthScale 0.5, w is 25 and column i reads source column 2i, that is 0,
  // 2, ... 48. The min below keeps the division from ever reading past the cell.
  const int w = static_cast<int>(src.width() * widthScale);
  // The whole silhouette goes down before any colour; in a single pass, the shadow of one texel
  // would overwrite neighbours already painted.
  for (int pass = 0; pass < 2; ++pass) {
    const int ox = pass == 0 ? kShadowOffset : 0;
    for (int j = 0; j < src.height(); ++j)
      for (int i = 0; i < w; ++i) {
        int sx = src.x() + std::min(src.width() - 1, static_cast<int>(i / widthScale));
        QRgb t = tex.pixel(sx, src.y() + j);
        if (qAlpha(t) == 0) continue;
        int fx = x + i + ox, fy = y + j + ox;
        // Clipping is per pixel, so a sprite or its shadow may hang over the frame's edge.
        if (fx < 0 || fy < 0 || fx >= frame->width() || fy >= frame->height()) continue;
        if (pass == 0) {
          frame->setPixel(fx, fy, 0xFF000000);
        } else {
          // A white texel takes the tint itself, while a dark one stays dark: 0x1C under a tint
          // channel of 200 gives 28 * 200 / 255 = 21.
          frame->setPixel(fx, fy,
                          qRgb(qRed(t) * qRed(colour) / 255, qGreen(t) * qGreen(colour) / 255,
                               qBlue(t) * qBlue(colour) / 255));
        }
      }
  }
}

constexpr QRgb kOrange = 0xFFFFC80E;
constexpr QRgb kGrey = 0xFFDDDDDD;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kDim = 0xFF888888;

void Number(QImage* frame, const QImage& digits, unsigned value, int unitsX, int y) {
  // Digits are set from the units leftwards, 32 px apart: 141 with unitsX 200 puts 1 at 200, 4 at
  // 168 and 1 at 136. A value of 0 draws nothing at all.
  for (int j = 0; value > 0; ++j, value /= 10)
    Sprite(frame, digits, QRect(32 * (value % 10), 0, 32, 32), unitsX - 32 * j, y, kGrey);
}

QImage NewFrame() {
  QImage frame(640, 480, QImage::Format_RGB32);
  frame.fill(kTableGreen);
  return frame;
}

void Save(const QImage& image, const QString& path, int zoom) {
  // Nearest-texel scaling keeps every texel a sharp square that can be judged singly.
  QImage big = image.scaled(image.width() * zoom, image.height() * zoom, Qt::IgnoreAspectRatio,
                            Qt::FastTransformation);
  if (!big.save(path)) throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

void WritePreviews(const QString& resDir, const QString& outDir) {
  QDir().mkpath(outDir);
  const QImage cards = LoadTexture(resDir + "/bitmaps/400.bmp");
  const QImage digits = LoadTexture(resDir + "/bitmaps/401.bmp");
  const QImage buttons = LoadTexture(resDir + "/bitmaps/402.bmp");
  const QImage panel = LoadTexture(resDir + "/bitmaps/403.bmp");
  const QImage label = LoadTexture(resDir + "/bitmaps/404.bmp");

  // Every cell of the card sheet laid out with gaps, so the shadows show.
  {
    // Cells are 50 x 75 on a pitch of 53 x 78, which leaves three pixels between neighbours for
    // the shadow.
    QImage frame(14 * 53 + 4, 6 * 78 + 4, QImage::Format_RGB32);
    frame.fill(kTableGreen);
    for (int row = 0; row < 4; ++row)
      for (int rank = 1; rank <= 13; ++rank)
        Sprite(&frame, cards, QRect((rank - 1) * 50, row * 75, 50, 75), 2 + (rank - 1) * 53,
               2 + row * 78, kWhite);
    Sprite(&frame, cards, QRect(0, 300, 50, 75), 2, 2 + 4 * 78, kWhite);
    Sprite(&frame, cards, QRect(50, 300, 50, 75), 2 + 53, 2 + 4 * 78, kWhite);
    Sprite(&frame, cards, QRect(0, 375, 50, 75), 2, 2 + 5 * 78, kWhite);
    Sprite(&frame, cards, QRect(50, 375, 50, 75), 2 + 53, 2 + 5 * 78, kWhite);
    Save(frame, outDir + "/cards-x3.png", 3);
    // Each quarter crop shows seven columns and two rows. The right-hand crops start at column 6,
    // so the sevens appear in both halves.
    Save(frame.copy(0, 0, 7 * 53 + 4, 2 * 78 + 4), outDir + "/cards-top-left-x6.png", 6);
    Save(frame.copy(6 * 53, 0, 7 * 53 + 4, 2 * 78 + 4), outDir + "/cards-top-right-x6.png", 6);
    Save(frame.copy(0, 2 * 78, 7 * 53 + 4, 2 * 78 + 4), outDir + "/cards-bottom-left-x6.png", 6);
    Save(frame.copy(6 * 53, 2 * 78, 7 * 53 + 4, 2 * 78 + 4), outDir + "/cards-bottom-right-x6.png",
         6);
    Save(frame.copy(0, 4 * 78, 3 * 53 + 4, 2 * 78 + 4), outDir + "/cards-extra-x6.png", 6);
  }

  // The title screen with a ranking of three games and two empty rows.
  {
    QImage frame = NewFrame();
    Sprite(&frame, panel, QRect(0, 32, 512, 32), 64, 16, kOrange);
    const unsigned entries[5] = {26, 30, 141, 0, 0};
    for (int i = 0; i < 5; ++i) {
      int y = 64 + 48 * i;
      // The row template leaves gaps that the digits fill. Drawn at x 32, its "No." ends at 93,
      // the rank digit takes the cell at 96, the colon starts at 129, and the count's three cells
      // run from 136 to 231, just before the word at 235.
      Sprite(&frame, panel, QRect(0, 0, 512, 32), 32, y, kOrange);
      Sprite(&frame, digits, QRect(32 * (i + 1), 0, 32, 32), 96, y, kOrange);
      if (i < 3) {
        Number(&frame, digits, entries[i], 200, y);
      } else {
        for (int x : {136, 168, 200}) Sprite(&frame, digits, QRect(320, 0, 32, 32), x, y, kGrey);
      }
    }
    Sprite(&frame, buttons, QRect(0, 0, 128, 32), 256, 416, kWhite);
    Save(frame, outDir + "/screen-title-x2.png", 2);
  }

  // A game in progress: most cards down, some up, one mid-flip, the quit
  // button dimmed (as during the deal) and, beside it, enabled.
  {
    QImage frame = NewFrame();
    for (int n = 0; n < 52; ++n) {
      // Here x and y are the card's centre column and row, twelve cards to a row, with the last
      // four in a fifth row.
      int x = 28 + 53 * (n % 12), y = 41 + 78 * (n / 12);
      // 4 and 13 have no common factor, so the 52 values of n give 52 different cards.
      int suit = n % 4, rank = n % 13 + 1;
      bool up = n % 3 == 0 || n >= 44;
      QRect src = up ? QRect((rank - 1) * 50, suit * 75, 50, 75) : QRect(0, 375, 50, 75);
      double scale = n == 7 ? 0.5 : 1.0;
      // The left edge moves with the scale so that a squeezed card stays centred: card 7 has x
      // 399, is 25 px wide and starts at 386.
      Sprite(&frame, cards, src, static_cast<int>(x - scale * 25), y - 37, kWhite, scale);
    }
    Sprite(&frame, buttons, QRect(0, 32, 128, 32), 32, 416, kDim);
    Sprite(&frame, buttons, QRect(0, 32, 128, 32), 176, 416, kWhite);
    // A three-digit field from x 384 has its units at 384 + 64, and the label follows at 384 + 96.
    // The result screen uses the same offsets from 196.
    Number(&frame, digits, 123, 384 + 64, 384);
    Sprite(&frame, label, QRect(0, 0, 128, 32), 384 + 96, 384, kOrange);
    Sprite(&frame, cards, QRect(0, 375, 50, 75), 295, 393, kWhite);
    Save(frame, outDir + "/screen-play-x2.png", 2);
  }

  // The result screen.
  {
    QImage frame = NewFrame();
    Number(&frame, digits, 48, 196 + 64, 224);
    Sprite(&frame, label, QRect(0, 0, 128, 32), 196 + 96, 224, kOrange);
    Sprite(&frame, buttons, QRect(0, 64, 128, 32), 256, 416, kWhite);
    Save(frame, outDir + "/screen-result-x2.png", 2);
  }

  // The lettering sheets themselves, tinted both ways, enlarged.
  {
    QImage frame(560, 250, QImage::Format_RGB32);
    frame.fill(kTableGreen);
    Sprite(&frame, digits, QRect(0, 0, 512, 32), 8, 8, kGrey);
    Sprite(&frame, digits, QRect(0, 0, 512, 32), 8, 46, kOrange);
    Sprite(&frame, panel, QRect(0, 0, 512, 64), 8, 84, kOrange);
    Sprite(&frame, label, QRect(0, 0, 128, 32), 8, 154, kOrange);
    // The button sheets reach up into the panel's lower strip, which is empty there because the
    // heading fills only its left end.
    Sprite(&frame, buttons, QRect(0, 0, 128, 128), 150, 120, kWhite);
    Sprite(&frame, buttons, QRect(0, 0, 128, 128), 290, 120, kDim);
    Save(frame, outDir + "/lettering-x3.png", 3);
  }
}

}  // namespace assetgen
