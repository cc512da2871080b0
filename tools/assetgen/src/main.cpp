// flipwell-assetgen: draws the bitmaps and the icon and synthesises the
// waves that res/ embeds, and writes them below a repository root.
//
//   flipwell-assetgen [--out ROOT] [--preview DIR]
//
// ROOT defaults to the current directory; the files land in ROOT/res/.
// With --preview, enlarged pictures of the results as the game shows them
// are written to DIR as well.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <stdexcept>

#include "bmp_file.h"
#include "card_sheet.h"
#include "glyph_sheets.h"
#include "icon.h"
#include "preview.h"
#include "raster.h"
#include "sounds.h"
#include "wave_file.h"

namespace {

using namespace assetgen;

void WriteBitmap(const QString& res, int id, const QImage& picture, int bitsPerPixel) {
  IndexedImage indexed = Quantise(picture, 1 << bitsPerPixel);
  int used = 0;
  for (size_t i = 1; i < indexed.palette.size(); ++i)
    for (uint8_t v : indexed.indices)
      if (v == i) {
        ++used;
        break;
      }
  QString path = res + QString("/bitmaps/%1.bmp").arg(id);
  WriteBmp(path, indexed, bitsPerPixel);
  std::printf("%s: %dx%d, %d bpp, %d colours besides the key, largest quantisation step %d\n",
              qPrintable(path), indexed.width, indexed.height, bitsPerPixel, used,
              QuantisationError(picture, indexed));
}

void WriteSound(const QString& res, int id, const Sound& sound) {
  QString path = res + QString("/waves/%1.wav").arg(id);
  WriteWave(path, sound.layout, sound.sampleBytes);
  std::printf("%s: %d ch, %d Hz, %d bit, %zu sample bytes\n", qPrintable(path),
              sound.layout.channels, sound.layout.samplesPerSecond, sound.layout.bitsPerSample,
              sound.sampleBytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  // The generator needs fonts but no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QString root = ".";
  QString preview;
  for (int i = 1; i < argc; ++i) {
    QString arg = argv[i];
    if (arg == "--out" && i + 1 < argc)
      root = argv[++i];
    else if (arg == "--preview" && i + 1 < argc)
      preview = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--out ROOT] [--preview DIR]\n", argv[0]);
      return 2;
    }
  }

  try {
    const QString res = root + "/res";
    for (const char* sub : {"bitmaps", "waves", "icons/master"}) QDir().mkpath(res + "/" + sub);

    WriteBitmap(res, 400, DrawCardSheet(), 8);
    WriteBitmap(res, 401, DrawDigitStrip(), 8);
    WriteBitmap(res, 402, DrawButtonSheet(), 4);
    WriteBitmap(res, 403, DrawRankingPanel(), 8);
    WriteBitmap(res, 404, DrawTurnLabel(), 8);

    QImage master = DrawIcon(1024).convertToFormat(QImage::Format_ARGB32);
    if (!master.save(res + "/icons/master/flipwell-1024.png"))
      throw std::runtime_error("cannot write the master icon");
    // The window icon is drawn afresh at its own size rather than scaled,
    // so its fine lines stay sharp. 128 pixels: a task bar shows it at 64
    // at most, twice that on a doubled screen; the 256 it was took 3 ms of
    // every start to decode, and four times the window property.
    QImage icon = DrawIcon(128).convertToFormat(QImage::Format_ARGB32);
    if (!icon.save(res + "/icons/500.png")) throw std::runtime_error("cannot write icon 500");
    std::printf("%s/icons/500.png and icons/master/flipwell-1024.png written\n", qPrintable(res));

    WriteSound(res, 300, CardTurn());
    WriteSound(res, 301, PairTaken());
    WriteSound(res, 303, Fanfare());
    WriteSound(res, 304, Music());

    if (!preview.isEmpty()) {
      WritePreviews(res, preview);
      std::printf("previews in %s\n", qPrintable(preview));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flipwell-assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
