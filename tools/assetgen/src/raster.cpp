/*
 * Turns antialiased layers into opaque pictures in which key green marks the transparent texels,
 * then reduces such pictures to a palette. Flatten decides for each pixel whether it is kept or
 * becomes key, Paste assembles flattened cells into a sheet, and Quantise maps the result to
 * indices, whose worst deviation QuantisationError measures. One rule runs through all of it: the
 * key colour means transparent, so NotKey shifts any kept colour that would equal it, and palette
 * entry 0 is reserved for the key.
 */
#include "raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace assetgen {

namespace {

bool Inside(const QImage& layer, int x, int y, int threshold) {
  // Points outside the layer count as uncovered, so no shadow is assumed to fall in from beyond
  // its edges.
  if (x < 0 || y < 0 || x >= layer.width() || y >= layer.height()) return false;
  return qAlpha(layer.pixel(x, y)) >= threshold;
}

QRgb NotKey(QRgb c) {
  // A kept texel must stay opaque in play, so it may never be the key itself.
  if ((c & 0xFFFFFF) == (kKeyGreen & 0xFFFFFF)) return qRgb(0, 254, 0);
  return c;
}

// One distinct colour and the number of pixels that have it.
struct Entry {
  int r, g, b;
  long count;
};

// Weighted squared distance; green counts most, as the eye sees it.
long Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  // A difference of 10 costs 400 in green, 300 in red and 200 in blue. The k-means step in
  // Quantise repeats these weights on doubles, so change both together.
  long dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// A group of colours in the median cut, which ends up as at most one palette entry.
struct Box {
  std::vector<Entry> entries;
  long Weight() const {
    long w = 0;
    for (const Entry& e : entries) w += e.count;
    return w;
  }
  // The channel with the widest range and that range.
  std::pair<int, int> Widest() const {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (const Entry& e : entries) {
      int v[3] = {e.r, e.g, e.b};
      for (int c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], v[c]);
        hi[c] = std::max(hi[c], v[c]);
      }
    }
    // Starting from green with a strict comparison lets green win a tie.
    int best = 1;
    for (int c = 0; c < 3; ++c)
      if (hi[c] - lo[c] > hi[best] - lo[best]) best = c;
    return {best, hi[best] - lo[best]};
  }
};

}  // namespace

QImage Flatten(const QImage& input, EdgeMode mode, int alphaThreshold) {
  QImage layer = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out(layer.size(), QImage::Format_RGB32);
  for (int y = 0; y < layer.height(); ++y) {
    for (int x = 0; x < layer.width(); ++x) {
      QRgb p = layer.pixel(x, y);  // pixel() hands back unpremultiplied ARGB
      int a = qAlpha(p);
      // Pixels below the threshold vanish entirely, and all others become fully opaque; nothing
      // half transparent survives.
      if (a < alphaThreshold) {
        out.setPixel(x, y, kKeyGreen);
        continue;
      }
      QRgb c;
      if (a == 255 || mode == EdgeMode::Hard) {
        // Hard mode drops the alpha and keeps the pixel's own colour, so no background shows
        // through once the picture is tinted.
        c = qRgb(qRed(p), qGreen(p), qBlue(p));
      } else {
        // The shadow falls down and to the right, so this pixel has shadow behind it when the one
        // up and to the left by the offset is kept. White at alpha 128 then mixes with black to
        // 128 grey; elsewhere it mixes with table green.
        bool shadowBehind = Inside(layer, x - kShadowOffset, y - kShadowOffset, alphaThreshold);
        QRgb back = shadowBehind ? 0xFF000000 : kTableGreen;
        double f = a / 255.0;
        auto mix = [&](int fg, int bg) {
          return static_cast<int>(std::lround(fg * f + bg * (1.0 - f)));
        };
        c = qRgb(mix(qRed(p), qRed(back)), mix(qGreen(p), qGreen(back)),
                 mix(qBlue(p), qBlue(back)));
      }
      out.setPixel(x, y, NotKey(c));
    }
  }
  return out;
}

void Paste(QImage* sheet, const QImage& cell, int x0, int y0) {
  // Key pixels are copied like any others, replacing what was there. Nothing is clipped, so the
  // cell must fit inside the sheet.
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x) sheet->setPixel(x0 + x, y0 + y, cell.pixel(x, y));
}

IndexedImage Quantise(const QImage& picture, int maxColours) {
  const QRgb key = kKeyGreen & 0xFFFFFF;
  // Alpha is masked off, so only the RGB value tells colours apart. The map's sorted order also
  // makes the palette the same on every run.
  std::map<QRgb, long> histogram;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      QRgb c = picture.pixel(x, y) & 0xFFFFFF;
      if (c != key) ++histogram[c];
    }

  std::vector<Entry> colours;
  for (const auto& [c, n] : histogram) colours.push_back({qRed(c), qGreen(c), qBlue(c), n});
  const int room = maxColours - 1;  // entry 0 is the key

  std::vector<QRgb> palette;
  // When the colours fit, each gets its own entry and the reduction loses nothing.
  if (static_cast<int>(colours.size()) <= room) {
    for (const Entry& e : colours) palette.push_back(qRgb(e.r, e.g, e.b));
  } else {
    // Median cut: split the heaviest box with some spread at the weighted
    // median of its widest channel until there are enough boxes.
    std::vector<Box> boxes(1);
    boxes[0].entries = colours;
    while (static_cast<int>(boxes.size()) < room) {
      int pick = -1;
      double best = -1;
      for (size_t i = 0; i < boxes.size(); ++i) {
        int range = boxes[i].Widest().second;
        // A box with a single colour cannot be divided.
        if (range == 0 || boxes[i].entries.size() < 2) continue;
        // Weighing the range by pixel count spends entries where many pixels would otherwise be
        // visibly off.
        double score = static_cast<double>(boxes[i].Weight()) * range;
        if (score > best) {
          best = score;
          pick = static_cast<int>(i);
        }
      }
      if (pick < 0) break;
      Box& box = boxes[pick];
      int channel = box.Widest().first;
      auto value = [channel](const Entry& e) {
        return channel == 0 ? e.r : channel == 1 ? e.g : e.b;
      };
      // Ties are broken on the full colour, so the order, and with it the cut, does not depend on
      // the sort's implementation.
      std::sort(box.entries.begin(), box.entries.end(), [&](const Entry& a, const Entry& b) {
        if (value(a) != value(b)) return value(a) < value(b);
        return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
      });
      long half = box.Weight() / 2, run = 0;
      // The cut leaves at least one colour on each side. Counts 5, 1, 1, 1 have half 4 and cut
      // after the first; 1, 1, 1, 5 never reach half within the loop and cut after the third.
      size_t cut = 1;
      for (size_t i = 0; i + 1 < box.entries.size(); ++i) {
        run += box.entries[i].count;
        cut = i + 1;
        if (run >= half) break;
      }
      Box upper;
      upper.entries.assign(box.entries.begin() + cut, box.entries.end());
      box.entries.resize(cut);
      // This may move the vector's storage and leave the reference box dangling, so it has to be
      // the last step of the round.
      boxes.push_back(std::move(upper));
    }
    std::vector<std::array<double, 3>> centres;
    for (const Box& box : boxes) {
      double r = 0, g = 0, b = 0, w = 0;
      for (const Entry& e : box.entries) {
        r += e.r * e.count;
        g += e.g * e.count;
        b += e.b * e.count;
        w += e.count;
      }
      centres.push_back({r / w, g / w, b / w});
    }
    // A few rounds of k-means over the distinct colours.
    for (int round = 0; round < 8; ++round) {
      // Each colour goes to its nearest centre, then each centre moves to the pixel-weighted mean
      // of its colours. A centre that attracted none stays put, which avoids dividing by zero.
      std::vector<std::array<double, 4>> sums(centres.size(), {0, 0, 0, 0});
      for (const Entry& e : colours) {
        size_t bestIndex = 0;
        double bestDistance = 1e30;
        for (size_t i = 0; i < centres.size(); ++i) {
          double dr = e.r - centres[i][0], dg = e.g - centres[i][1], db = e.b - centres[i][2];
          double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
          if (d < bestDistance) {
            bestDistance = d;
            bestIndex = i;
          }
        }
        sums[bestIndex][0] += e.r * e.count;
        sums[bestIndex][1] += e.g * e.count;
        sums[bestIndex][2] += e.b * e.count;
        sums[bestIndex][3] += e.count;
      }
      for (size_t i = 0; i < centres.size(); ++i)
        if (sums[i][3] > 0)
          centres[i] = {sums[i][0] / sums[i][3], sums[i][1] / sums[i][3], sums[i][2] / sums[i][3]};
    }
    for (const auto& c : centres) {
      // An average can round to the key even though no source colour equals it, hence the check
      // here.
      palette.push_back(
          NotKey(qRgb(static_cast<int>(std::lround(c[0])), static_cast<int>(std::lround(c[1])),
                      static_cast<int>(std::lround(c[2])))));
    }
    // Centres may round to the same colour; sorting brings equals together, as unique drops only
    // adjacent ones. The palette can therefore end up shorter than room.
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  }

  IndexedImage out;
  out.width = picture.width();
  out.height = picture.height();
  // Unused entries stay black up to the full size; the search below stops at used and never picks
  // them.
  out.palette.assign(maxColours, qRgb(0, 0, 0));
  out.palette[0] = kKeyGreen;
  for (size_t i = 0; i < palette.size(); ++i) out.palette[i + 1] = palette[i] | 0xFF000000;
  const int used = static_cast<int>(palette.size()) + 1;

  // Remembers the index found for each colour, so the palette is searched once per distinct
  // colour, not per pixel.
  std::map<QRgb, uint8_t> lookup;
  out.indices.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      QRgb c = picture.pixel(x, y) & 0xFFFFFF;
      uint8_t index = 0;
      if (c != key) {
        auto it = lookup.find(c);
        if (it != lookup.end()) {
          index = it->second;
        } else {
          long best = -1;
          // Starting at 1 keeps a visible pixel from being mapped to the key. Indices are stored
          // in one byte, so maxColours must not exceed 256.
          for (int i = 1; i < used; ++i) {
            QRgb p = out.palette[i];
            long d = Distance(qRed(c), qGreen(c), qBlue(c), qRed(p), qGreen(p), qBlue(p));
            if (best < 0 || d < best) {
              best = d;
              index = static_cast<uint8_t>(i);
            }
          }
          lookup[c] = index;
        }
      }
      out.indices[static_cast<size_t>(y) * out.width + x] = index;
    }
  return out;
}

int QuantisationError(const QImage& picture, const IndexedImage& indexed) {
  // The result is the largest difference in a single channel, unweighted: (200, 100, 50) stored as
  // (196, 101, 50) counts as 4. It is 0 when every colour got its own entry.
  int worst = 0;
  for (int y = 0; y < indexed.height; ++y)
    for (int x = 0; x < indexed.width; ++x) {
      QRgb a = picture.pixel(x, y);
      QRgb b = indexed.palette[indexed.indices[static_cast<size_t>(y) * indexed.width + x]];
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b))});
    }
  return worst;
}

}  // namespace assetgen
