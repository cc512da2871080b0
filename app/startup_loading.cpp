#include "app/startup_loading.h"

#include "app/app_state.h"
#include "app/debug_print.h"
#include "app/marquee_plugin.h"
#include "app/menu_commands.h"
#include "app/window_host.h"
#include "game/asset_slots.h"
#include "game/game_flow.h"
#include "game/ranking_board.h"
#include "gfx/texture_table.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "sound/sound_table.h"
#include "store/data_path.h"
#include "store/file_replace.h"
#include "store/record_file.h"
#include "store/settings_file.h"

namespace {

struct SoundRow {
  int32_t slot;
  uint16_t resource;
  bool music;
};
constexpr SoundRow kSounds[] = {{kCardSound, 300, false},
                                {kPairSound, 301, false},
                                {kResultSound, 303, false},
                                {kMusicSound, 304, true}};

struct TextureRow {
  int32_t slot;
  int32_t resource;
};
constexpr TextureRow kTextures[] = {{kCardSheetTexture, 400},
                                    {kDigitTexture, 401},
                                    {kButtonSheetTexture, 402},
                                    {kRankingTexture, 403},
                                    {kTurnLabelTexture, 404}};

// Clamps above 100 and rounds up to the first step at or above the value,
// marking that step in the menu.
int32_t SnapVolume(platform::MenuHandle menu, const VolumeStep (&steps)[kVolumeStepCount],
                   int32_t v) {
  if (v > 100) v = 100;
  for (const VolumeStep& step : steps) {
    if (step.volume >= v) {
      platform::CheckMenuItem(menu, step.commandId, platform::MF_CHECKED);
      return step.volume;
    }
  }
  return v;
}

bool LoadRanking() {
  char path[kMaxPathChars];
  FormatDataFileName(kRecordPathFormat, path);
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

// Temporaries of a write that a crash cut short would stay for ever.
void RemoveStaleTemporariesOf(const char* pattern) {
  char relative[kMaxPathChars];
  char path[kMaxPathChars];
  FormatDataFileName(pattern, relative);
  if (ResolveDataPath(relative, path)) RemoveStaleTemporaries(path);
}

}  // namespace

void DecodeStartUpTexturesAhead() {
  static_assert(sizeof kTextures / sizeof kTextures[0] <= platform::kMaxTexturesAhead);
  platform::PictureBytes pictures[platform::kMaxTexturesAhead];
  int32_t count = 0;
  for (const TextureRow& row : kTextures) {
    // As LoadTexture finds them; one not found is left to it to report.
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (platform::FindResourceBytes(platform::ResourceKind::Bitmap, row.resource & 0xFFFF, &bytes,
                                    &size)) {
      pictures[count++] = platform::PictureBytes{bytes, size};
    }
  }
  platform::DecodeTexturesAhead(pictures, count, kKeyGreen);
}

bool LoadStartUpData(GameFlow& flow) {
  if (!LoadMarqueePlugin(GetMarqueePlugin())) DebugPrint("not found Marquee.dll\n");
  if (!RegisterMessageHandler(platform::WM_COMMAND, OnCommand)) return false;

  SoundTable& sounds = GetSoundTable();
  for (const SoundRow& row : kSounds) {
    if (!LoadSoundSlot(sounds, row.slot, row.resource, row.music)) return false;
  }
  TextureTable& textures = GetTextureTable();
  for (const TextureRow& row : kTextures) {
    if (!LoadTexture(textures, row.slot, row.resource)) return false;
  }

  platform::MenuHandle menu = platform::GetWindowMenu(GetWindowHost().window);
  SettingsFile& settings = GetSettingsFile();
  char settingsPath[kMaxPathChars];
  FormatDataFileName(kSettingsPathFormat, settingsPath);
  if (!LoadSettings(settings, settingsPath)) return false;
  RemoveStaleTemporariesOf(kSettingsPathFormat);
  RemoveStaleTemporariesOf(kRecordPathFormat);

  SetEffectVolume(sounds, SnapVolume(menu, SeVolumeSteps, GetSettingInt(settings, 80, "SE")));
  SetMusicVolume(sounds, SnapVolume(menu, BgmVolumeSteps, GetSettingInt(settings, 70, "BGM")));

  int32_t zoom = GetSettingInt(settings, 0, "ZOOM");
  if (zoom != 0 && zoom != 1) zoom = 0;
  AppState& app = GetAppState();
  SetWindowZoom(app, zoom == 1);
  if (app.zoomed) platform::CheckMenuItem(menu, kCommandZoom, platform::MF_CHECKED);

  if (!LoadRanking()) return false;
  flow.window = GetWindowHost().window;
  flow.state = GameState::EnterTitle;
  return true;
}
