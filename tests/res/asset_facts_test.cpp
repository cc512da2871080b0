// Checks the pictures and sounds that ship inside the executable against the
// facts the game relies on: sizes, depths, key green, the cells the game
// draws, wave formats and chunk layouts. The bytes are read back through
// res::FindEmbedded, so what is checked is what ships. A regenerated asset
// (tools/assetgen) cannot silently break the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "res/embedded.h"

namespace {

// ---------------------------------------------------------------------------
// A small reader for the uncompressed, palettised Windows bitmaps we ship.

uint32_t Read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const unsigned char* p) { return Read16(p) | (Read16(p + 2) << 16); }

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr Rgb kKey{0, 255, 0};

struct Bitmap {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  bool bottomUp = false;
  std::vector<Rgb> palette;
  std::vector<uint8_t> indices;  // top row first

  Rgb At(int x, int y) const { return palette[indices[static_cast<size_t>(y) * width + x]]; }
  bool IsKey(int x, int y) const { return At(x, y) == kKey; }
};

// Parses a BITMAPFILEHEADER + BITMAPINFOHEADER bitmap of 4 or 8 bits per
// pixel without compression; returns an empty string or what is wrong.
std::string ParseBitmap(const res::ByteView& bytes, Bitmap* out) {
  const unsigned char* d = bytes.data;
  const size_t n = bytes.size;
  if (n < 54) return "shorter than the two headers";
  if (d[0] != 'B' || d[1] != 'M') return "no BM signature";
  if (Read32(d + 2) != n)
    return "bfSize " + std::to_string(Read32(d + 2)) + " is not the file size " + std::to_string(n);
  const uint32_t offBits = Read32(d + 10);
  if (Read32(d + 14) != 40) return "info header is not a 40-byte BITMAPINFOHEADER";
  const int32_t width = static_cast<int32_t>(Read32(d + 18));
  const int32_t height = static_cast<int32_t>(Read32(d + 22));
  if (Read16(d + 26) != 1) return "planes is not 1";
  const int bpp = static_cast<int>(Read16(d + 28));
  if (Read32(d + 30) != 0) return "compressed (biCompression is not BI_RGB)";
  if (bpp != 4 && bpp != 8) return "not 4 or 8 bits per pixel: " + std::to_string(bpp);
  if (width <= 0 || height == 0) return "bad dimensions";
  uint32_t colours = Read32(d + 46);
  if (colours == 0) colours = 1u << bpp;
  if (colours > (1u << bpp)) return "more palette entries than the depth allows";
  const size_t paletteAt = 14 + 40;
  if (paletteAt + 4 * colours > offBits) return "palette overlaps the pixels";
  const int rows = height < 0 ? -height : height;
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  if (offBits + stride * rows > n) return "pixel rows run past the end of the file";

  out->width = width;
  out->height = rows;
  out->bitsPerPixel = bpp;
  out->bottomUp = height > 0;
  out->palette.clear();
  for (uint32_t i = 0; i < colours; ++i) {
    const unsigned char* e = d + paletteAt + 4 * i;
    out->palette.push_back({e[2], e[1], e[0]});
  }
  out->indices.assign(static_cast<size_t>(width) * rows, 0);
  for (int y = 0; y < rows; ++y) {
    const int stored = out->bottomUp ? rows - 1 - y : y;
    const unsigned char* row = d + offBits + stride * stored;
    for (int x = 0; x < width; ++x) {
      uint8_t index = bpp == 8 ? row[x] : ((x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
      if (index >= colours) return "a texel indexes beyond the palette";
      out->indices[static_cast<size_t>(y) * width + x] = index;
    }
  }
  return "";
}

Bitmap LoadBitmap(int id) {
  res::ByteView bytes;
  Bitmap bitmap;
  EXPECT_TRUE(res::FindEmbedded(res::ResourceType::Bitmap, id, &bytes))
      << "bitmap " << id << " is not embedded";
  if (bytes.data == nullptr) return bitmap;
  std::string problem = ParseBitmap(bytes, &bitmap);
  EXPECT_EQ(problem, "") << "bitmap " << id;
  return bitmap;
}

struct Rect {
  int x, y, w, h;
};

int CountKey(const Bitmap& b, Rect r) {
  int count = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) count += b.IsKey(x, y) ? 1 : 0;
  return count;
}

int CountInk(const Bitmap& b, Rect r) { return r.w * r.h - CountKey(b, r); }

// Texels light enough to survive a tint: every channel at least 224.
int CountLight(const Bitmap& b, Rect r) {
  int count = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      Rgb c = b.At(x, y);
      if (!(c == kKey) && std::min({c.r, c.g, c.b}) >= 224) ++count;
    }
  return count;
}

// The leftmost and rightmost columns of r holding a non-key texel; -1 if none.
std::pair<int, int> InkColumns(const Bitmap& b, Rect r) {
  int first = -1, last = -1;
  for (int x = r.x; x < r.x + r.w; ++x)
    for (int y = r.y; y < r.y + r.h; ++y)
      if (!b.IsKey(x, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// ---------------------------------------------------------------------------
// Sizes and depths of the five bitmaps.

struct BitmapCase {
  int id;
  int width, height, bitsPerPixel;
};

class BitmapFacts : public testing::TestWithParam<BitmapCase> {};

TEST_P(BitmapFacts, SizeDepthAndKeyPaletteEntry) {
  const BitmapCase& c = GetParam();
  Bitmap b = LoadBitmap(c.id);
  ASSERT_FALSE(b.indices.empty());
  EXPECT_EQ(b.width, c.width);
  EXPECT_EQ(b.height, c.height);
  EXPECT_EQ(b.bitsPerPixel, c.bitsPerPixel);
  EXPECT_TRUE(b.bottomUp) << "rows are written bottom-up";
  EXPECT_EQ(b.palette.size(), 1u << c.bitsPerPixel);
  // Pure green is in the palette and in use: every sheet has empty space.
  EXPECT_NE(std::find(b.palette.begin(), b.palette.end(), kKey), b.palette.end());
  EXPECT_GT(CountKey(b, {0, 0, b.width, b.height}), 0);
}

INSTANTIATE_TEST_SUITE_P(AssetFacts, BitmapFacts,
                         testing::Values(BitmapCase{400, 1024, 512, 8}, BitmapCase{401, 512, 32, 8},
                                         BitmapCase{402, 128, 128, 4}, BitmapCase{403, 512, 64, 8},
                                         BitmapCase{404, 128, 32, 8}),
                         [](const testing::TestParamInfo<BitmapCase>& info) {
                           return "Bitmap" + std::to_string(info.param.id);
                         });

// ---------------------------------------------------------------------------
// The card sheet, bitmap 400.

constexpr int kCardW = 50, kCardH = 75;

std::vector<Rect> CardCells() {
  std::vector<Rect> cells;
  for (int suit = 0; suit < 4; ++suit)
    for (int rank = 1; rank <= 13; ++rank)
      cells.push_back({(rank - 1) * kCardW, suit * kCardH, kCardW, kCardH});
  cells.push_back({0, 300, kCardW, kCardH});   // joker
  cells.push_back({50, 300, kCardW, kCardH});  // joker
  cells.push_back({0, 375, kCardW, kCardH});   // the back the game draws
  cells.push_back({50, 375, kCardW, kCardH});  // a second back
  return cells;
}

TEST(AssetFacts, CardSheetIsKeyGreenOutsideTheCards) {
  Bitmap b = LoadBitmap(400);
  ASSERT_EQ(b.width, 1024);
  ASSERT_EQ(b.height, 512);
  std::vector<bool> inCard(static_cast<size_t>(b.width) * b.height, false);
  for (const Rect& r : CardCells())
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) inCard[static_cast<size_t>(y) * b.width + x] = true;
  int stray = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (!inCard[static_cast<size_t>(y) * b.width + x] && !b.IsKey(x, y)) ++stray;
  EXPECT_EQ(stray, 0) << "texels outside the 56 card cells that are not key green";
}

TEST(AssetFacts, EveryCardHasKeyCornersAndASolidBody) {
  Bitmap b = LoadBitmap(400);
  ASSERT_EQ(b.width, 1024);
  for (const Rect& r : CardCells()) {
    SCOPED_TRACE("card cell at (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ")");
    // The rounded corners: the corner texel and its two neighbours on the
    // edges are key green at each of the four corners.
    const int right = r.x + r.w - 1, bottom = r.y + r.h - 1;
    for (auto [cx, cy, dx, dy] :
         {std::array<int, 4>{r.x, r.y, 1, 1}, std::array<int, 4>{right, r.y, -1, 1},
          std::array<int, 4>{r.x, bottom, 1, -1}, std::array<int, 4>{right, bottom, -1, -1}}) {
      EXPECT_TRUE(b.IsKey(cx, cy));
      EXPECT_TRUE(b.IsKey(cx + dx, cy));
      EXPECT_TRUE(b.IsKey(cx, cy + dy));
    }
    // The body, everything but 4 x 4 squares at the corners, holds no key
    // green: the card is opaque wherever it is drawn.
    int holes = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        bool cornerX = x < r.x + 4 || x > right - 4;
        bool cornerY = y < r.y + 4 || y > bottom - 4;
        if (!(cornerX && cornerY) && b.IsKey(x, y)) ++holes;
      }
    EXPECT_EQ(holes, 0);
  }
}

bool IsRedInk(Rgb c) { return c.r >= 150 && c.g <= 90 && c.b <= 90; }
bool IsDarkInk(Rgb c) { return c.r <= 80 && c.g <= 80 && c.b <= 80; }

TEST(AssetFacts, FacesCarryTheirSuitColourInTheCornerIndex) {
  Bitmap b = LoadBitmap(400);
  ASSERT_EQ(b.width, 1024);
  for (int suit = 0; suit < 4; ++suit)
    for (int rank = 1; rank <= 13; ++rank) {
      SCOPED_TRACE("suit " + std::to_string(suit) + " rank " + std::to_string(rank));
      // The top-left index: rank and small suit sign, x 1-10, y 2-21.
      int red = 0, dark = 0;
      for (int y = 2; y < 22; ++y)
        for (int x = 1; x < 11; ++x) {
          Rgb c = b.At((rank - 1) * kCardW + x, suit * kCardH + y);
          red += IsRedInk(c) ? 1 : 0;
          dark += IsDarkInk(c) ? 1 : 0;
        }
      const bool redSuit = suit == 0 || suit == 2;  // hearts, diamonds
      if (redSuit) {
        EXPECT_GE(red, 20);
        EXPECT_EQ(dark, 0);
      } else {
        EXPECT_GE(dark, 20);
        EXPECT_EQ(red, 0);
      }
    }
}

TEST(AssetFacts, AllCardPicturesDiffer) {
  Bitmap b = LoadBitmap(400);
  ASSERT_EQ(b.width, 1024);
  std::set<std::vector<uint8_t>> seen;
  for (const Rect& r : CardCells()) {
    std::vector<uint8_t> cell;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x)
        cell.push_back(b.indices[static_cast<size_t>(y) * b.width + x]);
    EXPECT_TRUE(seen.insert(cell).second)
        << "card cell at (" << r.x << ", " << r.y << ") repeats another";
  }
}

// ---------------------------------------------------------------------------
// The digit strip, bitmap 401, drawn tinted grey or orange.

TEST(AssetFacts, DigitStripHoldsTenDigitsAndADash) {
  Bitmap b = LoadBitmap(401);
  ASSERT_EQ(b.width, 512);
  ASSERT_EQ(b.height, 32);
  for (int cell = 0; cell <= 10; ++cell) {
    SCOPED_TRACE(cell == 10 ? std::string("dash") : "digit " + std::to_string(cell));
    Rect r{32 * cell, 0, 32, 32};
    EXPECT_GT(CountInk(b, r), 20);
    EXPECT_GT(CountLight(b, r), 10) << "drawn tinted, so the glyph must be white or near-white";
    // A glyph stays inside its own cell, or its neighbour would show it.
    for (int y = 0; y < 32; ++y) {
      EXPECT_TRUE(b.IsKey(r.x, y));
      EXPECT_TRUE(b.IsKey(r.x + 31, y));
    }
  }
  EXPECT_EQ(CountInk(b, {352, 0, 512 - 352, 32}), 0) << "the strip is empty after the dash";
}

// ---------------------------------------------------------------------------
// The button faces, bitmap 402.

TEST(AssetFacts, ButtonSheetHoldsThreeSolidButtonsAndAnEmptyRow) {
  Bitmap b = LoadBitmap(402);
  ASSERT_EQ(b.width, 128);
  ASSERT_EQ(b.height, 128);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE("button at y " + std::to_string(32 * row));
    Rect r{0, 32 * row, 128, 32};
    EXPECT_GE(CountInk(b, r), 128 * 32 * 95 / 100) << "a solid face fills its cell";
    EXPECT_GT(CountLight(b, r), 60) << "the word stands out light on the face";
  }
  EXPECT_EQ(CountInk(b, {0, 96, 128, 32}), 0) << "the bottom row is empty";
  // The three words differ from one another.
  auto middle = [&](int row) {
    std::vector<uint8_t> cell;
    for (int y = 32 * row + 4; y < 32 * row + 28; ++y)
      for (int x = 16; x < 112; ++x) cell.push_back(b.indices[static_cast<size_t>(y) * 128 + x]);
    return cell;
  };
  EXPECT_NE(middle(0), middle(1));
  EXPECT_NE(middle(1), middle(2));
  EXPECT_NE(middle(0), middle(2));
}

// ---------------------------------------------------------------------------
// The ranking panel, bitmap 403, and the turn label, bitmap 404.

TEST(AssetFacts, RankingTemplateKeepsItsThreePartsInTheirColumns) {
  Bitmap b = LoadBitmap(403);
  ASSERT_EQ(b.width, 512);
  ASSERT_EQ(b.height, 64);
  struct Part {
    const char* what;
    int x0, x1;  // inclusive
  };
  const Part parts[] = {{"No.", 2, 61}, {"colon", 97, 103}, {"ターン", 203, 308}};
  for (const Part& part : parts) {
    SCOPED_TRACE(part.what);
    Rect r{part.x0, 0, part.x1 - part.x0 + 1, 32};
    EXPECT_GT(CountInk(b, r), 10);
    EXPECT_GT(CountLight(b, r), 4) << "drawn tinted orange, so light-coloured";
  }
  // The rank digit (template x 64-95) and the turn count (x 104-199) are
  // drawn over the template, so it is empty there and everywhere else.
  int stray = 0;
  for (int x = 0; x < 512; ++x) {
    bool inPart = false;
    for (const Part& part : parts) inPart = inPart || (x >= part.x0 && x <= part.x1);
    if (!inPart) stray += CountInk(b, {x, 0, 1, 32});
  }
  EXPECT_EQ(stray, 0) << "template texels outside No., the colon and ターン";
  // Each part reaches the ends of its columns.
  EXPECT_EQ(InkColumns(b, {0, 0, 96, 32}), std::make_pair(2, 61));
  EXPECT_EQ(InkColumns(b, {96, 0, 10, 32}), std::make_pair(97, 103));
  EXPECT_EQ(InkColumns(b, {200, 0, 312, 32}), std::make_pair(203, 308));
}

TEST(AssetFacts, RankingHeadingStandsAtTheLeftOfTheLowerStrip) {
  Bitmap b = LoadBitmap(403);
  ASSERT_EQ(b.height, 64);
  EXPECT_GT(CountInk(b, {0, 32, 128, 32}), 40);
  EXPECT_GT(CountLight(b, {0, 32, 128, 32}), 20);
  EXPECT_EQ(CountInk(b, {128, 32, 512 - 128, 32}), 0) << "the heading is one word at the left end";
}

TEST(AssetFacts, TurnLabelHoldsTheWordInLightColours) {
  Bitmap b = LoadBitmap(404);
  ASSERT_EQ(b.width, 128);
  ASSERT_EQ(b.height, 32);
  EXPECT_GT(CountInk(b, {0, 0, 128, 32}), 100);
  EXPECT_GT(CountLight(b, {0, 0, 128, 32}), 50);
  // The label follows the number's last digit cell directly, so it keeps
  // clear of its cell's left edge and does not run into that digit.
  for (int y = 0; y < 32; ++y) EXPECT_TRUE(b.IsKey(0, y));
}

// ---------------------------------------------------------------------------
// The window icon, icon 500: a PNG.

TEST(AssetFacts, WindowIconIsAPng) {
  res::ByteView bytes;
  ASSERT_TRUE(res::FindEmbedded(res::ResourceType::Icon, 500, &bytes));
  ASSERT_GT(bytes.size, 33u);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, bytes.data));
  // The IHDR: width and height (big-endian) and RGBA colour type 6.
  auto be32 = [&](size_t at) {
    return (uint32_t{bytes.data[at]} << 24) | (bytes.data[at + 1] << 16) |
           (bytes.data[at + 2] << 8) | bytes.data[at + 3];
  };
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data + 12), 4), "IHDR");
  // 128 pixels: twice the largest a task bar shows, and cheap to decode.
  EXPECT_EQ(be32(16), 128u);
  EXPECT_EQ(be32(20), 128u);
  EXPECT_EQ(bytes.data[25], 6) << "RGBA, so the icon has a transparent surround";
}

// ---------------------------------------------------------------------------
// The four waves.

struct Chunk {
  std::string id;
  size_t bodyAt;
  uint32_t size;
};

struct WaveCase {
  int id;
  int channels, samplesPerSecond, bitsPerSample;
  uint32_t sampleBytes;
  uint32_t fmtBytes;
  std::vector<std::string> chunkOrder;
  bool loops;  // the music: checked for a clean seam instead of silent ends
};

void PrintTo(const WaveCase& c, std::ostream* os) { *os << "wave " << c.id; }

class WaveFacts : public testing::TestWithParam<WaveCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(res::FindEmbedded(res::ResourceType::Wave, GetParam().id, &bytes_));
    ASSERT_GE(bytes_.size, 12u);
    const unsigned char* d = bytes_.data;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(d), 4), "RIFF");
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(d + 8), 4), "WAVE");
    riffSize_ = Read32(d + 4);
    // Walk every chunk, pad bytes included, to the end of the RIFF payload.
    size_t at = 12;
    const size_t end = std::min<size_t>(8 + riffSize_, bytes_.size);
    while (at + 8 <= end) {
      Chunk c{std::string(reinterpret_cast<const char*>(d + at), 4), at + 8, Read32(d + at + 4)};
      ASSERT_LE(c.bodyAt + c.size, end) << "chunk " << c.id << " runs past the RIFF payload";
      chunks_.push_back(c);
      at = c.bodyAt + c.size + (c.size % 2);
    }
    walkEnd_ = at;
  }

  const Chunk* Find(const std::string& id) const {
    for (const Chunk& c : chunks_)
      if (c.id == id) return &c;
    return nullptr;
  }

  res::ByteView bytes_;
  uint32_t riffSize_ = 0;
  std::vector<Chunk> chunks_;
  size_t walkEnd_ = 0;
};

TEST_P(WaveFacts, RiffSizeMatchesTheFileAndChunksTileIt) {
  EXPECT_EQ(riffSize_ + 8u, bytes_.size);
  EXPECT_EQ(walkEnd_, bytes_.size) << "chunks, with their pad bytes, end exactly at the file's end";
}

TEST_P(WaveFacts, ChunksComeInTheirOrder) {
  std::vector<std::string> ids;
  for (const Chunk& c : chunks_) ids.push_back(c.id);
  EXPECT_EQ(ids, GetParam().chunkOrder);
}

TEST_P(WaveFacts, FormatIsPcmAsTheTableSays) {
  const WaveCase& w = GetParam();
  const Chunk* fmt = Find("fmt ");
  ASSERT_NE(fmt, nullptr);
  EXPECT_EQ(fmt->size, w.fmtBytes);
  ASSERT_GE(fmt->size, 16u);
  const unsigned char* f = bytes_.data + fmt->bodyAt;
  const uint32_t blockAlign = w.channels * w.bitsPerSample / 8;
  EXPECT_EQ(Read16(f + 0), 1u) << "format tag PCM";
  EXPECT_EQ(Read16(f + 2), static_cast<uint32_t>(w.channels));
  EXPECT_EQ(Read32(f + 4), static_cast<uint32_t>(w.samplesPerSecond));
  EXPECT_EQ(Read32(f + 8), w.samplesPerSecond * blockAlign) << "average bytes per second";
  EXPECT_EQ(Read16(f + 12), blockAlign);
  EXPECT_EQ(Read16(f + 14), static_cast<uint32_t>(w.bitsPerSample));
  if (fmt->size == 18) {
    EXPECT_EQ(Read16(f + 16), 0u) << "cbSize";
  }
}

TEST_P(WaveFacts, DataHasTheTablesSampleByteCount) {
  const WaveCase& w = GetParam();
  const Chunk* data = Find("data");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->size, w.sampleBytes);
  if (data->size % 2 == 1) {
    // The pad byte after an odd body is there (the walk counted it) and the
    // RIFF payload includes it.
    EXPECT_EQ(data->bodyAt + data->size + 1, bytes_.size);
  }
  const Chunk* fact = Find("fact");
  if (fact != nullptr) {
    ASSERT_EQ(fact->size, 4u);
    EXPECT_EQ(Read32(bytes_.data + fact->bodyAt),
              w.sampleBytes / (w.channels * w.bitsPerSample / 8))
        << "the fact chunk counts sample frames";
  }
}

// Sample i of channel ch as a value in -1..1.
double Sample(const res::ByteView& bytes, const Chunk& data, const WaveCase& w, size_t i, int ch) {
  const unsigned char* p = bytes.data + data.bodyAt + (i * w.channels + ch) * (w.bitsPerSample / 8);
  if (w.bitsPerSample == 8) return (p[0] - 128) / 128.0;
  return static_cast<int16_t>(Read16(p)) / 32768.0;
}

TEST_P(WaveFacts, LevelsAreModerateAndTheEdgesClean) {
  const WaveCase& w = GetParam();
  const Chunk* data = Find("data");
  ASSERT_NE(data, nullptr);
  ASSERT_LE(data->bodyAt + data->size, bytes_.size);
  const size_t frames = data->size / (w.channels * w.bitsPerSample / 8);
  ASSERT_GT(frames, 2u);
  for (int ch = 0; ch < w.channels; ++ch) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    double peak = 0, largestStep = 0;
    for (size_t i = 0; i < frames; ++i) {
      double v = Sample(bytes_, *data, w, i, ch);
      peak = std::max(peak, std::abs(v));
      if (i > 0)
        largestStep = std::max(largestStep, std::abs(v - Sample(bytes_, *data, w, i - 1, ch)));
    }
    EXPECT_LE(peak, 0.9) << "no sample near full scale, so nothing clips";
    EXPECT_GE(peak, 0.1) << "and the sound is not silent";
    const double first = Sample(bytes_, *data, w, 0, ch),
                 last = Sample(bytes_, *data, w, frames - 1, ch);
    if (w.loops) {
      // The loop's seam, last sample to first, is a step like any other.
      EXPECT_LE(std::abs(first - last), largestStep);
      EXPECT_LE(std::abs(first - last), 0.1);
    } else {
      // Effects start and end on silence, so they do not click.
      EXPECT_LE(std::abs(first), 0.01);
      EXPECT_LE(std::abs(last), 0.01);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AssetFacts, WaveFacts,
    testing::Values(WaveCase{300, 1, 44100, 16, 26230, 16, {"fmt ", "data"}, false},
                    WaveCase{301, 1, 44100, 16, 46510, 16, {"fmt ", "data"}, false},
                    WaveCase{303, 1, 22050, 8, 10341, 16, {"fmt ", "fact", "data"}, false},
                    WaveCase{304, 2, 11025, 8, 1080450, 18, {"fmt ", "data"}, true}),
    [](const testing::TestParamInfo<WaveCase>& info) {
      return "Wave" + std::to_string(info.param.id);
    });

}  // namespace
