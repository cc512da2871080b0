/*
 * Builds the complete bitmap in memory, in file order, and opens the target only afterwards. A
 * wrong depth, a palette of the wrong size or an index too big for 4 bits therefore throws before
 * an existing file is truncated.
 */
#include "bmp_file.h"
#include "little_endian.h"

#include <QFile>
#include <stdexcept>
#include <vector>

namespace assetgen {

void WriteBmp(const QString& path, const IndexedImage& image, int bitsPerPixel) {
  if (bitsPerPixel != 8 && bitsPerPixel != 4)
    throw std::runtime_error("WriteBmp: 4 or 8 bits per pixel only");
  const uint32_t colours = 1u << bitsPerPixel;
  if (image.palette.size() != colours)
    throw std::runtime_error("WriteBmp: palette size does not match the depth");
  // Rounds the row's bits up to whole 32-bit words: 50 pixels at 4 bits are 200 bits, so 7 words
  // or 28 bytes, of which 25 hold pixels.
  const uint32_t stride = ((image.width * bitsPerPixel + 31) / 32) * 4;
  const uint32_t pixelBytes = stride * image.height;
  // The pixels start after both headers and the palette: byte 118 for 16 colours, 1078 for 256.
  const uint32_t offset = 14 + 40 + 4 * colours;

  std::vector<uint8_t> out;
  out.reserve(offset + pixelBytes);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  Put32(&out, offset + pixelBytes);
  Put16(&out, 0);
  Put16(&out, 0);
  Put32(&out, offset);
  // BITMAPINFOHEADER
  Put32(&out, 40);
  Put32(&out, image.width);
  Put32(&out, image.height);  // positive: rows stored bottom-up
  Put16(&out, 1);             // planes
  Put16(&out, bitsPerPixel);
  Put32(&out, 0);  // BI_RGB, uncompressed
  Put32(&out, pixelBytes);
  Put32(&out, 2835);  // 72 dots per inch, as pixels per metre
  Put32(&out, 2835);
  Put32(&out, colours);  // palette entries present
  Put32(&out, 0);        // all of them important
  // Palette entries are stored blue first, with a zero fourth byte.
  for (QRgb c : image.palette) {
    out.push_back(qBlue(c));
    out.push_back(qGreen(c));
    out.push_back(qRed(c));
    out.push_back(0);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    const uint8_t* row = &image.indices[static_cast<size_t>(y) * image.width];
    // Starting from zeros matters twice: the nibbles are ORed in, and the padding bytes are never
    // written otherwise.
    std::vector<uint8_t> packed(stride, 0);
    for (int x = 0; x < image.width; ++x) {
      if (bitsPerPixel == 8) {
        packed[x] = row[x];
      } else {
        if (row[x] > 15) throw std::runtime_error("WriteBmp: index beyond a 4-bit palette");
        packed[x / 2] |= (x % 2 == 0) ? (row[x] << 4) : row[x];
      }
    }
    out.insert(out.end(), packed.begin(), packed.end());
  }

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write " + path.toStdString());
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size()));
}

}  // namespace assetgen
