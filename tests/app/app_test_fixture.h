// The shell's test fixture: every singleton the program touches put back to
// its state at creation, the fake back end reset, and a fresh working folder
// for the data files, so each test starts the way the process starts.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/menu_commands.h"
#include "platform/fake/fake_platform.h"
#include "platform/types.h"
#include "store/record_file.h"
#include "tests/scratch_folder.h"

namespace apptest {

// A bitmap file header and info header that the fake back end reads for a
// texture's size; there are no pixels behind it.
std::vector<uint8_t> MakeBitmap(int32_t width, int32_t height);
// A plain 8-bit mono PCM wave holding sampleBytes bytes of silence.
std::vector<uint8_t> MakeWave(uint32_t sampleBytes);
// The record file's bytes for these entries: the checksum (the right one
// unless given), then the entries, each little-endian.
std::string RecordImage(const int32_t (&entries)[kRecordEntryCount]);
std::string RecordImage(const int32_t (&entries)[kRecordEntryCount], uint32_t checksum);

// One value for what the frame just presented shows on the fake's screen:
// the clear colour and the draws, textures by their creation order, source
// rectangles, colours and transforms. Every sprite is opaque where it is not
// transparent, so a draw that is repeated later in the frame changes nothing
// on the screen and is left out: the frame after a scene that could not
// begin draws the leftover commands under its own, and when the game is
// quiet they are the same. A frame whose scene could not begin shows the
// clear colour only.
uint64_t ShownFrameHash();

// The frames a run presented: the time of each, and a value for what it drew.
using PresentLog = std::vector<std::pair<uint32_t, uint64_t>>;
// At every frame of the run that ran them all, the run that slept through
// quiet frames shows the same picture: what its last frame presented by
// then drew.
void ExpectSameScreenThroughout(const PresentLog& skipping, const PresentLog& everyFrame);

// Small stand-ins for the four waves and five bitmaps, so the unit tests do
// not depend on the pictures and sounds built into the program.
void SupplyTestResources();
// Marks a resource as missing for the back end.
void RemoveResource(platform::ResourceKind kind, int32_t id);

// The game's singletons as a fresh process has them.
void ResetGameSingletons();

// Releases what the last test left behind and puts every singleton of the
// program and the fake back end back to its first state. The working
// folder and its files are left alone.
void ResetProgram();

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The whole-program tests run on the resources built into the program.
  virtual bool UsesBuiltInResources() const { return false; }

  // A new start of the program in the same working folder: ResetProgram,
  // then the resources this fixture runs on.
  void RestartProgram();

  // The run routine's first steps: logical client size, window, graphics
  // device and sound device, without the start-up loading.
  void CreateWindowAndDevices();
  // The same, then LoadStartUpData on the game flow; its result.
  bool StartUp();

  platform::WindowHandle Window() const;
  fake::FakeWindow& MainWindow() const;
  // Sends a message straight to the window procedure, as the platform does.
  intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) const;

  // Marked items among one volume menu's eleven steps.
  std::vector<int32_t> MarkedSteps(const VolumeStep (&steps)[kVolumeStepCount]) const;

  // Files below the working folder.
  void WriteFile(const std::string& path, const std::string& bytes) const;
  std::string ReadFile(const std::string& path) const;
  bool FileExists(const std::string& path) const;
  // The value of a key of section SETTING as the settings file on disk holds it.
  std::string SettingOnDisk(const char* key) const;

  // Runs step once per rendered frame, from the pump phase at the end of that
  // frame, with the number of frames rendered so far (1 for the first). After
  // frameLimit frames the window is asked to close and the test fails, so a
  // script that loses its way cannot hang the run. Every frame runs: the loop
  // skips no quiet frames in such a run.
  void OnEachFrame(std::function<void(int frame)> step, int frameLimit = 20000);
  // A step that presses Escape at the end of this frame and does nothing
  // else: the next frame takes it, so the run presents frame + 1 frames.
  void EscapeAfterFrame(int frame);
  // After such a run: it ended at that Escape, with no box on the way.
  void ExpectEndAtTheEscape() const;

  std::string workDir_;

 private:
  testsupport::ScratchFolder scratch_;
  int escapeFrame_ = 0;
};

}  // namespace apptest
