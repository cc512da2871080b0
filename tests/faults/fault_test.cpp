// Fault tests of the whole program on the fake back end: a data folder that
// cannot be written, a full disk, no sound output, sounds that stop working
// and missing or broken resources. Each must give its message or carry on,
// and none may damage or replace the files a player already has.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "game/asset_slots.h"
#include "game/card_table.h"
#include "game/game_flow.h"
#include "game/ranking_board.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "platform/resources.h"
#include "sound/sound_table.h"
#include "store/file_replace.h"
#include "store/record_file.h"
#include "store/settings_file.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/scripted_player.h"
#include "tests/store/store_test_folder.h"

namespace {

constexpr const char* kStartUpError = "アプリケーションの初期化に失敗しました";
constexpr const char* kFrameError = "アプリケーションの実行中にエラーが発生しました";
constexpr const char* kSoundError = "DirectSoundの初期化に失敗しました";

constexpr const char* kSettings = "[SETTING]\nSE = 50\nBGM = 60\nZOOM = 0\n[EXTRA]\nkeep = me\n";
constexpr int32_t kSavedRanking[kRecordEntryCount] = {31, 35, 40, 0, 0};

using apptest::RecordImage;

// What lies in a folder: each name with its bytes (a link's target) and its
// inode, so that a file replaced by an equal copy shows as well as one changed.
struct FileState {
  std::string bytes;
  ino_t inode = 0;
  bool operator==(const FileState&) const = default;
};
using FolderState = std::map<std::string, FileState>;

FolderState Snapshot(const std::string& folder) {
  FolderState state;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    struct stat info;
    const std::string path = entry.path().string();
    if (lstat(path.c_str(), &info) != 0) continue;
    std::string bytes = "<other>";
    if (S_ISREG(info.st_mode)) {
      bytes = store_test::ReadBytes(path).value_or("<unreadable>");
    } else if (S_ISLNK(info.st_mode)) {
      bytes = "-> " + std::filesystem::read_symlink(entry.path(), error).string();
    }
    state[entry.path().filename().string()] = {bytes, info.st_ino};
  }
  return state;
}

class FaultTest : public apptest::AppFixture {
 protected:
  // The files of a player who has played before.
  void WriteSavedFiles() {
    WriteFile("data/flipwell.ini", kSettings);
    WriteFile("data/flipwell.sav", RecordImage(kSavedRanking));
  }

  std::string DataFolder() const { return workDir_ + "/data"; }

  bool Run() {
    return RunApplication(GetAppState(), BuildWindowConfig(platform::Rect{0, 0, 640, 480}));
  }

  // Plays by the rules with perfect knowledge of the cards: the start
  // button, pair after pair, the finish button, then Escape on the title.
  std::shared_ptr<apptest::ScriptedPlayer> PlayOneGame() {
    auto player = std::make_shared<apptest::ScriptedPlayer>();
    OnEachFrame([player](int frame) { player->Step(frame); });
    return player;
  }

  // The one box of a failed run, with the program's caption.
  void ExpectOneErrorBox(const char* text) {
    const fake::FakeState& state = fake::Fake();
    ASSERT_EQ(state.boxes.size(), 1u);
    EXPECT_EQ(state.boxes[0].text, text);
    EXPECT_EQ(state.boxes[0].caption, "エラー");
  }
};

TEST_F(FaultTest, StartUpFaultsGiveTheirMessageAndLeaveTheSavedFilesAlone) {
  const std::optional<std::string> brokenWave = store_test::ReadBytes(
      std::string(FLIPWELL_SOURCE_DIR) + "/tests/data/waves/data_cut_short.wav");
  ASSERT_TRUE(brokenWave.has_value());
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* text;
  };
  const Case cases[] = {
      {"no sound output", [] { fake::FakeAudioState().failOpenDevice = true; }, kSoundError},
      {"sound buffers refused", [] { fake::FakeAudioState().failCreateBuffer = true; },
       kStartUpError},
      {"missing bitmap",
       [] {
         apptest::RemoveResource(platform::ResourceKind::Bitmap, TextureResource(kDigitTexture));
       },
       kStartUpError},
      {"missing wave",
       [] { apptest::RemoveResource(platform::ResourceKind::Wave, SoundResource(kResultSound)); },
       kStartUpError},
      {"broken wave",
       [&brokenWave] {
         fake::Fake().resourceOverrides[{static_cast<int>(platform::ResourceKind::Wave), 301}] =
             std::vector<uint8_t>(brokenWave->begin(), brokenWave->end());
       },
       kStartUpError},
      {"no picture made", [] { fake::Fake().failTexture = true; }, kStartUpError},
      // Not a full disk: the record file is only ever replaced, never written
      // through, and a device in its place is neither read nor replaced.
      {"record file linked to /dev/full",
       [] {
         ASSERT_EQ(unlink("data/flipwell.sav"), 0);
         ASSERT_EQ(symlink("/dev/full", "data/flipwell.sav"), 0);
       },
       kStartUpError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    WriteSavedFiles();
    c.arrange();
    const FolderState before = Snapshot(DataFolder());
    EXPECT_FALSE(Run());
    ExpectOneErrorBox(c.text);
    EXPECT_EQ(fake::Fake().presents, 0);
    EXPECT_FALSE(fake::Fake().windows.front().visible);
    EXPECT_EQ(fake::LiveSoundBuffers(), 0);
    EXPECT_EQ(Snapshot(DataFolder()), before);
  }
}

TEST_F(FaultTest, FileWhereTheDataFolderShouldBeStopsStartUpAndStaysAsItWas) {
  WriteFile("data", "the player's own file");
  const FolderState before = Snapshot(workDir_);
  EXPECT_FALSE(Run());
  ExpectOneErrorBox(kStartUpError);
  EXPECT_EQ(Snapshot(workDir_), before);
}

TEST_F(FaultTest, DataFolderTakenAwayDuringAGameEndsTheRunAtTheSaveAndKeepsTheMovedFiles) {
  WriteSavedFiles();
  auto player = PlayOneGame();
  FolderState moved;
  player->onFrame = [this, &moved](int frame) {
    if (frame != 1) return;
    // Someone moves the folder away and leaves a file in its place.
    std::filesystem::rename(DataFolder(), workDir_ + "/data.moved");
    WriteFile("data", "in the way");
    moved = Snapshot(workDir_ + "/data.moved");
  };
  EXPECT_FALSE(Run());
  ExpectOneErrorBox(kFrameError);
  EXPECT_EQ(player->gamesFinished, 0);
  // The result is in the ranking in memory; the files elsewhere are as they were.
  EXPECT_EQ(GetRankingBoard().entries[0], 26);
  EXPECT_EQ(Snapshot(workDir_ + "/data.moved"), moved);
  EXPECT_EQ(ReadFile("data"), "in the way");
}

TEST_F(FaultTest, FullDiskAtTheSaveEndsTheRunAndLeavesTheOldFilesWhole) {
  // The real disk's limit on file sizes, and the fake's refused writes.
  for (const bool onTheFake : {false, true}) {
    SCOPED_TRACE(onTheFake ? "fake" : "real disk");
    RestartProgram();
    WriteSavedFiles();
    const FolderState before = Snapshot(DataFolder());
    auto player = PlayOneGame();
    std::optional<store_test::FileSizeLimit> fullDisk;
    std::vector<int32_t> marked;
    player->onFrame = [this, &fullDisk, &marked, onTheFake](int frame) {
      if (frame == 1 && onTheFake) fake::Fake().failFileSteps[platform::FileStep::Write] = -1;
      if (frame == 1 && !onTheFake) fullDisk.emplace(10);
      // A volume chosen in the menu mid-game cannot be stored either; the game goes on.
      if (frame == 300) {
        fake::Fake().queue.push_back({GetWindowHost().window, platform::WM_COMMAND, 212, 0});
      }
      if (frame == 301) marked = MarkedSteps(SeVolumeSteps);
    };
    EXPECT_FALSE(Run());
    fullDisk.reset();
    ExpectOneErrorBox(kFrameError);
    EXPECT_EQ(player->gamesFinished, 0);
    EXPECT_EQ(GetRankingBoard().entries[0], 26);
    // The chosen volume is in effect for this run; the model and the menu's
    // mark keep the value the file holds.
    EXPECT_EQ(GetSoundTable().effectVolume, 20);
    const SettingsEntry* effect = FindSettingEntry(GetSettingsFile(), "SE");
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->value, "50");
    EXPECT_EQ(marked, std::vector<int32_t>{215});
    // Every file is the one from before, and no temporary file is left over.
    EXPECT_EQ(Snapshot(DataFolder()), before);
  }
}

TEST_F(FaultTest, FullDiskAtStartUp) {
  struct Case {
    const char* what;
    std::string record;  // the record file before the run
    bool runs;           // whether the run goes through
  };
  const Case cases[] = {
      // Reading needs no room, so the program starts and runs.
      {"good files", RecordImage(kSavedRanking), true},
      // A damaged record file would be replaced by a fresh one, which needs room.
      {"damaged record file", RecordImage(kSavedRanking).substr(0, 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    WriteFile("data/flipwell.ini", kSettings);
    WriteFile("data/flipwell.sav", c.record);
    const FolderState before = Snapshot(DataFolder());
    EscapeAfterFrame(20);
    bool ran = false;
    {
      store_test::FileSizeLimit fullDisk(10);
      ran = Run();
    }
    EXPECT_EQ(ran, c.runs);
    if (c.runs) {
      ExpectEndAtTheEscape();
      EXPECT_EQ(GetRankingBoard().entries[1], kSavedRanking[1]);
    } else {
      ExpectOneErrorBox(kStartUpError);
    }
    EXPECT_EQ(Snapshot(DataFolder()), before);
  }
}

TEST_F(FaultTest, SoundsThatStopWorkingMidGameDoNotStopTheGame) {
  WriteSavedFiles();
  auto player = PlayOneGame();
  player->onFrame = [](int frame) {
    if (frame != 1) return;
    // The output goes away: every buffer is lost and cannot be restored.
    fake::FakeAudio& audio = fake::FakeAudioState();
    for (fake::FakeSoundBuffer& buffer : audio.buffers) buffer.lost = true;
    audio.failRestore = true;
    audio.failPlay = true;
  };
  EXPECT_TRUE(Run());
  EXPECT_TRUE(fake::Fake().boxes.empty());
  EXPECT_EQ(player->gamesFinished, 1);
  const int32_t expected[kRecordEntryCount] = {26, 31, 35, 40, 0};
  EXPECT_EQ(ReadFile("data/flipwell.sav"), RecordImage(expected));
  EXPECT_EQ(ReadFile("data/flipwell.ini"), kSettings);
}

TEST_F(FaultTest, KilledAtTheSaveLeavesTheFilesWholeAndTheNextStartSweepsItsTemporary) {
  // The process is killed (kill -9) at a step of writing one file: at the
  // menu's write of the settings file, or at the record file's after the
  // game. A new file has no name while it is written, so a kill there leaves
  // nothing; one after it got its temporary name leaves that name, which the
  // next start removes since its writer is gone.
  struct Case {
    const char* what;
    const char* file;
    platform::FileStep step;
    bool leavesTemporary;
    bool unnamedFiles = true;  // else a file system without them: named temporaries
  };
  const Case cases[] = {
      {"record file, writing", "flipwell.sav", platform::FileStep::Write, false},
      {"record file, flushing", "flipwell.sav", platform::FileStep::Flush, false},
      {"record file, renaming", "flipwell.sav", platform::FileStep::Rename, true},
      {"settings file, flushing", "flipwell.ini", platform::FileStep::Flush, false},
      {"settings file, renaming", "flipwell.ini", platform::FileStep::Rename, true},
      {"record file, writing a named temporary", "flipwell.sav", platform::FileStep::Write, true,
       false},
      {"settings file, flushing a named temporary", "flipwell.ini", platform::FileStep::Flush, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    WriteSavedFiles();
    const FolderState before = Snapshot(DataFolder());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string name = c.file;
      const platform::FileStep step = c.step;
      bool writing = false;
      if (!c.unnamedFiles) fake::Fake().failFileSteps[platform::FileStep::CreateHidden] = -1;
      fake::Fake().onFileStep = [name, step, &writing](platform::FileStep now, const char* path) {
        // The write of the file in question begins with the open of it.
        if (now == platform::FileStep::Open && path != nullptr) {
          writing = std::string(path).ends_with("/" + name);
        }
        if (writing && now == step) raise(SIGKILL);
      };
      auto player = PlayOneGame();
      if (name == "flipwell.ini") {
        player->onFrame = [](int frame) {
          if (frame == 300) {
            fake::Fake().queue.push_back({GetWindowHost().window, platform::WM_COMMAND, 212, 0});
          }
        };
      }
      Run();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // The files are the old ones, whole; a temporary only where the kill
    // came after it had its name.
    FolderState after = Snapshot(DataFolder());
    int temporaries = 0;
    for (auto it = after.begin(); it != after.end();) {
      if (it->first.find(".tmp-") != std::string::npos) {
        EXPECT_EQ(it->first.rfind(std::string(c.file) + ".tmp-", 0), 0u) << it->first;
        ++temporaries;
        it = after.erase(it);
      } else {
        ++it;
      }
    }
    EXPECT_EQ(temporaries, c.leavesTemporary ? 1 : 0);
    EXPECT_EQ(after, before);

    // The next start sweeps it and changes nothing else.
    RestartProgram();
    EscapeAfterFrame(3);
    EXPECT_TRUE(Run());
    EXPECT_EQ(Snapshot(DataFolder()), before);
  }
}

TEST_F(FaultTest, TemporaryIsSweptByItsLockAlone) {
  WriteSavedFiles();
  // Another copy is writing: its temporary is open and locked.
  WriteFile("data/flipwell.sav.tmp-999999-0", "half");
  store_test::ForeignLock writer(DataFolder() + "/flipwell.sav.tmp-999999-0");
  ASSERT_TRUE(writer.Locked());
  // A crashed one's is not.
  WriteFile("data/flipwell.ini.tmp-999998-0", "half");
  // Nor is one whose number a running process has since.
  const pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    pause();
    _exit(0);
  }
  const std::string reused = "data/flipwell.sav.tmp-" + std::to_string(live) + "-0";
  WriteFile(reused, "half");
  // The two files' temporaries are found in one listing of the folder.
  int listings = 0;
  fake::Fake().onFileStep = [&listings](platform::FileStep step, const char*) {
    if (step == platform::FileStep::ListFolder) ++listings;
  };
  EscapeAfterFrame(3);
  EXPECT_TRUE(Run());
  fake::Fake().onFileStep = nullptr;
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  EXPECT_EQ(listings, 1);
  EXPECT_TRUE(FileExists("data/flipwell.sav.tmp-999999-0"));
  EXPECT_FALSE(FileExists("data/flipwell.ini.tmp-999998-0"));
  EXPECT_FALSE(FileExists(reused));
}

// A sweep that takes a named temporary between its making and its lock
// costs the writer only a second name.
TEST_F(FaultTest, TemporarySweptBeforeItsLockIsMadeAgain) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  WriteFile("data/f.dat", "old");
  fake::Fake().failFileSteps[platform::FileStep::CreateHidden] = -1;
  int swept = 0;
  fake::Fake().onFileStep = [&swept](platform::FileStep step, const char*) {
    if (step != platform::FileStep::Lock || swept > 0) return;
    for (const std::string& name : store_test::FolderNames("data")) {
      if (name.find(".tmp-") != std::string::npos) {
        std::remove(("data/" + name).c_str());
        ++swept;
      }
    }
  };
  EXPECT_TRUE(ReplaceFileContents("data/f.dat", reinterpret_cast<const unsigned char*>("new"), 3));
  fake::Fake().onFileStep = nullptr;
  EXPECT_EQ(swept, 1);
  EXPECT_EQ(ReadFile("data/f.dat"), "new");
  EXPECT_EQ(store_test::FolderNames("data"), std::vector<std::string>{"f.dat"});
}

}  // namespace
