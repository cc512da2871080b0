// Pictures for a person to look at: the written bitmaps read back the way
// the game loads them and drawn as the game draws them, with tints and
// shadows, on the table green.
#pragma once
#include <QString>

namespace assetgen {

// Reads resDir/bitmaps/400.bmp ... 404.bmp and writes PNGs into outDir.
void WritePreviews(const QString& resDir, const QString& outDir);

}  // namespace assetgen
