#include "sound/sound_table.h"

#include "platform/audio.h"
#include "sound/snd_obj.h"

SoundTable& GetSoundTable() {
  static SoundTable* table = new SoundTable();
  return *table;
}

bool OpenSoundDevice(SoundTable& table, platform::WindowHandle window) {
  if (table.device != nullptr) {
    // Already open: the sounds loaded so far are destroyed with the device
    // rather than merely marked free, which would leave their buffers
    // sounding with nothing to release them.
    ReleaseSounds(table);
    return false;
  }
  // Without a device no slot can have been loaded, so marking them free
  // drops nothing.
  for (SoundSlot& slot : table.slots) slot = SoundSlot{};
  table.device = platform::OpenSoundOutput(window);
  if (table.device == nullptr) {
    ReleaseSounds(table);
    return false;
  }
  table.musicVolume = 100;
  table.effectVolume = 100;
  return true;
}

bool ReleaseSounds(SoundTable& table) {
  for (SoundSlot& slot : table.slots) {
    if (!slot.inUse) continue;
    DestroySndObj(slot.sound);
    slot.sound = nullptr;
    slot.inUse = false;
  }
  if (table.device != nullptr) {
    platform::CloseSoundOutput(table.device);
    table.device = nullptr;
  }
  return true;
}

bool LoadSoundSlot(SoundTable& table, int32_t slot, uint16_t resourceId, bool isMusic) {
  if (table.device == nullptr) return false;
  if (slot < 0 || slot >= kSoundSlotCount) return false;
  SoundSlot& entry = table.slots[slot];
  if (entry.inUse) return false;
  entry.isMusic = isMusic;
  entry.sound =
      CreateSndObj(table.device, resourceId, isMusic ? kMusicBufferCount : kEffectBufferCount);
  if (entry.sound == nullptr) return false;
  SetSndObjVolume(entry.sound,
                  VolumeToAttenuation(isMusic ? table.musicVolume : table.effectVolume));
  entry.inUse = true;
  return true;
}

namespace {

bool SetClassVolume(SoundTable& table, bool music, int32_t percent) {
  if (table.device == nullptr) return false;
  (music ? table.musicVolume : table.effectVolume) = percent;
  int32_t attenuation = VolumeToAttenuation(percent);
  for (SoundSlot& slot : table.slots) {
    if (slot.inUse && slot.isMusic == music) SetSndObjVolume(slot.sound, attenuation);
  }
  return true;
}

}  // namespace

bool SetEffectVolume(SoundTable& table, int32_t percent) {
  return SetClassVolume(table, false, percent);
}

bool SetMusicVolume(SoundTable& table, int32_t percent) {
  return SetClassVolume(table, true, percent);
}

void PlaySoundSlot(int32_t slot) {
  SoundTable& table = GetSoundTable();
  if (table.device == nullptr || slot < 0 || slot >= kSoundSlotCount) return;
  const SoundSlot& entry = table.slots[slot];
  if (!entry.inUse) return;
  PlaySndObj(entry.sound, entry.isMusic ? platform::DSBPLAY_LOOPING : 0);
}

int32_t VolumeToAttenuation(int32_t percent) {
  // Every step is stored to a volatile float, so each operation is rounded to
  // single precision on its own: no wider intermediates and no fused
  // multiply-add. The menu's steps depend on it (60 gives -3999, not -4000).
  volatile float p = static_cast<float>(percent);
  volatile float t = p / 100.0f;
  volatile float rest = 1.0f - t;
  volatile float silent = rest * -10000.0f;
  volatile float full = t * 0.0f;
  volatile float a = silent + full;
  // Volumes far outside 0..100 would overflow the conversion; saturate
  // instead, which the clamp to the attenuation range then absorbs anyway.
  float value = a;
  if (value >= 2147483648.0f) return 2147483647;
  if (value < -2147483648.0f) return -2147483647 - 1;
  return static_cast<int32_t>(value);
}
