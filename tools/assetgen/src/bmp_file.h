// Writes palettised Windows bitmaps the way the game's resources hold them.
#pragma once
#include <QString>

#include "raster.h"

namespace assetgen {

// Writes a BITMAPFILEHEADER, a 40-byte BITMAPINFOHEADER, the palette and the
// rows bottom-up, each padded to four bytes. bitsPerPixel is 8 (a palette of
// 256 entries) or 4 (16 entries, two texels a byte, the left one in the high
// nibble). The image's palette must have exactly 2^bitsPerPixel entries.
void WriteBmp(const QString& path, const IndexedImage& image, int bitsPerPixel);

}  // namespace assetgen
