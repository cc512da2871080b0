// The window icon, icon 500: two cards on a rounded square of table green.
#pragma once
#include <QImage>

namespace assetgen {

// The master picture, size x size, ARGB with a transparent surround.
QImage DrawIcon(int size);

}  // namespace assetgen
