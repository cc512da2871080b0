// The audio service: a sound output opened for a window, and sound buffers
// that hold a whole sound each, with duplicates, locking, play and volume.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace platform {

// Published values of the sound constants the program speaks.
inline constexpr uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
inline constexpr uint32_t DSBPLAY_LOOPING = 0x1;
inline constexpr int32_t DSBVOLUME_MIN = -10000;
inline constexpr int32_t DSBVOLUME_MAX = 0;

// The sizes a buffer may have, as the published platform allows them.
inline constexpr uint32_t kSoundBufferMinBytes = 4;
inline constexpr uint32_t kSoundBufferMaxBytes = 0x0FFFFFFF;

struct SoundDeviceObject;
struct SoundBufferObject;
using SoundDeviceHandle = SoundDeviceObject*;
using SoundBufferHandle = SoundBufferObject*;

// The format record of a wave's "fmt " chunk, field by field. Only PCM
// with 8-bit unsigned or 16-bit signed samples, one or two channels, makes
// a buffer; see IsSupportedWaveFormat.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t averageBytesPerSecond = 0;
  uint16_t blockAlign = 0;  // bytes per sample frame, all channels
  uint16_t bitsPerSample = 0;
};

// What CreateSoundBuffer accepts. The average byte rate is informative only
// and is not checked, as the wave format itself treats it.
inline bool IsSupportedWaveFormat(const WaveFormat& format) {
  if (format.formatTag != WAVE_FORMAT_PCM) return false;
  if (format.channels != 1 && format.channels != 2) return false;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
  if (format.samplesPerSecond == 0 || format.samplesPerSecond > 0x7FFFFFFFu) return false;
  return format.blockAlign == format.channels * (format.bitsPerSample / 8);
}

// The sound output for the program's window, or null when there is none (no
// output device, or the platform refuses it). Buffers made on it stay
// usable until they are released, even after the output is closed.
SoundDeviceHandle OpenSoundOutput(WindowHandle window);
void CloseSoundOutput(SoundDeviceHandle device);

// The sizes of buffers that CreateSoundBuffer will be asked for and that are
// then filled whole, once each: the start-up's sounds. A back end may make
// the memory of those fills ready beside other work of the start-up; the
// lock of a buffer of one of these sizes then takes it. Asked before the
// output opens; nothing is reported here, and a size never asked for costs
// only its memory. At most kMaxSoundFillsAhead sizes; more are left to the
// locks.
inline constexpr int32_t kMaxSoundFillsAhead = 8;
void PrepareSoundFillsAhead(const uint32_t* bytes, int32_t count);

// A stopped buffer of this format holding `bytes` bytes of samples, at full
// level, position 0. Null when the format is not supported or the size lies
// outside kSoundBufferMinBytes..kSoundBufferMaxBytes.
SoundBufferHandle CreateSoundBuffer(SoundDeviceHandle device, const WaveFormat& format,
                                    uint32_t bytes);
// A second buffer on the same sample memory, with its own play position,
// status and volume (starting at the source's volume). Null when the
// platform cannot duplicate; the caller may then make a buffer of its own.
SoundBufferHandle DuplicateSoundBuffer(SoundDeviceHandle device, SoundBufferHandle source);

// Gives write access to `bytes` bytes from `offset`: the first part runs to
// the buffer's end at most, the rest (if any) wraps to its start as the
// second part. Fails for a lost buffer, an empty or oversized range, or one
// already locked. A back end whose samples cannot be read back (OpenAL's)
// takes whole-buffer locks only, which is all that filling a sound needs;
// what a lock hands out need not hold the samples the buffer plays. The
// samples written count once UnlockSoundBuffer returns.
bool LockSoundBuffer(SoundBufferHandle buffer, uint32_t offset, uint32_t bytes, void** part1,
                     uint32_t* bytes1, void** part2, uint32_t* bytes2);
// Takes back the parts as LockSoundBuffer gave them.
bool UnlockSoundBuffer(SoundBufferHandle buffer, void* part1, uint32_t bytes1, void* part2,
                       uint32_t bytes2);

// Starts the buffer from its current position. A buffer played once stops
// by itself at its end and starts from its beginning when played again; a
// looping one plays until stopped. Playing a buffer that already plays only
// changes whether it loops. Fails for a lost buffer.
bool PlaySoundBuffer(SoundBufferHandle buffer, bool looping);
// Stops the buffer where it is; RewindSoundBuffer moves it back to 0.
bool StopSoundBuffer(SoundBufferHandle buffer);
bool RewindSoundBuffer(SoundBufferHandle buffer);

// Status bits: DSBSTATUS_PLAYING while it sounds, DSBSTATUS_BUFFERLOST when
// the platform took its sample memory away.
bool GetSoundBufferStatus(SoundBufferHandle buffer, uint32_t* status);
// Gives a lost buffer its memory back; its samples must be written again.
bool RestoreSoundBuffer(SoundBufferHandle buffer);

// Attenuation in hundredths of a decibel, DSBVOLUME_MIN (silence) to
// DSBVOLUME_MAX (full level); a value outside that range fails.
bool SetSoundBufferVolume(SoundBufferHandle buffer, int32_t hundredthsOfDecibel);

// Stops and frees the buffer; duplicates of it keep the shared samples.
void ReleaseSoundBuffer(SoundBufferHandle buffer);

}  // namespace platform
