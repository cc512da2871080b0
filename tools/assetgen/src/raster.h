// The steps from a painted layer to a keyed, palettised picture: flattening
// against the key colour and quantising to a palette of our own.
#pragma once
#include <QImage>
#include <cstdint>
#include <vector>

namespace assetgen {

// The one transparent colour of every bitmap: a texel is see-through in play
// only when it is exactly this green.
constexpr QRgb kKeyGreen = 0xFF00FF00;
// What the game clears each frame to, so what lies behind most sprite edges.
constexpr QRgb kTableGreen = 0xFF22B14C;
// Every sprite gets a black copy of its silhouette this far down and right.
constexpr int kShadowOffset = 2;

enum class EdgeMode {
  // A partly covered texel that is kept takes the layer's own colour, so the
  // outer edge is hard. Used for pictures the game tints, where no fixed
  // background colour would survive the tint.
  Hard,
  // A partly covered texel is blended towards what lies behind it in play:
  // the sprite's own black shadow where the shadow reaches, the table green
  // everywhere else. Used for pictures drawn untinted (cards, buttons).
  Context,
};

// Turns a premultiplied ARGB layer into an opaque picture. Texels whose alpha
// is below alphaThreshold become key green; all others are opaque and never
// key green (a kept texel that would come out pure green is nudged).
QImage Flatten(const QImage& layer, EdgeMode mode, int alphaThreshold);

// Copies an opaque picture into a sheet at (x, y).
void Paste(QImage* sheet, const QImage& cell, int x, int y);

// An opaque picture made of palette indices. Entry 0 is key green and is used
// for exactly the key texels; no other entry is pure green.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<QRgb> palette;     // maxColours entries, unused ones black
  std::vector<uint8_t> indices;  // width * height, top row first
};

// Quantises an opaque picture to at most maxColours palette entries (entry 0
// the key), with a median cut refined by a few rounds of k-means, no dither.
IndexedImage Quantise(const QImage& picture, int maxColours);

// The largest distance, over all non-key texels, between the picture and its
// quantised copy (per channel), for the generator's own report.
int QuantisationError(const QImage& picture, const IndexedImage& indexed);

}  // namespace assetgen
