// The four wave resources, synthesised: the card turn (300), the pair taken
// (301), the result fanfare (303) and the background music loop (304).
#pragma once
#include <cstdint>
#include <vector>

#include "wave_file.h"

namespace assetgen {

struct Sound {
  WaveLayout layout;
  std::vector<uint8_t> sampleBytes;  // exactly the "data" body
};

// Mono 44100 Hz 16-bit, 26230 sample bytes (13115 samples, 0.30 s).
Sound CardTurn();
// Mono 44100 Hz 16-bit, 46510 sample bytes (23255 samples, 0.53 s).
Sound PairTaken();
// Mono 22050 Hz 8-bit, 10341 sample bytes (0.47 s), "fact" before "data".
Sound Fanfare();
// Stereo 11025 Hz 8-bit, 18-byte "fmt ", 1080450 sample bytes (49.0 s); the
// signal is periodic in its own length, so it loops without a seam.
Sound Music();

}  // namespace assetgen
