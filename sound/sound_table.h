// SoundTable: the sound device and 256 numbered slots of effect or music
// sounds, with one volume per class.
#pragma once
#include <cstdint>

struct SndObj;

namespace platform {
struct SoundDeviceObject;
struct WindowObject;
using SoundDeviceHandle = SoundDeviceObject*;
using WindowHandle = WindowObject*;
}  // namespace platform

struct SoundSlot {
  bool inUse = false;
  bool isMusic = false;     // music: 1 buffer, loops, follows musicVolume
  SndObj* sound = nullptr;  // owned while inUse
};

inline constexpr int32_t kSoundSlotCount = 256;

struct SoundTable {
  platform::SoundDeviceHandle device = nullptr;
  SoundSlot slots[kSoundSlotCount];
  int32_t musicVolume = 0;   // percent
  int32_t effectVolume = 0;  // percent
};

SoundTable& GetSoundTable();
// Opens the device for the window whose sounds it plays (the main window).
bool OpenSoundDevice(SoundTable& table, platform::WindowHandle window);
bool ReleaseSounds(SoundTable& table);
bool LoadSoundSlot(SoundTable& table, int32_t slot, uint16_t resourceId, bool isMusic);
bool SetEffectVolume(SoundTable& table, int32_t percent);
bool SetMusicVolume(SoundTable& table, int32_t percent);
void PlaySoundSlot(int32_t slot);
int32_t VolumeToAttenuation(int32_t percent);
