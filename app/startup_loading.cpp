#include "app/startup_loading.h"

#include <iterator>

#include "app/app_state.h"
#include "app/debug_print.h"
#include "app/marquee_plugin.h"
#include "app/menu_commands.h"
#include "app/window_host.h"
#include "game/asset_slots.h"
#include "game/game_flow.h"
#include "game/ranking_board.h"
#include "gfx/texture_table.h"
#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "sound/sound_table.h"
#include "sound/wave.h"
#include "store/data_path.h"
#include "store/file_replace.h"
#include "store/record_file.h"
#include "store/settings_file.h"

namespace {

// Rounds a volume of the setting's range up to the first step at or above
// it, marking that step in the menu.
int32_t SnapVolume(platform::MenuHandle menu, const VolumeStep (&steps)[kVolumeStepCount],
                   int32_t v) {
  for (const VolumeStep& step : steps) {
    if (step.volume >= v) {
      platform::CheckMenuItem(menu, step.commandId, platform::MF_CHECKED);
      return step.volume;
    }
  }
  return v;
}

bool LoadRanking(const char* path) {
  RankingBoard& board = GetRankingBoard();
  const RecordRead read = ReadRecordFileStatus(board.entries, path);
  if (read != RecordRead::Read) {
    DebugPrint("セーブ読み込み失敗\n");
    // Only a file that is not there or not whole is made afresh; one that
    // cannot be read now (held too long by another copy, unreadable, not a
    // file) may still hold a ranking, so it is left alone.
    if (read == RecordRead::Failed) return false;
    board = RankingBoard{};
    // Another copy may have made the file meanwhile; then it is kept.
    if (!UpdateRecordFile(board.entries, path)) {
      DebugPrint("セーブ新規作成失敗\n");
      return false;
    }
    if (!ReadRecordFile(board.entries, path)) {
      DebugPrint("セーブ読み込み失敗\n");
      return false;
    }
  }
  board.used = CountUsedPlaces(board.entries);
  return true;
}

// Temporaries of a write that a crash cut short would stay for ever. The
// settings file's path is the one its loading resolved; both files' are swept
// in one listing of their folder.
void RemoveStaleTemporariesOf(const char* settingsPath, const char* recordRelative) {
  char recordPath[kMaxPathChars];
  const char* paths[] = {settingsPath, recordPath};
  (void)RemoveStaleTemporaries(paths, ResolveDataPath(recordRelative, recordPath) ? 2 : 1);
}

}  // namespace

void DecodeStartUpTexturesAhead() {
  static_assert(std::size(kTextureAssets) <= platform::kMaxTexturesAhead);
  int32_t resources[std::size(kTextureAssets)];
  int32_t count = 0;
  for (const TextureAsset& texture : kTextureAssets) resources[count++] = texture.resource;
  DecodeTexturesAhead(resources, count);
}

void PrepareStartUpSoundsAhead() {
  static_assert(std::size(kSoundAssets) <= platform::kMaxSoundFillsAhead);
  uint32_t sizes[std::size(kSoundAssets)];
  int32_t count = 0;
  for (const SoundAsset& sound : kSoundAssets) {
    // Each sound is filled once, whatever its number of duplicates.
    WaveChunks wave;
    if (GetWaveResource(sound.resource, &wave)) sizes[count++] = wave.sampleBytes;
  }
  platform::PrepareSoundFillsAhead(sizes, count);
}

bool LoadStartUpData(GameFlow& flow) {
  if (!LoadMarqueePlugin(GetMarqueePlugin())) DebugPrint("not found Marquee.dll\n");
  if (!RegisterMessageHandler(platform::WM_COMMAND, OnCommand)) return false;

  SoundTable& sounds = GetSoundTable();
  for (const SoundAsset& sound : kSoundAssets) {
    if (!LoadSoundSlot(sounds, sound.slot, sound.resource, sound.music)) return false;
  }
  TextureTable& textures = GetTextureTable();
  for (const TextureAsset& texture : kTextureAssets) {
    if (!LoadTexture(textures, texture.slot, texture.resource)) return false;
  }

  platform::MenuHandle menu = platform::GetWindowMenu(GetWindowHost().window);
  SettingsFile& settings = GetSettingsFile();
  char settingsPath[kMaxPathChars];
  FormatDataFileName(kSettingsPathFormat, settingsPath);
  char recordPath[kMaxPathChars];
  FormatDataFileName(kRecordPathFormat, recordPath);
  if (!LoadSettings(settings, settingsPath)) return false;
  RemoveStaleTemporariesOf(settings.path, recordPath);

  const int32_t effect = ReadSetting(settings, kEffectVolumeSetting);
  const int32_t music = ReadSetting(settings, kMusicVolumeSetting);
  const int32_t zoom = ReadSetting(settings, kZoomSetting);
  SetEffectVolume(sounds, SnapVolume(menu, SeVolumeSteps, effect));
  SetMusicVolume(sounds, SnapVolume(menu, BgmVolumeSteps, music));
  AppState& app = GetAppState();
  SetWindowZoom(app, zoom == kZoomSetting.highest);
  if (app.zoomed) platform::CheckMenuItem(menu, kCommandZoom, platform::MF_CHECKED);

  if (!LoadRanking(recordPath)) return false;
  flow.window = GetWindowHost().window;
  flow.state = GameState::EnterTitle;
  return true;
}
