// What the OpenAL Soft audio back end exposes beyond platform/audio.h, for
// its own tests: the gain it gives an attenuation, and a buffer's AL source.
#pragma once
#include <cstdint>

#include "platform/audio.h"

namespace platform {

// gain = 10^(attenuation / 2000), and exactly 0 at DSBVOLUME_MIN, so that
// the published "silence" is silent rather than 100 dB down.
float GainForAttenuation(int32_t hundredthsOfDecibel);

// The AL source name behind a buffer, 0 for none.
uint32_t OpenAlSourceOf(SoundBufferHandle buffer);

}  // namespace platform
