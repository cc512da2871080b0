// The graphics target of the main window: clear, scene, present; textures
// made from bitmap bytes with a colour key; the sprite batch; a font.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace platform {

struct GraphicsSystemObject;
struct RenderDeviceObject;
struct TextureObject;
struct SpriteBatchObject;
struct FontObject;
using GraphicsSystemHandle = GraphicsSystemObject*;
using RenderDeviceHandle = RenderDeviceObject*;
using TextureHandle = TextureObject*;
using SpriteBatchHandle = SpriteBatchObject*;
using FontHandle = FontObject*;

// Row-vector convention: a point (x, y, 0, 1) maps to p · m.
struct Matrix4 {
  float m[4][4];
};

// The graphics service itself; null when there is none.
GraphicsSystemHandle OpenGraphicsSystem();
void ReleaseGraphicsSystem(GraphicsSystemHandle system);

// A render target the size of the window's client area at this moment, drawn
// stretched to the whole client area when presented. Null on failure.
RenderDeviceHandle CreateRenderDevice(GraphicsSystemHandle system, WindowHandle window,
                                      int32_t* targetWidth, int32_t* targetHeight);
void ReleaseRenderDevice(RenderDeviceHandle device);
void ClearTarget(RenderDeviceHandle device, uint32_t argb);
// False when the scene cannot begin.
bool BeginScene(RenderDeviceHandle device);
void EndScene(RenderDeviceHandle device);
void PresentTarget(RenderDeviceHandle device);

// Pictures that CreateTextureFromImage will be asked for, in their bitmaps'
// bytes (resources that stay readable for the whole run) with one colour key.
// A back end may decode them beside other work of the start-up, and
// CreateTextureFromImage with the same bytes, size and key then takes what
// was decoded. Nothing is reported here: a picture that does not decode
// fails at CreateTextureFromImage, as without this call. At most
// kMaxTexturesAhead pictures; more are left to CreateTextureFromImage.
struct PictureBytes {
  const uint8_t* bytes;
  size_t size;
};
inline constexpr int32_t kMaxTexturesAhead = 8;
void DecodeTexturesAhead(const PictureBytes* pictures, int32_t count, uint32_t colourKey);

// A texture from the bytes of a bitmap: texels of exactly colourKey become
// transparent black, all others opaque. Null when the bytes do not decode.
TextureHandle CreateTextureFromImage(RenderDeviceHandle device, const uint8_t* bytes, size_t size,
                                     uint32_t colourKey);
bool GetTextureSize(TextureHandle texture, int32_t* width, int32_t* height);
void ReleaseTexture(TextureHandle texture);

// A sprite's texel rectangle: right = left + width, bottom = top + height.
// Unlike Rect it has no member initialisers, so the sprite queue's commands
// and a back end's record of a frame, 8192 of each, write nothing when made
// and the pages a frame does not use stay out of memory.
struct SpriteRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// The most sprites one frame draws: the sprite queue holds this many, and a
// back end that records a frame to compare it with the next sizes its record so.
inline constexpr int32_t kMaxSpritesPerFrame = 8192;

SpriteBatchHandle CreateSpriteBatch(RenderDeviceHandle device);
void ReleaseSpriteBatch(SpriteBatchHandle batch);
void BeginSpriteBatch(SpriteBatchHandle batch);
void SetSpriteTransform(SpriteBatchHandle batch, const Matrix4& transform);
// Draws the source rectangle with its top-left corner at the transform's
// origin, each texel multiplied channel by channel by the ARGB colour.
void DrawSprite(SpriteBatchHandle batch, TextureHandle texture, const SpriteRect& source,
                uint32_t colour);
void EndSpriteBatch(SpriteBatchHandle batch);

// A font of the given pixel height and weight in the default face.
FontHandle CreateTextFont(RenderDeviceHandle device, int32_t height, int32_t weight);
void ReleaseTextFont(FontHandle font);
// Draws UTF-8 text with its top-left corner at (x, y), not clipped.
void DrawTextLine(FontHandle font, const char* text, int32_t x, int32_t y, uint32_t colour);

}  // namespace platform
