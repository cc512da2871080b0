// Graphics on Qt: a QImage back buffer painted with one QPainter, presented
// stretched by the window's game view; textures with a colour key and cached
// tinted copies; the sprite batch; a font.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/graphics.h"
#include "platform/little_endian.h"
#include "platform/qt/game_view.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_test_access.h"

namespace qtbackend {

struct QtTexture;

using platform::SpriteRect;

// One sprite of a frame as the batch was asked to draw it. Nothing in it is
// initialised by a constructor, so the records' 8192 places cost no memory
// until a frame uses them.
struct SpriteOp {
  QtTexture* texture;
  SpriteRect source;
  uint32_t colour;
  float transform[6];  // m00 m01 m10 m11 m30 m31
};

// What a frame consists of: its clear colour and its sprites in order. The
// batch records a frame and paints it when it is presented, so that a frame
// identical to the one on screen costs neither painting nor presenting.
struct FrameRecord {
  static constexpr int kMaxOps = platform::kMaxSpritesPerFrame;
  bool cleared = false;
  uint32_t clear = 0;
  bool comparable = true;  // false once the frame holds what is not recorded (text)
  int32_t count = 0;
  SpriteOp ops[kMaxOps];
};

// The back buffer keeps one painter open for its whole life: opening a
// painter allocates, and a frame must not.
struct QtRenderDevice {
  QImage backBuffer;
  std::thread preparing;         // the back buffer's first fill (MakeReady waits for it)
  bool ready = false;            // filled, and the painter open
  uint8_t* tintArena = nullptr;  // made by `preparing` for the first device, until MakeReady
  QPainter painter;
  QtWindow* window = nullptr;
  float transform[6] = {1, 0, 0, 1, 0, 0};  // the batch's current transform
  FrameRecord pending;                      // recorded since the last paint
  FrameRecord shown;                        // what the back buffer and the window show
  bool shownValid = false;
  bool pendingPainted = true;
  // The back buffer's pixels that painting may have changed since the last
  // present: only these are shown again.
  QRect changed;
  int presentCount = 0;  // frames actually handed to the window
};

// A texture and its tinted copies. A modulation colour other than white is
// drawn from a copy of the drawn cell (the source rectangle with a border of
// kTintBorder texels, which the sampling of a scaled or turned sprite can
// reach) multiplied by that colour, made on first use and kept, so a warm
// frame allocates nothing and the colour is exact. Copies of cells rather
// than of the whole texture: the black shadows of the card sheet's cells in
// play come to a few kilobytes, a black copy of the sheet to 2 MB.
struct QtTexture {
  static constexpr int kMaxTints = 64;
  static constexpr int kTintBorder = 2;
  struct Tint {
    uint32_t colour = 0;
    SpriteRect source{};
    QImage image;  // the cell and its border
    uint64_t lastUse = 0;
  };
  QImage image;  // premultiplied ARGB; every texel opaque or transparent black
  Tint tints[kMaxTints];
  int tintCount = 0;
  uint64_t useClock = 0;
};

struct QtSpriteBatch {
  QtRenderDevice* device = nullptr;
};

struct QtFont {
  QtRenderDevice* device = nullptr;
  QFont font;
  // Asked at the first line drawn: it loads the face, a millisecond the
  // first frame took although the game may never write a line.
  int ascent = -1;
};

namespace {

QtRenderDevice* DeviceOf(platform::RenderDeviceHandle device) {
  return reinterpret_cast<QtRenderDevice*>(device);
}

QtTexture* TextureOf(platform::TextureHandle texture) {
  return reinterpret_cast<QtTexture*>(texture);
}

uint32_t Modulate(uint32_t channel, uint32_t factor) {
  // channel × factor / 255, rounded to the nearest value.
  return (channel * factor + 127) / 255;
}

bool SameRect(const SpriteRect& a, const SpriteRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Room for the tinted copies of the first frames (the title's take some
// 400 KiB); later ones are allocated as any image is.
constexpr size_t kTintArenaBytes = 512 * 1024;
constexpr size_t kTintArenaAlignment = 64;

// An image for a tinted copy: in the arena while it has room, since the
// first touch of fresh memory for the title's copies cost its first frame
// more than tinting them did. Returns where in the arena it lies, or
// SIZE_MAX for an image of its own.
size_t NewTintImage(const QSize& size, QImage::Format format, QImage* target) {
  QtPlatform::TintArena& arena = GetQtPlatform().tintArena;
  const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
  if (arena.memory != nullptr && bytes <= arena.size - arena.used) {
    const size_t at = arena.used;
    *target = QImage(arena.memory + at, size.width(), size.height(), size.width() * 4, format);
    arena.used += (bytes + kTintArenaAlignment - 1) / kTintArenaAlignment * kTintArenaAlignment;
    arena.used = std::min(arena.used, arena.size);
    return at;
  }
  *target = QImage(size, format);
  return SIZE_MAX;
}

// The cell `cell` of the source and kTintBorder texels round it, multiplied
// by the colour; texels outside the source are transparent black. Returns
// where in the arena a new image for it was made (NewTintImage), SIZE_MAX
// when none was.
size_t Tint(const QImage& source, uint32_t colour, const SpriteRect& cell, QImage* target) {
  const int border = QtTexture::kTintBorder;
  const QSize size(cell.right - cell.left + 2 * border, cell.bottom - cell.top + 2 * border);
  size_t madeAt = SIZE_MAX;
  if (target->size() != size || target->format() != source.format()) {
    madeAt = NewTintImage(size, source.format(), target);
  }
  const uint32_t ca = (colour >> 24) & 0xFF;
  const uint32_t cr = (colour >> 16) & 0xFF;
  const uint32_t cg = (colour >> 8) & 0xFF;
  const uint32_t cb = colour & 0xFF;
  // A keyed texture's texels are opaque or transparent black; those two take
  // the products from tables, the same numbers the whole formula gives.
  uint8_t red[256];
  uint8_t green[256];
  uint8_t blue[256];
  for (uint32_t v = 0; v < 256; ++v) {
    red[v] = static_cast<uint8_t>(Modulate(v, cr));
    green[v] = static_cast<uint8_t>(Modulate(v, cg));
    blue[v] = static_cast<uint8_t>(Modulate(v, cb));
  }
  // Asked once: QImage's sizes are calls into Qt, which asked per texel
  // made a copy cost twice as much.
  const int sourceWidth = source.width();
  const int sourceHeight = source.height();
  const int width = size.width();
  const int height = size.height();
  // The columns that lie inside the source, the same for every row; those
  // outside it are transparent black. Split out of the texel loop, which
  // then asks nothing per texel but the texel's alpha.
  const int firstColumn = cell.left - border;
  const int inFrom = std::clamp(-firstColumn, 0, width);
  const int inTo = std::clamp(sourceWidth - firstColumn, inFrom, width);
  for (int y = 0; y < height; ++y) {
    QRgb* out = reinterpret_cast<QRgb*>(target->scanLine(y));
    const int sy = cell.top - border + y;
    if (sy < 0 || sy >= sourceHeight) {
      std::fill_n(out, width, QRgb{0});
      continue;
    }
    const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy)) + firstColumn;
    std::fill_n(out, inFrom, QRgb{0});
    std::fill_n(out + inTo, width - inTo, QRgb{0});
    for (int x = inFrom; x < inTo; ++x) {
      const QRgb premultiplied = in[x];
      const int alpha = qAlpha(premultiplied);
      if (alpha == 0) {
        out[x] = 0;
      } else if (alpha == 255) {
        // Modulate(255, ca) is ca.
        const QRgb product = qRgba(red[qRed(premultiplied)], green[qGreen(premultiplied)],
                                   blue[qBlue(premultiplied)], static_cast<int>(ca));
        out[x] = ca == 255 ? product : qPremultiply(product);
      } else {
        const QRgb texel = qUnpremultiply(premultiplied);
        out[x] = qPremultiply(qRgba(static_cast<int>(Modulate(qRed(texel), cr)),
                                    static_cast<int>(Modulate(qGreen(texel), cg)),
                                    static_cast<int>(Modulate(qBlue(texel), cb)),
                                    static_cast<int>(Modulate(qAlpha(texel), ca))));
      }
    }
  }
  return madeAt;
}

// The tinted copy of the cell; the cell lies kTintBorder texels in from its
// top-left corner.
const QImage& TintedImage(QtTexture* texture, uint32_t colour, const SpriteRect& cell) {
  ++texture->useClock;
  for (int i = 0; i < texture->tintCount; ++i) {
    QtTexture::Tint& tint = texture->tints[i];
    if (tint.colour == colour && SameRect(tint.source, cell)) {
      tint.lastUse = texture->useClock;
      return tint.image;
    }
  }
  // A new colour takes a free place or that of the least recently used one.
  int slot = texture->tintCount;
  if (slot < QtTexture::kMaxTints) {
    ++texture->tintCount;
  } else {
    slot = 0;
    for (int i = 1; i < QtTexture::kMaxTints; ++i) {
      if (texture->tints[i].lastUse < texture->tints[slot].lastUse) slot = i;
    }
  }
  QtTexture::Tint& tint = texture->tints[slot];
  tint.colour = colour;
  tint.source = cell;
  tint.lastUse = texture->useClock;
  const size_t madeAt = Tint(texture->image, colour, cell, &tint.image);
  // Cells of one shape tint alike (every card's black shadow): such copies
  // share one image, and the arena takes back what the new one was given.
  for (int i = 0; i < texture->tintCount; ++i) {
    const QtTexture::Tint& other = texture->tints[i];
    if (i != slot && other.colour == colour && other.image == tint.image) {
      tint.image = other.image;
      if (madeAt != SIZE_MAX) GetQtPlatform().tintArena.used = madeAt;
      break;
    }
  }
  return tint.image;
}

bool SameOp(const SpriteOp& a, const SpriteOp& b) {
  return a.texture == b.texture && SameRect(a.source, b.source) && a.colour == b.colour &&
         std::memcmp(a.transform, b.transform, sizeof a.transform) == 0;
}

bool SameFrame(const FrameRecord& a, const FrameRecord& b) {
  if (!a.comparable || !b.comparable || a.cleared != b.cleared || a.clear != b.clear ||
      a.count != b.count) {
    return false;
  }
  for (int32_t i = 0; i < a.count; ++i) {
    if (!SameOp(a.ops[i], b.ops[i])) return false;
  }
  return true;
}

// The back buffer's pixels a sprite can touch: its turned and scaled cell,
// with a pixel around it for the sampling's rounding.
QRect Footprint(const SpriteOp& op) {
  const float* m = op.transform;
  const QRectF cell(0.0, 0.0, op.source.right - op.source.left, op.source.bottom - op.source.top);
  return QTransform(m[0], m[1], m[2], m[3], m[4], m[5])
      .mapRect(cell)
      .toAlignedRect()
      .adjusted(-1, -1, 1, 1);
}

// What painting `pending` can change in a back buffer that shows `shown`:
// where two whole recorded frames of the same length differ, the sprites in
// those places, where they were and where they are (every other pixel sees
// the same sprites in the same order); otherwise the whole buffer.
QRect ChangedArea(const QRect& whole, bool shownValid, const FrameRecord& shown,
                  const FrameRecord& pending) {
  if (!shownValid || !pending.cleared || !pending.comparable || !shown.comparable ||
      pending.clear != shown.clear || pending.count != shown.count) {
    return whole;
  }
  QRect changed;
  for (int32_t i = 0; i < pending.count; ++i) {
    if (!SameOp(pending.ops[i], shown.ops[i])) {
      changed |= Footprint(pending.ops[i]) | Footprint(shown.ops[i]);
    }
  }
  return changed & whole;
}

void PaintOp(QtRenderDevice* device, const SpriteOp& op) {
  const int width = op.source.right - op.source.left;
  const int height = op.source.bottom - op.source.top;
  if (width <= 0 || height <= 0) return;
  const float* m = op.transform;
  device->painter.setTransform(QTransform(m[0], m[1], m[2], m[3], m[4], m[5]));
  if (op.colour == 0xFFFFFFFFu) {
    device->painter.drawImage(QPointF(0.0, 0.0), op.texture->image,
                              QRectF(op.source.left, op.source.top, width, height));
  } else {
    const int border = QtTexture::kTintBorder;
    device->painter.drawImage(QPointF(0.0, 0.0), TintedImage(op.texture, op.colour, op.source),
                              QRectF(border, border, width, height));
  }
}

void CopyFrame(const FrameRecord& from, FrameRecord* to) {
  to->cleared = from.cleared;
  to->clear = from.clear;
  to->comparable = from.comparable;
  to->count = from.count;
  std::memcpy(to->ops, from.ops, sizeof(SpriteOp) * static_cast<size_t>(from.count));
}

// A texel of a decoded picture as the texture holds it: exactly the key
// becomes transparent black, everything else is opaque.
uint32_t KeyedTexel(uint32_t argb, uint32_t colourKey) {
  return argb == colourKey ? 0x00000000u : (argb | 0xFF000000u);
}

// The program's pictures are uncompressed 4- and 8-bit palette bitmaps; they
// are decoded here straight into the texture's keyed texels, in one pass and
// one image of the final size (the general decoder makes an indexed image
// and a converted copy of it, and starts threads to convert). Anything else
// is left to the general decoder: false.
bool DecodePaletteBitmap(const uint8_t* bytes, size_t size, uint32_t colourKey, QImage* out) {
  using platform::ReadLittleEndian16;
  using platform::ReadLittleEndian32;
  constexpr size_t kFileHeader = 14;
  constexpr size_t kInfoHeader = 40;
  if (size < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint8_t* info = bytes + kFileHeader;
  const uint32_t pixelOffset = ReadLittleEndian32(bytes + 10);
  const int32_t width = static_cast<int32_t>(ReadLittleEndian32(info + 4));
  const int32_t rawHeight = static_cast<int32_t>(ReadLittleEndian32(info + 8));
  const uint32_t bits = ReadLittleEndian16(info + 14);
  uint32_t colours = ReadLittleEndian32(info + 32);
  if (ReadLittleEndian32(info) != kInfoHeader || ReadLittleEndian16(info + 12) != 1 ||
      ReadLittleEndian32(info + 16) != 0)
    return false;
  if (bits != 4 && bits != 8) return false;
  if (colours == 0) colours = 1u << bits;
  if (colours > (1u << bits) || width <= 0 || width > 16384 || rawHeight == 0 ||
      rawHeight < -16384 || rawHeight > 16384) {
    return false;
  }
  const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
  const size_t rowBytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  if (kFileHeader + kInfoHeader + colours * 4 > pixelOffset || pixelOffset > size ||
      rowBytes * static_cast<size_t>(height) > size - pixelOffset) {
    return false;
  }
  uint32_t palette[256];
  const uint8_t* entry = bytes + kFileHeader + kInfoHeader;
  for (uint32_t i = 0; i < colours; ++i, entry += 4) {
    palette[i] = KeyedTexel(0xFF000000u | (ReadLittleEndian32(entry) & 0x00FFFFFFu), colourKey);
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return false;
  for (int32_t row = 0; row < height; ++row) {
    // Rows are stored bottom up unless the height is negative.
    const uint8_t* in = bytes + pixelOffset +
                        rowBytes * static_cast<size_t>(rawHeight < 0 ? row : height - 1 - row);
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t index = bits == 8 ? in[x] : (x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F);
      // An index past the palette: the general decoder's business.
      if (index >= colours) return false;
      line[x] = palette[index];
    }
  }
  *out = image;
  return true;
}

// A new device's preparation, on a thread of its own beside the rest of the
// start-up (the first touch of a megabyte of fresh memory cost the main
// thread a millisecond and more): the back buffer's first fill, every pixel
// opaque black, page by page as the fill faults them in (making them
// resident in one request holds the process's memory map, and the main
// thread's own allocations waited for it, which took back all the time it
// saved); and for the first device, the tint arena (null when it cannot be
// had: the copies then take memory of their own).
void PrepareDevice(QtRenderDevice* device, uchar* bits, size_t bytes, bool makeArena) {
  std::fill_n(reinterpret_cast<uint32_t*>(bits), bytes / sizeof(uint32_t), 0xFF000000u);
  if (makeArena) device->tintArena = MapTouchedMemory(kTintArenaBytes);
}

// Gives the platform the tint arena a device's thread made, once the thread
// has ended.
void HandOverTintArena(QtRenderDevice* device) {
  if (device->tintArena == nullptr) return;
  QtPlatform::TintArena& arena = GetQtPlatform().tintArena;
  arena.memory = device->tintArena;
  arena.size = kTintArenaBytes;
  device->tintArena = nullptr;
}

// Before any use of the back buffer or its painter: its first fill done
// and the painter open.
void MakeReady(QtRenderDevice* device) {
  if (device->ready) return;
  if (device->preparing.joinable()) device->preparing.join();
  device->ready = true;
  HandOverTintArena(device);
  device->painter.begin(&device->backBuffer);
  device->painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  device->painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Paints the recorded frame into the back buffer unless the back buffer
// already shows exactly that frame. Returns whether anything changed.
bool PaintPendingFrame(QtRenderDevice* device) {
  if (device == nullptr || device->pendingPainted) return false;
  MakeReady(device);
  device->pendingPainted = true;
  FrameRecord& pending = device->pending;
  if (device->shownValid && pending.cleared && SameFrame(pending, device->shown)) {
    pending.count = 0;
    return false;
  }
  device->changed |=
      ChangedArea(device->backBuffer.rect(), device->shownValid, device->shown, pending);
  QPainter& painter = device->painter;
  if (pending.cleared) {
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(device->backBuffer.rect(), QColor::fromRgba(pending.clear));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  for (int32_t i = 0; i < pending.count; ++i) PaintOp(device, pending.ops[i]);
  painter.resetTransform();
  // Only a frame painted from a clear stands for the whole picture.
  device->shownValid = pending.cleared;
  CopyFrame(pending, &device->shown);
  pending.count = 0;
  pending.cleared = false;
  pending.comparable = true;
  return true;
}

}  // namespace

const QImage* PresentedImage(const QtWindow* window) {
  if (window->presenter == nullptr) return nullptr;
  MakeReady(window->presenter);
  return &window->presenter->backBuffer;
}

void DetachPresenter(QtWindow* window) {
  if (window->presenter != nullptr) window->presenter->window = nullptr;
  window->presenter = nullptr;
  window->presented = false;
}

}  // namespace qtbackend

namespace platform {

using qtbackend::DeviceOf;
using qtbackend::QtRenderDevice;
using qtbackend::QtTexture;
using qtbackend::TextureOf;

GraphicsSystemHandle OpenGraphicsSystem() {
  // Fonts and the screen need the application; painting into images does not.
  if (qtbackend::EnsureApplication() == nullptr) return nullptr;
  return reinterpret_cast<GraphicsSystemHandle>(&qtbackend::GetQtPlatform().graphicsSystem);
}

void ReleaseGraphicsSystem(GraphicsSystemHandle /*system*/) {
  // The system is the back end's own and lives as long as the process.
}

RenderDeviceHandle CreateRenderDevice(GraphicsSystemHandle system, WindowHandle window,
                                      int32_t* targetWidth, int32_t* targetHeight) {
  qtbackend::QtWindow* owner = qtbackend::FindWindow(window);
  if (system == nullptr || owner == nullptr) return nullptr;
  // Default-initialised: the two frame records' sprites beyond their counts
  // mean nothing, and a zero fill would make all of their pages resident.
  auto* device = new QtRenderDevice;
  device->backBuffer =
      QImage(owner->clientWidth, owner->clientHeight, QImage::Format_ARGB32_Premultiplied);
  if (device->backBuffer.isNull()) {
    delete device;
    return nullptr;
  }
  // Taken here, on this thread: asking the image for its bits may detach it.
  uchar* bits = device->backBuffer.bits();
  const auto bytes = static_cast<size_t>(device->backBuffer.sizeInBytes());
  // The first device's thread also makes the tint arena.
  qtbackend::QtPlatform::TintArena& arena = qtbackend::GetQtPlatform().tintArena;
  const bool makeArena = !arena.asked;
  arena.asked = true;
  try {
    device->preparing = std::thread([device, bits, bytes, makeArena] {
      qtbackend::YieldToMainThread();
      qtbackend::PrepareDevice(device, bits, bytes, makeArena);
    });
  } catch (const std::system_error&) {
    qtbackend::PrepareDevice(device, bits, bytes, makeArena);
  }
  // A window shows the frames of its newest device.
  if (owner->presenter != nullptr) owner->presenter->window = nullptr;
  owner->presenter = device;
  owner->presented = false;
  device->window = owner;
  if (targetWidth != nullptr) *targetWidth = device->backBuffer.width();
  if (targetHeight != nullptr) *targetHeight = device->backBuffer.height();
  return reinterpret_cast<RenderDeviceHandle>(device);
}

void ReleaseRenderDevice(RenderDeviceHandle handle) {
  QtRenderDevice* device = DeviceOf(handle);
  if (device == nullptr) return;
  if (device->preparing.joinable()) device->preparing.join();
  qtbackend::HandOverTintArena(device);
  if (device->painter.isActive()) device->painter.end();
  if (device->window != nullptr) {
    qtbackend::QtWindow* window = device->window;
    qtbackend::DetachPresenter(window);
    window->view->update();
  }
  delete device;
}

void ClearTarget(RenderDeviceHandle handle, uint32_t argb) {
  QtRenderDevice* device = DeviceOf(handle);
  if (device == nullptr) return;
  // A clear starts a new frame: whatever was recorded before it is covered.
  qtbackend::FrameRecord& pending = device->pending;
  pending.cleared = true;
  pending.clear = argb;
  pending.comparable = true;
  pending.count = 0;
  device->pendingPainted = false;
}

bool BeginScene(RenderDeviceHandle handle) { return DeviceOf(handle) != nullptr; }

void EndScene(RenderDeviceHandle /*handle*/) {
  // The painter draws at once; there is nothing to finish.
}

void PresentTarget(RenderDeviceHandle handle) {
  QtRenderDevice* device = DeviceOf(handle);
  if (device == nullptr) return;
  const bool changed = qtbackend::PaintPendingFrame(device);
  if (device->window == nullptr) return;
  // The window already shows this very frame: nothing to present.
  if (!changed && device->window->presented) return;
  // A window's first frame from this device is shown whole; after it, only
  // what changed.
  const QRect part = device->window->presented ? device->changed : device->backBuffer.rect();
  device->changed = QRect();
  device->window->presented = true;
  ++device->presentCount;
  // Painted now rather than at Qt's next turn, so the frame reaches the
  // screen before the frame loop goes on.
  qtbackend::GameView* view = device->window->view;
  if (view->isVisible()) view->RepaintPicturePart(part);
}

void DecodeTexturesAhead(const PictureBytes* pictures, int32_t count, uint32_t colourKey) {
  qtbackend::QtPlatform& platform = qtbackend::GetQtPlatform();
  // Asked once, at the start; a second request is left to the calls.
  if (pictures == nullptr || platform.picturesAheadCount > 0) {
    return;
  }
  const int32_t kept = std::min(count, kMaxTexturesAhead);
  for (int32_t i = 0; i < kept; ++i) {
    platform.picturesAhead[i].bytes = pictures[i].bytes;
    platform.picturesAhead[i].size = pictures[i].size;
  }
  platform.picturesAheadCount = kept;
  platform.picturesAheadKey = colourKey;
  // Asked before Qt's application exists, the decoding starts once it is
  // set up (StartPicturesAhead): beside Qt's own start, whose loading of
  // libraries and fonts maps memory, the thread's page faults only slowed
  // both down.
  if (platform.application != nullptr) qtbackend::StartPicturesAhead();
}

}  // namespace platform

namespace qtbackend {

void StartPicturesAhead() {
  QtPlatform& platform = GetQtPlatform();
  if (platform.picturesAheadCount == 0 || platform.picturesAheadStarted) return;
  platform.picturesAheadStarted = true;
  // Only the back end's own decoder runs there; whatever it does not
  // decode, Qt's decoder takes at the call.
  platform.picturesAheadThread = std::thread([&platform] {
    YieldToMainThread();
    for (int i = 0; i < platform.picturesAheadCount; ++i) {
      qtbackend::QtPlatform::PictureAhead& picture = platform.picturesAhead[i];
      QImage texels;
      if (picture.bytes != nullptr && picture.size <= 0x7FFFFFFF &&
          qtbackend::DecodePaletteBitmap(picture.bytes, picture.size, platform.picturesAheadKey,
                                         &texels)) {
        picture.texels = texels;
      }
    }
  });
  // A start-up that ends before every picture was taken still ends the
  // thread before the process does.
  std::atexit([] {
    QtPlatform& ending = GetQtPlatform();
    if (ending.picturesAheadThread.joinable()) ending.picturesAheadThread.join();
  });
}

}  // namespace qtbackend

namespace platform {

TextureHandle CreateTextureFromImage(RenderDeviceHandle device, const uint8_t* bytes, size_t size,
                                     uint32_t colourKey) {
  if (device == nullptr || bytes == nullptr || size == 0 || size > 0x7FFFFFFF) return nullptr;
  QImage texels;
  qtbackend::QtPlatform& platform = qtbackend::GetQtPlatform();
  if (platform.picturesAheadThread.joinable()) platform.picturesAheadThread.join();
  if (colourKey == platform.picturesAheadKey) {
    for (int i = 0; i < platform.picturesAheadCount; ++i) {
      qtbackend::QtPlatform::PictureAhead& picture = platform.picturesAhead[i];
      if (picture.bytes == bytes && picture.size == size && !picture.texels.isNull()) {
        // Taken once: a second texture of the same bytes is decoded afresh.
        texels = std::move(picture.texels);
        picture.texels = QImage();
        break;
      }
    }
  }
  if (texels.isNull() && !qtbackend::DecodePaletteBitmap(bytes, size, colourKey, &texels)) {
    QImage decoded = QImage::fromData(bytes, static_cast<int>(size));
    if (decoded.isNull()) return nullptr;
    decoded.convertTo(QImage::Format_ARGB32);
    // Exactly the key becomes transparent black; everything else is opaque.
    for (int y = 0; y < decoded.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(decoded.scanLine(y));
      for (int x = 0; x < decoded.width(); ++x) line[x] = qtbackend::KeyedTexel(line[x], colourKey);
    }
    // With only those two alphas the straight and premultiplied forms agree.
    decoded.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    texels = decoded;
  }
  auto* texture = new QtTexture();
  texture->image = texels;
  return reinterpret_cast<TextureHandle>(texture);
}

bool GetTextureSize(TextureHandle handle, int32_t* width, int32_t* height) {
  QtTexture* texture = TextureOf(handle);
  if (texture == nullptr || width == nullptr || height == nullptr) return false;
  *width = texture->image.width();
  *height = texture->image.height();
  return true;
}

void ReleaseTexture(TextureHandle handle) { delete TextureOf(handle); }

SpriteBatchHandle CreateSpriteBatch(RenderDeviceHandle device) {
  if (device == nullptr) return nullptr;
  auto* batch = new qtbackend::QtSpriteBatch();
  batch->device = DeviceOf(device);
  return reinterpret_cast<SpriteBatchHandle>(batch);
}

void ReleaseSpriteBatch(SpriteBatchHandle batch) {
  delete reinterpret_cast<qtbackend::QtSpriteBatch*>(batch);
}

void BeginSpriteBatch(SpriteBatchHandle handle) {
  auto* batch = reinterpret_cast<qtbackend::QtSpriteBatch*>(handle);
  if (batch == nullptr) return;
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  std::memcpy(batch->device->transform, identity, sizeof identity);
}

void SetSpriteTransform(SpriteBatchHandle handle, const Matrix4& transform) {
  auto* batch = reinterpret_cast<qtbackend::QtSpriteBatch*>(handle);
  if (batch == nullptr) return;
  // Row vectors: x' = x·m00 + y·m10 + m30, y' = x·m01 + y·m11 + m31, which
  // is QTransform's own layout.
  const auto& m = transform.m;
  float* t = batch->device->transform;
  t[0] = m[0][0];
  t[1] = m[0][1];
  t[2] = m[1][0];
  t[3] = m[1][1];
  t[4] = m[3][0];
  t[5] = m[3][1];
}

void DrawSprite(SpriteBatchHandle handle, TextureHandle textureHandle, const SpriteRect& source,
                uint32_t colour) {
  auto* batch = reinterpret_cast<qtbackend::QtSpriteBatch*>(handle);
  QtTexture* texture = TextureOf(textureHandle);
  if (batch == nullptr || texture == nullptr) return;
  if (source.right - source.left <= 0 || source.bottom - source.top <= 0) return;
  qtbackend::QtRenderDevice* device = batch->device;
  qtbackend::FrameRecord& pending = device->pending;
  // A frame larger than the record is painted as it goes and never compared.
  if (pending.count == qtbackend::FrameRecord::kMaxOps) {
    device->pendingPainted = false;
    qtbackend::PaintPendingFrame(device);
    pending.comparable = false;
  }
  qtbackend::SpriteOp& op = pending.ops[pending.count++];
  op.texture = texture;
  op.source = source;
  op.colour = colour;
  std::memcpy(op.transform, device->transform, sizeof op.transform);
  device->pendingPainted = false;
}

void EndSpriteBatch(SpriteBatchHandle /*handle*/) {
  // The recorded sprites are painted when the frame is presented.
}

FontHandle CreateTextFont(RenderDeviceHandle device, int32_t height, int32_t weight) {
  if (device == nullptr || qtbackend::EnsureApplication() == nullptr) return nullptr;
  auto* font = new qtbackend::QtFont();
  font->device = DeviceOf(device);
  font->font = QApplication::font();
  font->font.setPixelSize(std::max(1, height));
  // Both speak the same 100-to-900 weight scale; 0 asks for the normal one.
  font->font.setWeight(weight <= 0 ? QFont::Normal
                                   : static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  return reinterpret_cast<FontHandle>(font);
}

void ReleaseTextFont(FontHandle font) { delete reinterpret_cast<qtbackend::QtFont*>(font); }

void DrawTextLine(FontHandle handle, const char* text, int32_t x, int32_t y, uint32_t colour) {
  auto* font = reinterpret_cast<qtbackend::QtFont*>(handle);
  if (font == nullptr || text == nullptr) return;
  // Text is not recorded: paint what came before it, and never skip this frame.
  font->device->pendingPainted = false;
  qtbackend::PaintPendingFrame(font->device);
  font->device->shownValid = false;
  font->device->changed = font->device->backBuffer.rect();
  QPainter& painter = font->device->painter;
  const QTransform transform = painter.transform();
  painter.resetTransform();
  painter.setFont(font->font);
  painter.setPen(QColor::fromRgba(colour));
  if (font->ascent < 0) font->ascent = QFontMetrics(font->font).ascent();
  painter.drawText(QPointF(x, y + font->ascent), QString::fromUtf8(text));
  painter.setTransform(transform);
}

}  // namespace platform

namespace qttest {

QImage BackBufferImage(platform::RenderDeviceHandle device) {
  qtbackend::PaintPendingFrame(reinterpret_cast<qtbackend::QtRenderDevice*>(device));
  qtbackend::QtRenderDevice* found = qtbackend::DeviceOf(device);
  if (found == nullptr) return QImage();
  qtbackend::MakeReady(found);
  // A deep copy: the open painter keeps writing into the buffer itself.
  return found->backBuffer.copy();
}

QImage PresentedClientImage(platform::WindowHandle window) {
  QWidget* view = ClientWidget(window);
  return view != nullptr ? view->grab().toImage() : QImage();
}

QImage TextureImage(platform::TextureHandle texture) {
  qtbackend::QtTexture* found = qtbackend::TextureOf(texture);
  return found != nullptr ? found->image.copy() : QImage();
}

int PresentCount(platform::RenderDeviceHandle device) {
  const qtbackend::QtRenderDevice* found = qtbackend::DeviceOf(device);
  return found != nullptr ? found->presentCount : 0;
}

size_t TintArenaUsed() { return qtbackend::GetQtPlatform().tintArena.used; }

int TintedCopyCount(platform::TextureHandle texture) {
  qtbackend::QtTexture* found = qtbackend::TextureOf(texture);
  return found != nullptr ? found->tintCount : 0;
}

}  // namespace qttest
