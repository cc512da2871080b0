// The start-up loading: the settings with their menu marks and the zoom, the
// ranking from the record file with its fresh file when it cannot be read,
// the plug-in's absence, and the failures that stop start-up.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/menu_commands.h"
#include "app/startup_loading.h"
#include "app/window_host.h"
#include "game/asset_slots.h"
#include "game/game_flow.h"
#include "game/ranking_board.h"
#include "gfx/texture_table.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "platform/resources.h"
#include "sound/sound_table.h"
#include "store/record_file.h"
#include "tests/app/app_test_fixture.h"
#include "tests/store/store_test_folder.h"

namespace {

// Counts only lines equal to the whole string, so the text passed in must carry the trailing
// newline the program logs.
int CountLines(const std::string& line) {
  const auto& lines = fake::Fake().debugLines;
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Makes the step fail once, at the record file's open or just after it.
void FailAtTheRecordFile(platform::FileStep step) {
  // The fault is armed only when an open of the record file is seen. Set up front, it could be
  // used up by whichever other file start-up touches first.
  fake::Fake().onFileStep = [step](platform::FileStep now, const char* path) {
    // A step may come without a path, and building a std::string from a null pointer is undefined.
    const std::string name = path != nullptr ? path : "";
    if (now == platform::FileStep::Open && name.ends_with("/flipwell.sav")) {
      fake::Fake().failFileSteps[step] = 1;
    }
  };
}

class StartUpTest : public apptest::AppFixture {};

TEST_F(StartUpTest, StoredVolumesAreClampedRoundedUpToAStepAndMarked) {
  struct Case {
    const char* settings;
    int32_t effect;
    int32_t effectMark;
    int32_t music;
    int32_t musicMark;
  };
  // A volume is clamped to 0..100, then rounded up to a multiple of ten. The marked item is 210
  // plus a tenth of it for effects and 230 plus a tenth for music: SE = 75 becomes 80 and marks
  // 218, BGM = 1 becomes 10 and marks 231. Text that is no number counts as 0, while a missing or
  // empty value takes the default, 80 or 70.
  const Case cases[] = {
      {"", 80, 218, 70, 237},  // no file at all: the defaults
      {"[SETTING]\nSE = 75\n", 80, 218, 70, 237},
      {"[SETTING]\nSE = 250\nBGM = 30\n", 100, 220, 30, 233},
      {"[SETTING]\nSE = -5\nBGM = 101\n", 0, 210, 100, 240},
      {"[SETTING]\nSE = abc\nBGM = 61\n", 0, 210, 70, 237},
      {"[SETTING]\nSE = 0\nBGM = 100\n", 0, 210, 100, 240},
      {"[SETTING]\nSE = 70\nBGM = 1\n", 70, 217, 10, 231},
      {"[SETTING]\nSE =\nBGM = -2147483648\n", 80, 218, 0, 230},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    RestartProgram();
    // The empty case means no file at all, so a file from the case before must not remain.
    std::remove("data/flipwell.ini");
    if (c.settings[0] != '\0') WriteFile("data/flipwell.ini", c.settings);

    ASSERT_TRUE(StartUp());
    const SoundTable& sounds = GetSoundTable();
    EXPECT_EQ(sounds.effectVolume, c.effect);
    EXPECT_EQ(sounds.musicVolume, c.music);
    // Comparing the whole list checks both that the right step is marked and that no other step of
    // this volume is.
    EXPECT_EQ(MarkedSteps(SeVolumeSteps), std::vector<int32_t>{c.effectMark});
    EXPECT_EQ(MarkedSteps(BgmVolumeSteps), std::vector<int32_t>{c.musicMark});
    // The volumes reach every sound loaded before them.
    for (const fake::FakeSoundBuffer& buffer : fake::FakeAudioState().buffers) {
      // The buffer's size tells the music from the effects here: the one of 8000 bytes must have
      // the music volume, the others the effect volume.
      const bool music = buffer.bytes == 8000;
      EXPECT_EQ(buffer.volume, VolumeToAttenuation(music ? c.music : c.effect)) << buffer.index;
    }
  }
}

TEST_F(StartUpTest, MenuStartsUnmarkedAndStartUpMarksOneStepOfEachVolume) {
  // The window is made separately from the loading, so that the menu can be looked at between the
  // two.
  CreateWindowAndDevices();
  for (const auto& [id, checked] : MainWindow().checks) EXPECT_FALSE(checked) << id;
  ASSERT_TRUE(LoadStartUpData(GetGameFlow()));
  int marked = 0;
  for (const auto& [id, checked] : MainWindow().checks) marked += checked ? 1 : 0;
  // With one mark found below for each volume, a total of two means that nothing else in the menu,
  // such as the zoom item, is marked.
  EXPECT_EQ(marked, 2);
  EXPECT_EQ(MarkedSteps(SeVolumeSteps).size(), 1u);
  EXPECT_EQ(MarkedSteps(BgmVolumeSteps).size(), 1u);
}

TEST_F(StartUpTest, StoredZoomIsAppliedOnlyForOne) {
  struct Case {
    const char* value;
    bool zoomed;
  };
  // The setting is compared with 1 and not just tested for non-zero, so 2 and -1 leave the window
  // unzoomed, as does an empty value.
  const Case cases[] = {{"1", true}, {"0", false}, {"2", false}, {"-1", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    RestartProgram();
    WriteFile("data/flipwell.ini", std::string("[SETTING]\nZOOM = ") + c.value + "\n");
    ASSERT_TRUE(StartUp());
    EXPECT_EQ(GetAppState().zoomed, c.zoomed);
    EXPECT_EQ(MainWindow().checks.at(203), c.zoomed);
    const platform::Rect outer = MainWindow().outer;
    EXPECT_EQ(outer.right - outer.left, c.zoomed ? 1386 : 646);
    EXPECT_EQ(outer.bottom - outer.top, c.zoomed ? 1040 : 529);
    // Zoomed while hidden: the window is shown later, in its zoomed size.
    EXPECT_FALSE(MainWindow().visible);
  }
}

TEST_F(StartUpTest, MissingRecordFileIsCreatedWithFiveZeroEntries) {
  // Starts from another state, so that EnterTitle at the end can only have been set by start-up.
  GetGameFlow().state = GameState::Result;
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(CountLines("セーブ読み込み失敗\n"), 1);
  EXPECT_EQ(CountLines("セーブ新規作成失敗\n"), 0);
  const int32_t zeros[kRecordEntryCount] = {};
  // The file is compared byte for byte, so its checksum must fit the five zeros too.
  EXPECT_EQ(ReadFile("data/flipwell.sav"), apptest::RecordImage(zeros));
  const RankingBoard& board = GetRankingBoard();
  EXPECT_EQ(board.used, 0);
  for (int32_t entry : board.entries) EXPECT_EQ(entry, 0);
  EXPECT_EQ(GetGameFlow().state, GameState::EnterTitle);
}

TEST_F(StartUpTest, PlacesInUseRunToTheLastNonZeroEntry) {
  struct Case {
    int32_t entries[kRecordEntryCount];
    int32_t used;
  };
  // The count is the index of the last non-zero entry plus one, and zeros before it are included:
  // 12, 0, 30, 0, 0 gives 3, and a lone 7 in the last place gives 5.
  const Case cases[] = {
      {{12, 0, 30, 0, 0}, 3},
      {{12, 20, 30, 40, 999}, 5},
      {{0, 0, 0, 0, 7}, 5},
      {{5, 0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used);
    RestartProgram();
    ASSERT_TRUE(WriteRecordFile(c.entries, "data\\flipwell.sav"));
    ASSERT_TRUE(StartUp());
    EXPECT_EQ(GetRankingBoard().used, c.used);
    for (int i = 0; i < kRecordEntryCount; ++i)
      EXPECT_EQ(GetRankingBoard().entries[i], c.entries[i]);
    // The failure line would mean that the file was refused and replaced, not loaded.
    EXPECT_EQ(CountLines("セーブ読み込み失敗\n"), 0);
  }
}

TEST_F(StartUpTest, UnreadableRecordFileIsReplacedByAFreshOne) {
  const int32_t entries[kRecordEntryCount] = {12, 0, 30, 0, 0};
  const int32_t zeros[kRecordEntryCount] = {};
  struct Case {
    const char* what;
    std::string image;
  };
  // In these cases the file can be read but its content is bad, and start-up may replace it. A
  // file that cannot be read at the moment has to be kept, as a later test checks.
  const Case cases[] = {
      {"checksum off by one", apptest::RecordImage(entries, RecordChecksum(entries) + 1)},
      {"23 bytes", apptest::RecordImage(entries).substr(0, 23)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    WriteFile("data/flipwell.sav", c.image);
    // What the board held before start-up is discarded with the file's numbers.
    GetRankingBoard().newest = 2;
    GetRankingBoard().visible = true;
    ASSERT_TRUE(StartUp());
    EXPECT_EQ(CountLines("セーブ読み込み失敗\n"), 1);
    EXPECT_EQ(ReadFile("data/flipwell.sav"), apptest::RecordImage(zeros));
    const RankingBoard& board = GetRankingBoard();
    EXPECT_EQ(board.used, 0);
    for (int32_t entry : board.entries) EXPECT_EQ(entry, 0);
    EXPECT_EQ(board.newest, -1);
    EXPECT_FALSE(board.visible);
  }
}

TEST_F(StartUpTest, RecordFileThatCannotBeCreatedFailsStartUp) {
  // No file, and the disk refuses the new one.
  fake::Fake().failFileSteps[platform::FileStep::Create] = -1;
  // The count of -1 keeps the fault on for every try, where a positive count ends after that many.
  EXPECT_FALSE(StartUp());
  EXPECT_EQ(CountLines("セーブ読み込み失敗\n"), 1);
  EXPECT_EQ(CountLines("セーブ新規作成失敗\n"), 1);
  EXPECT_FALSE(FileExists("data/flipwell.sav"));
}

TEST_F(StartUpTest, ValidRankingHeldByAnotherCopyForAMomentIsWaitedFor) {
  const int32_t saved[kRecordEntryCount] = {12, 20, 30, 0, 0};
  struct Case {
    const char* what;
    // The shared_ptr<void> remembers how to destroy what it was made from, so one type serves for
    // a running thread and for nothing at all.
    std::function<std::shared_ptr<void>()> hold;  // holds the lock while alive
  };
  const Case cases[] = {
      // Another process's lock, let go after 150 ms of the wait.
      {"real lock",
       [] {
         auto lock = std::make_shared<store_test::ForeignLock>("data/flipwell.sav");
         EXPECT_TRUE(lock->Locked());
         // A jthread joins when it goes, so the lock is let go by then.
         return std::shared_ptr<void>(std::make_shared<std::jthread>([lock]() mutable {
           std::this_thread::sleep_for(std::chrono::milliseconds(150));
           // The local copy in the outer lambda is gone once that returns, so this reset drops the
           // last reference and frees the lock. The lambda is mutable because a captured copy is
           // const otherwise.
           lock.reset();
         }));
       }},
      // The same on the fake: the first five tries find the lock taken.
      {"fake lock",
       [] {
         // Five tries fail and the sixth gets the lock, so start-up has to try again and not give
         // up at the first refusal.
         fake::Fake().failFileSteps[platform::FileStep::Lock] = 5;
         return std::shared_ptr<void>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    WriteFile("data/flipwell.sav", apptest::RecordImage(saved));
    {
      // The inner block ends the holder's life before the checks. For the real lock this joins the
      // thread, so no lock reaches into the next case.
      std::shared_ptr<void> held = c.hold();
      ASSERT_TRUE(StartUp());
    }
    EXPECT_EQ(CountLines("セーブ読み込み失敗\n"), 0);
    EXPECT_EQ(GetRankingBoard().used, 3);
    for (int i = 0; i < kRecordEntryCount; ++i) EXPECT_EQ(GetRankingBoard().entries[i], saved[i]);
    // Waiting must end in loading the file as it is, without a fresh one written over it.
    EXPECT_EQ(ReadFile("data/flipwell.sav"), apptest::RecordImage(saved));
  }
}

TEST_F(StartUpTest, RecordFileThatCannotBeReadNowFailsStartUpAndIsLeftAlone) {
  const int32_t saved[kRecordEntryCount] = {12, 20, 30, 0, 0};
  const std::string image = apptest::RecordImage(saved);
  struct Case {
    const char* what;
    // These lambdas return void because the ASSERT macros inside them need it. A failed one leaves
    // only the lambda, not the test.
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"a folder in its place",
       [] {
         std::remove("data/flipwell.sav");
         ASSERT_EQ(mkdir("data/flipwell.sav", 0777), 0);
       }},
      {"a FIFO in its place",
       [] {
         std::remove("data/flipwell.sav");
         // A plain blocking open of a FIFO for reading waits until a writer comes, so this case
         // also shows that start-up returns and does not hang.
         ASSERT_EQ(mkfifo("data/flipwell.sav", 0666), 0);
       }},
      {"the open fails", [] { FailAtTheRecordFile(platform::FileStep::Open); }},
      {"the read fails", [] { FailAtTheRecordFile(platform::FileStep::Read); }},
      {"locked for longer than the wait",
       [] { fake::Fake().failFileSteps[platform::FileStep::Lock] = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    // The case before may have left a folder or a FIFO at this path. Between them the two calls
    // remove either one, and a call that finds nothing to remove does no harm.
    std::remove("data/flipwell.sav");
    rmdir("data/flipwell.sav");
    WriteFile("data/flipwell.sav", image);
    c.arrange();
    struct stat before;
    // lstat looks at the entry without opening it, which matters for the FIFO.
    ASSERT_EQ(lstat("data/flipwell.sav", &before), 0);
    EXPECT_FALSE(StartUp());
    EXPECT_EQ(CountLines("セーブ読み込み失敗\n"), 1);
    EXPECT_EQ(CountLines("セーブ新規作成失敗\n"), 0);
    fake::Fake().failFileSteps.clear();
    // Without this the hook would arm its fault again at the next open of the record file.
    fake::Fake().onFileStep = nullptr;
    struct stat after;
    ASSERT_EQ(lstat("data/flipwell.sav", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "nothing was written in its place";
    // Only a regular file has content to compare, and reading the FIFO here could block the test.
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(ReadFile("data/flipwell.sav"), image);
    }
  }
}

TEST_F(StartUpTest, DataFolderThatCannotBeMadeFailsStartUpAtTheSettings) {
  // A plain file with the folder's name keeps the folder from being made.
  WriteFile("data", "not a folder");
  EXPECT_FALSE(StartUp());
  // Sounds and textures were loaded before the settings; nothing after them ran.
  EXPECT_EQ(fake::Fake().debugLines, std::vector<std::string>{"not found Marquee.dll\n"});
  EXPECT_TRUE(GetTextureTable().slots[4].inUse);
  // Item 218 is the mark of the default effect volume, 80, so finding it unmarked shows that the
  // settings were not applied.
  EXPECT_FALSE(MainWindow().checks.at(218));
}

TEST_F(StartUpTest, WithoutThePlugInStartUpGoesOnWithOneLineAndNoItsHandlers) {
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(CountLines("not found Marquee.dll\n"), 1);
  const WindowHost& host = GetWindowHost();
  // The command handler is the third and last entry, so nothing was registered for the absent
  // plug-in.
  ASSERT_EQ(host.count, 3);
  EXPECT_EQ(host.handlers[2].message, platform::WM_COMMAND);
  EXPECT_EQ(host.handlers[2].handler, &OnCommand);
  EXPECT_TRUE(MainWindow().ownerDrawnItems.empty());
  // Owner-drawn requests get default processing.
  fake::Fake().calls.clear();
  Send(platform::WM_MEASUREITEM);
  EXPECT_EQ(fake::Fake().calls, std::vector<std::string>{"DefaultWindowProcedure 44"});
}

TEST_F(StartUpTest, LoadsTheFourSoundsAndFiveTexturesIntoTheirSlots) {
  ASSERT_TRUE(StartUp());
  const SoundTable& sounds = GetSoundTable();
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_TRUE(sounds.slots[slot].inUse) << slot;
    // Slot 3 alone holds music; slots 0 to 2 are effects.
    EXPECT_EQ(sounds.slots[slot].isMusic, slot == 3) << slot;
  }
  EXPECT_FALSE(sounds.slots[4].inUse);
  const TextureTable& textures = GetTextureTable();
  const int32_t widths[] = {1024, 512, 128, 512, 128};
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_TRUE(textures.slots[slot].inUse) << slot;
    // Texture resources are numbered in slot order, from 400 for slot 0 to 404 for slot 4.
    EXPECT_EQ(textures.slots[slot].resourceId, 400 + slot);
    EXPECT_EQ(textures.slots[slot].width, widths[slot]);
  }
  EXPECT_FALSE(textures.slots[5].inUse);
}

TEST_F(StartUpTest, HandsTheMainWindowToTheGameAsOwnerOfItsQuitBox) {
  EXPECT_EQ(GetGameFlow().window, nullptr);
  ASSERT_TRUE(StartUp());
  // Without this check two null pointers would compare equal below and the test would pass for
  // nothing.
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(GetGameFlow().window, Window());
}

TEST_F(StartUpTest, EachMissingResourceOrAFullHandlerTableFailsStartUp) {
  struct Case {
    const char* what;
    platform::ResourceKind kind;
    int32_t id;
  };
  const Case cases[] = {
      {"wave 300", platform::ResourceKind::Wave, SoundResource(kCardSound)},
      {"wave 304", platform::ResourceKind::Wave, SoundResource(kMusicSound)},
      {"bitmap 400", platform::ResourceKind::Bitmap, TextureResource(kCardSheetTexture)},
      {"bitmap 404", platform::ResourceKind::Bitmap, TextureResource(kTurnLabelTexture)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartProgram();
    apptest::RemoveResource(c.kind, c.id);
    EXPECT_FALSE(StartUp());
    // It stopped before the settings.
    EXPECT_FALSE(FileExists("data/flipwell.sav"));
  }

  RestartProgram();
  // Takes all but two places of the table. In a normal start-up the command handler comes third,
  // after two others, so now it finds no place. Each filler has its own message number, from 0x402
  // up.
  for (int i = 2; i < kMaxMessageHandlers; ++i) {
    ASSERT_TRUE(RegisterMessageHandler(0x400 + i, OnClose));
  }
  EXPECT_FALSE(StartUp());
  // An empty first sound slot shows that start-up stopped at the handler, before it loaded a
  // sound.
  EXPECT_FALSE(GetSoundTable().slots[0].inUse);
}

}  // namespace
