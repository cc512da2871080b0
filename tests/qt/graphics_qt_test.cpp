// The Qt back end's graphics, read back as pixels: the cleared target,
// sprites placed by their transform with their modulation colour, the
// colour key, the presented frame stretched to the client area, and text.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <cmath>
#include <vector>

#include "platform/graphics.h"
#include "platform/qt/qt_test_access.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "tests/qt/qt_test_support.h"

namespace {

using platform::Matrix4;
using platform::SpriteRect;

constexpr uint32_t kTableGreen = 0xFF22B14C;
constexpr uint32_t kKeyGreen = 0xFF00FF00;
constexpr uint32_t kOrange = 0xFFFFC80E;

// Palette of the test bitmaps.
enum : uint8_t { kWhite, kKey, kNearKey, kMid, kRed, kBlue, kYellow };
const std::vector<uint32_t> kPalette = {0xFFFFFF, 0x00FF00, 0x00FE00, 0x804020,
                                        0xFF0000, 0x0000FF, 0xFFFF00};

Matrix4 Transform(float scaleX, float scaleY, float degrees, float x, float y) {
  const float theta = degrees * 0.017453292f;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  Matrix4 m{};
  m.m[0][0] = scaleX * c;
  m.m[0][1] = scaleX * s;
  m.m[1][0] = -scaleY * s;
  m.m[1][1] = scaleY * c;
  m.m[2][2] = 1.0f;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][3] = 1.0f;
  return m;
}

class QtGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = qttest::CreateTestWindow();
    ASSERT_NE(window_, nullptr);
    system_ = platform::OpenGraphicsSystem();
    ASSERT_NE(system_, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    device_ = platform::CreateRenderDevice(system_, window_, &width, &height);
    ASSERT_NE(device_, nullptr);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    batch_ = platform::CreateSpriteBatch(device_);
    ASSERT_NE(batch_, nullptr);
  }
  void TearDown() override {
    for (platform::TextureHandle texture : textures_) platform::ReleaseTexture(texture);
    platform::ReleaseSpriteBatch(batch_);
    platform::ReleaseRenderDevice(device_);
    platform::ReleaseGraphicsSystem(system_);
    platform::DestroyPlatformWindow(window_);
    qttest::DiscardQueuedMessages();
  }

  platform::TextureHandle Texture(int width, int height, const std::vector<uint8_t>& indices,
                                  bool fourBit = false) {
    const std::vector<uint8_t> bytes =
        qttest::MakePaletteBmp(width, height, kPalette, indices, fourBit);
    platform::TextureHandle texture =
        platform::CreateTextureFromImage(device_, bytes.data(), bytes.size(), kKeyGreen);
    if (texture != nullptr) textures_.push_back(texture);
    return texture;
  }

  // One frame: clear, then each (texture, transform, source, colour), present.
  struct Draw {
    platform::TextureHandle texture;
    Matrix4 transform;
    SpriteRect source;
    uint32_t colour;
  };
  void Frame(const std::vector<Draw>& draws) {
    platform::ClearTarget(device_, kTableGreen);
    ASSERT_TRUE(platform::BeginScene(device_));
    platform::BeginSpriteBatch(batch_);
    for (const Draw& draw : draws) {
      platform::SetSpriteTransform(batch_, draw.transform);
      platform::DrawSprite(batch_, draw.texture, draw.source, draw.colour);
    }
    platform::EndSpriteBatch(batch_);
    platform::EndScene(device_);
    platform::PresentTarget(device_);
  }
  uint32_t Pixel(int x, int y) const { return qttest::BackBufferImage(device_).pixel(x, y); }

  platform::WindowHandle window_ = nullptr;
  platform::GraphicsSystemHandle system_ = nullptr;
  platform::RenderDeviceHandle device_ = nullptr;
  platform::SpriteBatchHandle batch_ = nullptr;
  std::vector<platform::TextureHandle> textures_;
};

TEST_F(QtGraphicsTest, ClearedFrameShowsTheTableGreenEverywhere) {
  Frame({});
  const QImage frame = qttest::BackBufferImage(device_);
  ASSERT_EQ(frame.size(), QSize(640, 480));
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(frame.pixel(x, y), kTableGreen) << x << "," << y;
  }
  EXPECT_EQ(frame.pixel(639, 479), kTableGreen);
  const QImage shown = qttest::PresentedClientImage(window_);
  ASSERT_EQ(shown.size(), QSize(640, 480));
  EXPECT_EQ(shown.pixel(0, 0) | 0xFF000000u, kTableGreen);
  EXPECT_EQ(shown.pixel(639, 479) | 0xFF000000u, kTableGreen);
}

// The back buffer is filled beside the start-up; whatever reads it first, the
// first frame or a read before any frame, finds the fill finished: every
// pixel opaque black, none left at the zero of fresh memory.
TEST_F(QtGraphicsTest, ATargetReadBeforeItsFirstFrameIsOpaqueBlackThroughout) {
  const QImage fresh = qttest::BackBufferImage(device_);
  ASSERT_EQ(fresh.size(), QSize(640, 480));
  for (int y = 0; y < 480; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(fresh.constScanLine(y));
    for (int x = 0; x < 640; ++x) ASSERT_EQ(row[x], 0xFF000000u) << x << "," << y;
  }
  // A device let go before any use waits for its fill, and the window's next
  // device draws as the first did.
  int32_t width = 0;
  int32_t height = 0;
  platform::RenderDeviceHandle unused =
      platform::CreateRenderDevice(system_, window_, &width, &height);
  ASSERT_NE(unused, nullptr);
  platform::ReleaseRenderDevice(unused);
  platform::ReleaseSpriteBatch(batch_);
  platform::ReleaseRenderDevice(device_);
  device_ = platform::CreateRenderDevice(system_, window_, &width, &height);
  ASSERT_NE(device_, nullptr);
  batch_ = platform::CreateSpriteBatch(device_);
  ASSERT_NE(batch_, nullptr);
  Frame({});
  EXPECT_EQ(Pixel(0, 0), kTableGreen);
  EXPECT_EQ(Pixel(639, 479), kTableGreen);
}

// At the window's own size the view shows the frame texel for texel: a
// picture with texels of their own at its corners and a rotated copy in the
// middle comes out the same in every pixel, nothing moved by a row or column.
TEST_F(QtGraphicsTest, AFrameAtTheWindowsOwnSizeIsShownTexelForTexel) {
  std::vector<uint8_t> indices(10 * 10, kWhite);
  indices[0] = kRed;
  indices[9] = kBlue;
  indices[90] = kYellow;
  indices[99] = kMid;
  platform::TextureHandle texture = Texture(10, 10, indices);
  ASSERT_NE(texture, nullptr);
  Frame({{texture, Transform(1, 1, 0, 0, 0), SpriteRect{0, 0, 10, 10}, 0xFFFFFFFF},
         {texture, Transform(1, 1, 0, 630, 470), SpriteRect{0, 0, 10, 10}, 0xFFFFFFFF},
         {texture, Transform(3, 2, 30, 320, 240), SpriteRect{0, 0, 10, 10}, kOrange}});
  const QImage frame = qttest::BackBufferImage(device_);
  const QImage shown = qttest::PresentedClientImage(window_);
  ASSERT_EQ(shown.size(), frame.size());
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      ASSERT_EQ(shown.pixel(x, y) | 0xFF000000u, frame.pixel(x, y)) << x << "," << y;
    }
  }
}

// A 50 x 20 white patch drawn at (100, 50) in orange, half as wide.
TEST_F(QtGraphicsTest, TintedHalfWidthSpriteCoversItsRectangleInItsColour) {
  platform::TextureHandle texture = Texture(50, 20, std::vector<uint8_t>(50 * 20, kWhite));
  ASSERT_NE(texture, nullptr);
  Frame({{texture, Transform(0.5f, 1.0f, 0.0f, 100.0f, 50.0f), SpriteRect{0, 0, 50, 20}, kOrange}});
  const QImage frame = qttest::BackBufferImage(device_);
  for (int y = 40; y < 80; ++y) {
    for (int x = 90; x < 140; ++x) {
      const bool inside = x >= 100 && x < 125 && y >= 50 && y < 70;
      ASSERT_EQ(frame.pixel(x, y), inside ? kOrange : kTableGreen) << x << "," << y;
    }
  }
}

TEST_F(QtGraphicsTest, ModulationMultipliesEachChannel) {
  // White, a mid colour, the key and red, each a 4 x 4 block.
  std::vector<uint8_t> indices(16 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 16; ++x)
      indices[y * 16 + x] = std::vector<uint8_t>{kWhite, kMid, kKey, kRed}[x / 4];
  }
  platform::TextureHandle texture = Texture(16, 4, indices);
  ASSERT_NE(texture, nullptr);
  struct Case {
    uint32_t colour;
    uint32_t white, mid, red;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFF804020, 0xFFFF0000},
      // Rounded: 0x40 × 200 / 255 = 50.2, 0x20 × 14 / 255 = 1.76.
      {kOrange, kOrange, 0xFF803202, 0xFFFF0000},
      {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},  // the shadow: a black silhouette
      {0xFF888888, 0xFF888888, 0xFF442211, 0xFF880000},
      {0xFFDDDDDD, 0xFFDDDDDD, 0xFF6F371C, 0xFFDD0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour);
    Frame({{texture, Transform(1, 1, 0, 10, 10), SpriteRect{0, 0, 16, 4}, c.colour}});
    EXPECT_EQ(Pixel(11, 11), c.white);
    EXPECT_EQ(Pixel(15, 11), c.mid);
    EXPECT_EQ(Pixel(19, 11), kTableGreen);  // the key shows what lies below
    EXPECT_EQ(Pixel(23, 11), c.red);
  }
  // A colour with alpha blends: half-transparent black over the green.
  Frame({{texture, Transform(1, 1, 0, 10, 10), SpriteRect{0, 0, 16, 4}, 0x80000000}});
  const uint32_t blended = Pixel(11, 11);
  EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 0xB1 * 127 / 255, 2);
  EXPECT_EQ(blended >> 24, 0xFFu);
}

TEST_F(QtGraphicsTest, OnlyExactlyKeyGreenBecomesTransparent) {
  platform::TextureHandle texture = Texture(3, 1, {kKey, kNearKey, kWhite});
  ASSERT_NE(texture, nullptr);
  const QImage texels = qttest::TextureImage(texture);
  EXPECT_EQ(texels.pixel(0, 0), 0x00000000u);
  EXPECT_EQ(texels.pixel(1, 0), 0xFF00FE00u);
  EXPECT_EQ(texels.pixel(2, 0), 0xFFFFFFFFu);

  Frame({{texture, Transform(1, 1, 0, 5, 5), SpriteRect{0, 0, 3, 1}, 0xFFFFFFFF},
         {texture, Transform(1, 1, 0, 5, 6), SpriteRect{0, 0, 3, 1}, 0xFF000000}});
  EXPECT_EQ(Pixel(5, 5), kTableGreen);
  EXPECT_EQ(Pixel(6, 5), 0xFF00FE00u);
  EXPECT_EQ(Pixel(5, 6), kTableGreen);  // the shadow of a key texel is no shadow
  EXPECT_EQ(Pixel(6, 6), 0xFF000000u);
}

TEST_F(QtGraphicsTest, SourceRectangleAndRotationPlaceTexels) {
  // A 4 x 2 strip: red, blue, yellow, white on top, key below.
  platform::TextureHandle texture =
      Texture(4, 2, {kRed, kBlue, kYellow, kWhite, kKey, kKey, kKey, kKey});
  ASSERT_NE(texture, nullptr);
  // Rotated 90 degrees clockwise about (100, 50): texel (u, 0) covers the
  // pixel left of x = 100, at y = 50 + u.
  Frame({{texture, Transform(1, 1, 90, 100, 50), SpriteRect{0, 0, 4, 1}, 0xFFFFFFFF},
         // Only the source rectangle is drawn: texels 1 and 2 at (200, 60).
         {texture, Transform(1, 1, 0, 200, 60), SpriteRect{1, 0, 3, 1}, 0xFFFFFFFF}});
  EXPECT_EQ(Pixel(99, 50), 0xFFFF0000u);
  EXPECT_EQ(Pixel(99, 51), 0xFF0000FFu);
  EXPECT_EQ(Pixel(99, 52), 0xFFFFFF00u);
  EXPECT_EQ(Pixel(99, 53), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(100, 50), kTableGreen);
  EXPECT_EQ(Pixel(98, 50), kTableGreen);
  EXPECT_EQ(Pixel(199, 60), kTableGreen);
  EXPECT_EQ(Pixel(200, 60), 0xFF0000FFu);
  EXPECT_EQ(Pixel(201, 60), 0xFFFFFF00u);
  EXPECT_EQ(Pixel(202, 60), kTableGreen);
  EXPECT_EQ(Pixel(200, 61), kTableGreen);
}

TEST_F(QtGraphicsTest, LaterSpritesDrawOverEarlierOnes) {
  platform::TextureHandle texture = Texture(2, 2, {kRed, kRed, kRed, kRed});
  ASSERT_NE(texture, nullptr);
  // A shadow two pixels down and right, then the sprite, as the queue draws them.
  Frame({{texture, Transform(1, 1, 0, 12, 12), SpriteRect{0, 0, 2, 2}, 0xFF000000},
         {texture, Transform(1, 1, 0, 10, 10), SpriteRect{0, 0, 2, 2}, 0xFFFFFFFF}});
  EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(11, 11), 0xFFFF0000u);
  EXPECT_EQ(Pixel(12, 12), 0xFF000000u);
  EXPECT_EQ(Pixel(13, 13), 0xFF000000u);
  EXPECT_EQ(Pixel(12, 10), kTableGreen);
}

TEST_F(QtGraphicsTest, FourAndEightBitPalettesDecodeToTheirSizeAndColours) {
  std::vector<uint8_t> indices(128 * 128, kWhite);
  indices[0] = kRed;
  indices[127] = kBlue;
  indices[128 * 127] = kKey;
  for (bool fourBit : {true, false}) {
    SCOPED_TRACE(fourBit ? "4-bit" : "8-bit");
    platform::TextureHandle texture = Texture(128, 128, indices, fourBit);
    ASSERT_NE(texture, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(platform::GetTextureSize(texture, &width, &height));
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 128);
    const QImage texels = qttest::TextureImage(texture);
    EXPECT_EQ(texels.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(texels.pixel(127, 0), 0xFF0000FFu);
    EXPECT_EQ(texels.pixel(0, 127), 0x00000000u);
    EXPECT_EQ(texels.pixel(64, 64), 0xFFFFFFFFu);
  }
}

TEST_F(QtGraphicsTest, TheProgramsBitmapsLoadAtTheirSizes) {
  struct Case {
    int32_t id, width, height;
  };
  for (const Case& c : {Case{400, 1024, 512}, Case{401, 512, 32}, Case{402, 128, 128},
                        Case{403, 512, 64}, Case{404, 128, 32}}) {
    SCOPED_TRACE(c.id);
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(platform::FindResourceBytes(platform::ResourceKind::Bitmap, c.id, &bytes, &size));
    platform::TextureHandle texture =
        platform::CreateTextureFromImage(device_, bytes, size, kKeyGreen);
    ASSERT_NE(texture, nullptr);
    textures_.push_back(texture);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(platform::GetTextureSize(texture, &width, &height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // Texel for texel what Qt's own decoder makes of the bytes, keyed.
    QImage expected =
        QImage::fromData(bytes, static_cast<int>(size)).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < expected.height(); ++y) {
      for (int x = 0; x < expected.width(); ++x) {
        const QRgb texel = expected.pixel(x, y);
        expected.setPixel(x, y, texel == kKeyGreen ? 0u : texel | 0xFF000000u);
      }
    }
    EXPECT_TRUE(qttest::TextureImage(texture) ==
                expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
}

// Pictures decoded ahead make the very textures decoding at the call makes,
// for the key asked at the call; bytes that do not decode still make none.
// Once per process: the back end takes the request once.
TEST_F(QtGraphicsTest, TexturesDecodedAheadAreThoseDecodedAtTheCall) {
  const std::vector<uint8_t> first = qttest::MakePaletteBmp(
      6, 2, kPalette,
      {kKey, kWhite, kRed, kKey, kBlue, kYellow, kNearKey, kKey, kMid, kWhite, kKey, kRed});
  const std::vector<uint8_t> second =
      qttest::MakePaletteBmp(4, 2, kPalette, {kRed, kKey, kRed, kKey, kBlue, kBlue, kKey, kKey});
  const uint8_t junk[] = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const platform::PictureBytes pictures[] = {
      {first.data(), first.size()}, {junk, sizeof junk}, {second.data(), second.size()}};
  platform::DecodeTexturesAhead(pictures, 3, kKeyGreen);

  // What the same bytes make at another place, where nothing was decoded ahead.
  auto atTheCall = [this](const std::vector<uint8_t>& bytes, uint32_t key) {
    const std::vector<uint8_t> copy = bytes;
    platform::TextureHandle texture =
        platform::CreateTextureFromImage(device_, copy.data(), copy.size(), key);
    EXPECT_NE(texture, nullptr);
    const QImage texels = qttest::TextureImage(texture);
    platform::ReleaseTexture(texture);
    return texels;
  };
  auto made = [this](const std::vector<uint8_t>& bytes, uint32_t key) {
    platform::TextureHandle texture =
        platform::CreateTextureFromImage(device_, bytes.data(), bytes.size(), key);
    EXPECT_NE(texture, nullptr);
    if (texture != nullptr) textures_.push_back(texture);
    return texture != nullptr ? qttest::TextureImage(texture) : QImage();
  };
  EXPECT_TRUE(made(first, kKeyGreen) == atTheCall(first, kKeyGreen));
  // Another key: keyed as asked, not as decoded ahead.
  const uint32_t redKey = 0xFFFF0000;
  const QImage redKeyed = made(second, redKey);
  EXPECT_TRUE(redKeyed == atTheCall(second, redKey));
  EXPECT_EQ(redKeyed.pixel(0, 0), 0u);
  EXPECT_EQ(redKeyed.pixel(1, 0), 0xFF00FF00u);
  EXPECT_TRUE(made(second, kKeyGreen) == atTheCall(second, kKeyGreen));
  // Taken once; the same bytes again make the same texture.
  EXPECT_TRUE(made(first, kKeyGreen) == atTheCall(first, kKeyGreen));
  EXPECT_EQ(platform::CreateTextureFromImage(device_, junk, sizeof junk, kKeyGreen), nullptr);
}

TEST_F(QtGraphicsTest, BytesThatAreNoPictureMakeNoTexture) {
  const uint8_t junk[] = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(platform::CreateTextureFromImage(device_, junk, sizeof junk, kKeyGreen), nullptr);
  EXPECT_EQ(platform::CreateTextureFromImage(device_, nullptr, 0, kKeyGreen), nullptr);
  std::vector<uint8_t> bmp =
      qttest::MakePaletteBmp(4, 4, kPalette, std::vector<uint8_t>(16, kWhite));
  EXPECT_EQ(platform::CreateTextureFromImage(nullptr, bmp.data(), bmp.size(), kKeyGreen), nullptr);
  bmp.resize(40);  // cut off inside the header
  EXPECT_EQ(platform::CreateTextureFromImage(device_, bmp.data(), bmp.size(), kKeyGreen), nullptr);
}

TEST_F(QtGraphicsTest, TintedCopiesAreMadeOncePerColourAndStayFew) {
  platform::TextureHandle texture = Texture(8, 8, std::vector<uint8_t>(64, kWhite));
  ASSERT_NE(texture, nullptr);
  const Matrix4 at = Transform(1, 1, 0, 0, 0);
  Frame({{texture, at, SpriteRect{0, 0, 8, 8}, 0xFFFFFFFF},
         {texture, at, SpriteRect{0, 0, 8, 8}, 0xFFFFFFFF}});
  EXPECT_EQ(qttest::TintedCopyCount(texture), 0);
  Frame({{texture, at, SpriteRect{0, 0, 8, 8}, 0xFF000000},
         {texture, at, SpriteRect{0, 0, 8, 8}, kOrange},
         {texture, at, SpriteRect{0, 0, 8, 8}, 0xFF000000},
         {texture, at, SpriteRect{0, 0, 8, 8}, kOrange}});
  EXPECT_EQ(qttest::TintedCopyCount(texture), 2);
  // Many colours and cells: the cache stays bounded and each draw still has
  // its colour.
  for (uint32_t i = 0; i < 100; ++i) {
    const uint32_t colour = 0xFF000000u | (i * 2) << 16 | 0x00FF00u;
    const int32_t left = static_cast<int32_t>(i % 4);
    Frame({{texture, at, SpriteRect{left, 0, left + 4, 4}, colour}});
    ASSERT_EQ(Pixel(1, 1), colour);
    ASSERT_LE(qttest::TintedCopyCount(texture), 64);
  }
}

// The first tinted copies lie in memory made ready ahead, the later ones in
// memory of their own: a copy in either keeps its colour while others are
// made, and a copy that turns out to share another's image gives its room
// back.
TEST_F(QtGraphicsTest, TintedCopiesInTheArenaAndBeyondItKeepTheirColours) {
  platform::TextureHandle texture = Texture(512, 64, std::vector<uint8_t>(512 * 64, kWhite));
  ASSERT_NE(texture, nullptr);
  const Matrix4 at = Transform(1, 1, 0, 0, 0);
  const SpriteRect whole{0, 0, 512, 64};
  auto colourOf = [](uint32_t i) {
    return 0xFF000000u | (i * 5) << 16 | (255 - i * 5) << 8 | 0x40;
  };
  // 40 copies of 140 KB each: a few fit the arena, most do not.
  for (uint32_t i = 0; i < 40; ++i) {
    Frame({{texture, at, whole, colourOf(i)}});
    ASSERT_EQ(Pixel(511, 63), colourOf(i)) << i;
    Frame({{texture, at, whole, colourOf(0)}});
    ASSERT_EQ(Pixel(0, 0), colourOf(0)) << "after " << i;
  }
  EXPECT_GT(qttest::TintArenaUsed(), 0u);

  // Two white cells, each with a border of key round it: alike when tinted.
  std::vector<uint8_t> twoCells(24 * 12, kKey);
  for (int y = 2; y < 10; ++y) {
    for (int x = 2; x < 10; ++x) twoCells[y * 24 + x] = twoCells[y * 24 + x + 12] = kWhite;
  }
  platform::TextureHandle pair = Texture(24, 12, twoCells);
  ASSERT_NE(pair, nullptr);
  const size_t before = qttest::TintArenaUsed();
  Frame({{pair, at, SpriteRect{2, 2, 10, 10}, kOrange}});
  const size_t afterFirst = qttest::TintArenaUsed();
  EXPECT_GT(afterFirst, before);
  Frame({{pair, at, SpriteRect{14, 2, 22, 10}, kOrange}});
  EXPECT_EQ(qttest::TintArenaUsed(), afterFirst);
  EXPECT_EQ(Pixel(7, 7), kOrange);
}

// Tinted sprites are drawn from copies of their cells; they must look exactly
// as if drawn from a tinted copy of the whole texture, also where a scaled,
// fractionally placed or turned sprite samples next to its cell's edge and
// where the cell lies at the texture's edge.
TEST_F(QtGraphicsTest, TintedCellsDrawAsTheWholeTintedTextureWould) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 32;
  std::vector<uint8_t> indices(kWidth * kHeight);
  uint32_t state = 7;
  for (uint8_t& index : indices) {
    state = state * 1103515245u + 12345u;
    index = static_cast<uint8_t>((state >> 16) % 7);
  }
  platform::TextureHandle texture = Texture(kWidth, kHeight, indices);
  ASSERT_NE(texture, nullptr);
  const QImage texels = qttest::TextureImage(texture);
  for (uint32_t colour : {0xFF000000u, kOrange, 0x80FFFFFFu}) {
    // The reference: the whole texture multiplied by the colour, as before.
    QImage tinted(texels.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < texels.height(); ++y) {
      for (int x = 0; x < texels.width(); ++x) {
        const QRgb t = qUnpremultiply(texels.pixel(x, y));
        auto mul = [](int c, uint32_t f) { return static_cast<int>((c * f + 127) / 255); };
        tinted.setPixel(
            x, y,
            qPremultiply(qRgba(mul(qRed(t), (colour >> 16) & 0xFF),
                               mul(qGreen(t), (colour >> 8) & 0xFF), mul(qBlue(t), colour & 0xFF),
                               mul(qAlpha(t), colour >> 24))));
      }
    }
    struct Case {
      float scaleX, scaleY, degrees, x, y;
      SpriteRect cell;
    };
    std::vector<Case> cases;
    for (int f = 0; f < 12; ++f) {  // the steps of a card's flip, centred on its x
      const float scale =
          f < 6 ? 1.0f - static_cast<float>(f) / 6.0f : static_cast<float>(f - 6) / 6.0f;
      cases.push_back({scale, 1.0f, 0.0f, 100.0f - scale * 8.0f + 0.25f * static_cast<float>(f),
                       60.5f, SpriteRect{16, 8, 32, 24}});
      cases.push_back({scale, 1.0f, 0.0f, 200.3f - scale * 8.0f, 40.0f, SpriteRect{0, 0, 16, 16}});
      cases.push_back({scale, 1.0f, 0.0f, 300.0f, 100.7f, SpriteRect{48, 16, 64, 32}});
    }
    for (float degrees : {15.0f, 90.0f, 33.0f, 200.0f}) {
      cases.push_back({1.5f, 0.75f, degrees, 400.4f, 200.6f, SpriteRect{20, 4, 44, 28}});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << colour << std::dec << " scale " << c.scaleX
                                      << " turned " << c.degrees << " at " << c.x << "," << c.y);
      const Matrix4 m = Transform(c.scaleX, c.scaleY, c.degrees, c.x, c.y);
      Frame({{texture, m, c.cell, colour}});
      QImage expected(640, 480, QImage::Format_ARGB32_Premultiplied);
      expected.fill(kTableGreen);
      {
        QPainter painter(&expected);
        painter.setTransform(
            QTransform(m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[3][0], m.m[3][1]));
        painter.drawImage(QPointF(0, 0), tinted,
                          QRectF(c.cell.left, c.cell.top, c.cell.right - c.cell.left,
                                 c.cell.bottom - c.cell.top));
      }
      ASSERT_TRUE(qttest::BackBufferImage(device_) == expected);
    }
  }
}

TEST_F(QtGraphicsTest, PresentedFrameStretchesToALargerClientArea) {
  platform::Rect frame{0, 0, 0, 0};
  platform::AdjustWindowRect(&frame, qttest::kTestStyle, true);
  const int frameW = frame.right - frame.left;
  const int frameH = frame.bottom - frame.top;
  // The zoomed window: 1380 x 991 client pixels for the 640 x 480 frame.
  ASSERT_TRUE(platform::SetWindowPosition(window_, 0, 0, 1380 + frameW, 991 + frameH));
  platform::TextureHandle texture = Texture(10, 10, std::vector<uint8_t>(100, kWhite));
  ASSERT_NE(texture, nullptr);
  Frame({{texture, Transform(1, 1, 0, 320, 240), SpriteRect{0, 0, 10, 10}, kOrange}});
  ASSERT_EQ(qttest::BackBufferImage(device_).size(), QSize(640, 480));

  const QImage shown = qttest::PresentedClientImage(window_);
  ASSERT_EQ(shown.size(), QSize(1380, 991));
  const double sx = 1380.0 / 640.0;
  const double sy = 991.0 / 480.0;
  auto at = [&](double x, double y) {
    return shown.pixel(static_cast<int>(x * sx), static_cast<int>(y * sy)) | 0xFF000000u;
  };
  EXPECT_EQ(at(325, 245), kOrange);
  EXPECT_EQ(at(321, 241), kOrange);
  EXPECT_EQ(at(329, 249), kOrange);
  EXPECT_EQ(at(318, 245), kTableGreen);
  EXPECT_EQ(at(332, 245), kTableGreen);
  EXPECT_EQ(at(639.5, 479.5), kTableGreen);
  EXPECT_EQ(at(1, 1), kTableGreen);
}

// An idle screen repeats its frame: the repeat is neither painted nor
// presented again, and the window keeps showing it; any change is presented.
TEST_F(QtGraphicsTest, AFrameIdenticalToTheShownOneIsNotPresentedAgain) {
  platform::TextureHandle texture = Texture(10, 10, std::vector<uint8_t>(100, kWhite));
  ASSERT_NE(texture, nullptr);
  const std::vector<Draw> still = {
      {texture, Transform(1, 1, 0, 20, 20), SpriteRect{0, 0, 10, 10}, kOrange}};
  Frame(still);
  const int first = qttest::PresentCount(device_);
  EXPECT_GE(first, 1);
  Frame(still);
  Frame(still);
  EXPECT_EQ(qttest::PresentCount(device_), first);
  EXPECT_EQ(qttest::PresentedClientImage(window_).pixel(25, 25) | 0xFF000000u, kOrange);

  struct Change {
    const char* what;
    std::vector<Draw> draws;
  };
  const std::vector<Change> changes = {
      {"moved", {{texture, Transform(1, 1, 0, 21, 20), SpriteRect{0, 0, 10, 10}, kOrange}}},
      {"recoloured", {{texture, Transform(1, 1, 0, 21, 20), SpriteRect{0, 0, 10, 10}, 0xFFFFFFFF}}},
      {"another source",
       {{texture, Transform(1, 1, 0, 21, 20), SpriteRect{0, 0, 5, 10}, 0xFFFFFFFF}}},
      {"one more sprite",
       {{texture, Transform(1, 1, 0, 21, 20), SpriteRect{0, 0, 5, 10}, 0xFFFFFFFF},
        {texture, Transform(1, 1, 0, 60, 60), SpriteRect{0, 0, 5, 10}, kOrange}}},
      {"empty", {}},
  };
  int presented = qttest::PresentCount(device_);
  for (const Change& change : changes) {
    Frame(change.draws);
    EXPECT_EQ(qttest::PresentCount(device_), presented + 1) << change.what;
    presented = qttest::PresentCount(device_);
  }
  EXPECT_EQ(Pixel(25, 25), kTableGreen);
  EXPECT_EQ(qttest::PresentedClientImage(window_).pixel(25, 25) | 0xFF000000u, kTableGreen);
}

// What the screen shows of the view: its window's backing store, which
// keeps every part painted so far.
QImage ShownOnScreen(platform::WindowHandle window) {
  QWidget* view = qttest::ClientWidget(window);
  QWidget* top = view->window();
  QPaintDevice* store =
      top->backingStore() != nullptr ? top->backingStore()->paintDevice() : nullptr;
  if (store == nullptr || store->devType() != QInternal::Image) return QImage();
  const qreal ratio = top->devicePixelRatioF();
  const QRect part(view->mapTo(top, QPoint(0, 0)) * ratio, view->size() * ratio);
  return static_cast<QImage*>(store)->copy(part).convertToFormat(QImage::Format_RGB32);
}

// The parts of a widget its paint events were asked to paint.
class PaintedParts : public QObject {
 public:
  QRegion painted;
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted |= static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A frame that moves one sprite and turns another repaints only around
// them, where they were and where they are, and the screen then shows the
// whole new frame, exactly as a repaint of the whole view does.
TEST_F(QtGraphicsTest, AChangedFrameRepaintsOnlyWhereItChanged) {
  platform::Rect frame{0, 0, 0, 0};
  platform::AdjustWindowRect(&frame, qttest::kTestStyle, true);
  const int frameW = frame.right - frame.left;
  const int frameH = frame.bottom - frame.top;
  platform::TextureHandle texture = Texture(10, 10, std::vector<uint8_t>(100, kWhite));
  ASSERT_NE(texture, nullptr);
  QWidget* view = qttest::ClientWidget(window_);
  struct Size {
    const char* what;
    int width, height;
  };
  for (const Size size : {Size{"as made", 640, 480}, Size{"zoomed", 1380, 991}}) {
    SCOPED_TRACE(size.what);
    ASSERT_TRUE(
        platform::SetWindowPosition(window_, 0, 0, size.width + frameW, size.height + frameH));
    QCoreApplication::processEvents();
    ASSERT_EQ(view->size(), QSize(size.width, size.height));
    // Nothing left on the screen of the size before.
    Frame({});
    const Draw still{texture, Transform(4, 4, 0, 500, 50), SpriteRect{0, 0, 10, 10}, kOrange};
    Frame({still,
           {texture, Transform(3, 3, 0, 100, 300), SpriteRect{0, 0, 10, 10}, 0xFFFFFFFF},
           {texture, Transform(5, 5, 30, 300, 200), SpriteRect{0, 0, 10, 10}, kOrange}});
    QCoreApplication::processEvents();

    PaintedParts parts;
    view->installEventFilter(&parts);
    Frame({still,
           {texture, Transform(3, 3, 0, 107, 300), SpriteRect{0, 0, 10, 10}, 0xFFFFFFFF},
           {texture, Transform(5, 5, 40, 300, 200), SpriteRect{0, 0, 10, 10}, kOrange}});
    view->removeEventFilter(&parts);

    // In view pixels: the still sprite's cell, and the two that changed.
    const double sx = size.width / 640.0;
    const double sy = size.height / 480.0;
    auto inView = [&](double x, double y, double w, double h) {
      return QRect(static_cast<int>(x * sx), static_cast<int>(y * sy), static_cast<int>(w * sx),
                   static_cast<int>(h * sy));
    };
    ASSERT_FALSE(parts.painted.isEmpty());
    EXPECT_FALSE(parts.painted.intersects(inView(500, 50, 40, 40)));
    EXPECT_TRUE(parts.painted.contains(inView(100, 300, 37, 30)));
    EXPECT_TRUE(parts.painted.contains(inView(285, 200, 30, 60)));
    EXPECT_LT(parts.painted.boundingRect().width(), size.width / 2);

    // The screen then shows what a repaint of the whole view shows.
    const QImage shown = ShownOnScreen(window_);
    ASSERT_FALSE(shown.isNull());
    view->repaint();
    EXPECT_TRUE(shown == ShownOnScreen(window_));
  }
}

TEST_F(QtGraphicsTest, TextDrawsJapaneseGlyphsInItsColour) {
  platform::FontHandle font = platform::CreateTextFont(device_, 16, 400);
  ASSERT_NE(font, nullptr);
  platform::ClearTarget(device_, kTableGreen);
  ASSERT_TRUE(platform::BeginScene(device_));
  platform::DrawTextLine(font, "順位", 100, 200, 0xFFFFFFFF);
  platform::EndScene(device_);
  const QImage frame = qttest::BackBufferImage(device_);
  int inked = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (frame.pixel(x, y) == kTableGreen) continue;
      // Everything drawn lies right of and below the corner, within two glyphs.
      ASSERT_GE(x, 100);
      ASSERT_LT(x, 140);
      ASSERT_GE(y, 200);
      ASSERT_LT(y, 222);
      if (frame.pixel(x, y) == 0xFFFFFFFF) ++inked;
    }
  }
  // Two kanji have many fully covered pixels; boxes for missing glyphs do not.
  EXPECT_GT(inked, 40);
  platform::ReleaseTextFont(font);
}

TEST(QtGraphicsDevice, NeedsALiveWindowAndASystem) {
  platform::GraphicsSystemHandle system = platform::OpenGraphicsSystem();
  ASSERT_NE(system, nullptr);
  int32_t width = 0;
  int32_t height = 0;
  EXPECT_EQ(platform::CreateRenderDevice(system, nullptr, &width, &height), nullptr);
  platform::WindowHandle window = qttest::CreateTestWindow(false);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(platform::CreateRenderDevice(nullptr, window, &width, &height), nullptr);
  platform::DestroyPlatformWindow(window);
  EXPECT_EQ(platform::CreateRenderDevice(system, window, &width, &height), nullptr);
  EXPECT_FALSE(platform::BeginScene(nullptr));
}

}  // namespace
