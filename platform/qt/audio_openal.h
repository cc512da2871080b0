// What the OpenAL Soft audio back end exposes beyond platform/audio.h: the
// gain it gives an attenuation, and for the back end's start, opening the
// output ahead. Its tests' look at the AL source behind a buffer is in
// qt_test_access.h.
#pragma once
#include <cstdint>

#include "platform/audio.h"

namespace platform {

// gain = 10^(attenuation / 2000), and exactly 0 at DSBVOLUME_MIN, so that
// the published "silence" is silent rather than 100 dB down.
float GainForAttenuation(int32_t hundredthsOfDecibel);

// Starts opening the default output on a thread of its own; the next
// OpenSoundOutput takes what it opened, and a failure there is that open's
// failure (the output is not tried again). Called once the program starts
// the window system.
void OpenSoundOutputAhead();

// Whether OpenAL Soft may open its ALSA back end with this value of
// ALSOFT_DRIVERS: unless the list names the back ends to try without ALSA (a
// list ending in a comma goes on to all the others). Null or empty: it may.
bool DriversMayIncludeAlsa(const char* drivers);

}  // namespace platform
