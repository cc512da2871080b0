/*
 * Turns floating-point samples into PCM bytes and wraps such bytes in a RIFF wave file. The
 * converters run first, and their output must match the bit depth and channel count in the layout
 * given to the writer, which checks only that the bytes form whole frames. Failures to open the
 * file or to fit the frame size are thrown as exceptions.
 */
#include "wave_file.h"
#include "little_endian.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

namespace {

void PutId(std::vector<uint8_t>* out, const char* id) { out->insert(out->end(), id, id + 4); }

}  // namespace

void WriteWave(const QString& path, const WaveLayout& layout, const std::vector<uint8_t>& samples) {
  // Bytes per frame, one sample for each channel: 2 channels at 8 bits give 2.
  const uint32_t blockAlign = layout.channels * layout.bitsPerSample / 8;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size());
  if (dataBytes % blockAlign != 0)
    throw std::runtime_error("WriteWave: sample bytes are not whole frames");

  std::vector<uint8_t> body;  // everything after the RIFF size field
  PutId(&body, "WAVE");
  PutId(&body, "fmt ");
  Put32(&body, layout.fmtWithExtraSize ? 18 : 16);
  Put16(&body, 1);  // WAVE_FORMAT_PCM
  Put16(&body, layout.channels);
  Put32(&body, layout.samplesPerSecond);
  Put32(&body, layout.samplesPerSecond * blockAlign);
  Put16(&body, blockAlign);
  Put16(&body, layout.bitsPerSample);
  if (layout.fmtWithExtraSize) Put16(&body, 0);
  if (layout.factChunk) {
    PutId(&body, "fact");
    Put32(&body, 4);
    Put32(&body, dataBytes / blockAlign);
  }
  PutId(&body, "data");
  Put32(&body, dataBytes);
  body.insert(body.end(), samples.begin(), samples.end());
  // The data length written above leaves the pad out; 0x80 is the silent level of unsigned 8-bit
  // sound.
  if (dataBytes % 2 == 1) body.push_back(layout.bitsPerSample == 8 ? 0x80 : 0);

  std::vector<uint8_t> out;
  PutId(&out, "RIFF");
  // The body is built first because this size counts it whole, from "WAVE" to any pad byte.
  Put32(&out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write " + path.toStdString());
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<qint64>(out.size()));
}

std::vector<uint8_t> To16Bit(const std::vector<double>& samples) {
  std::vector<uint8_t> out;
  out.reserve(samples.size() * 2);
  for (double s : samples) {
    // Scaling by 32767 keeps the range symmetric, so -1.0 becomes -32767 and -32768 never occurs.
    long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out.push_back(u & 0xFF);
    out.push_back(u >> 8);
  }
  return out;
}

std::vector<uint8_t> To8Bit(const std::vector<double>& samples, bool dither) {
  std::vector<uint8_t> out;
  out.reserve(samples.size());
  uint32_t state = 0x2545F491u;
  auto uniform = [&state]() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits give a value from 0 to just under 1.
    return (state >> 8) / 16777216.0;
  };
  for (double s : samples) {
    double v = std::clamp(s, -1.0, 1.0) * 127.0;
    // The difference of two draws stays within half a step either way and averages zero.
    if (dither) v += (uniform() - uniform()) * 0.5;
    long q = std::lround(v) + 128;
    // Silence lands on 128, -1.0 on 1 and 1.0 on 255 without dither.
    out.push_back(static_cast<uint8_t>(std::clamp<long>(q, 1, 255)));
  }
  return out;
}

}  // namespace assetgen
