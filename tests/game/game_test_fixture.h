// The game tests' fixture: fresh game singletons and fake platform, a private
// working folder for the record file, and frames driven the way the frame
// loop drives them, with the sprites and sounds of each frame kept to look at.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/card_table.h"
#include "game/game_flow.h"
#include "gfx/sprite_queue.h"
#include "tests/scratch_folder.h"

namespace gametest {

// The slot of a play whose buffer belongs to no loaded sound.
inline constexpr int kNoSlot = -1;

struct SoundEvent {
  int frame;  // number of the frame in which it was played
  int slot;   // the sound slot (kCardSound, ...) whose buffer played, or kNoSlot
};

// Where a card picture lies when it rests in a grid cell.
struct CellPosition {
  float left;
  float top;
};
CellPosition CellOf(int cell);

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame without a new press. Returns GameTick's result.
  bool Frame();
  // One frame whose left-button press edge lies at the client position
  // (x, y); with the default scale that is the logical position. The button
  // is released again before the next frame.
  bool ClickFrame(int32_t x, int32_t y);
  void Frames(int count);
  // Runs frames until the state step of the next frame would run `state`;
  // fails the test after `limit` frames.
  void RunUntilState(GameState state, int limit = 2000);

  // Sets the left button's edge for direct calls of PickCard and
  // UpdateButtons, as UpdateMouseEdges would in the frame of a press.
  void PressEdgeAt(int32_t x, int32_t y);
  void ClearPressEdge();

  // Takes what has been queued since the last capture into Drawn(), for
  // tests that call the panels directly.
  void CaptureSprites();

  // The sprites of the last frame without their shadows (every shadow has
  // been checked against its sprite when the frame was captured).
  const std::vector<SpriteCommand>& Drawn() const { return drawn_; }
  std::vector<SpriteCommand> DrawnWith(int32_t texture) const;
  // Sprites of the card sheet showing the back, in queue order.
  std::vector<SpriteCommand> BacksDrawn() const;
  bool DrawnAt(int32_t texture, float x, float y) const;

  // Sounds played in the last frame, and over the whole test.
  const std::vector<int>& FrameSounds() const { return frameSounds_; }
  const std::vector<SoundEvent>& SoundLog() const { return soundLog_; }
  std::vector<int> FramesOfSound(int slot) const;

  // Game helpers: title to the first pick, and picking cards by index.
  // StartGame returns s, the frame of GameState::StartDeal.
  int StartGame();
  void DealToFirstPick();
  bool ClickCard(int32_t index);
  // A face-down card of the same rank as card `index`, or one of another rank.
  int32_t PartnerOf(int32_t index) const;
  int32_t MismatchFor(int32_t index) const;
  void ClickQuitButton();

  // Number of the next frame to run; the last frame run is next_ - 1.
  int next_ = 0;
  int LastFrame() const { return next_ - 1; }

  std::string workDir_;

 private:
  void CaptureFrame();

  testsupport::ScratchFolder scratch_;
  std::vector<SpriteCommand> drawn_;
  std::vector<int> frameSounds_;
  std::vector<SoundEvent> soundLog_;
  size_t playsSeen_ = 0;
};

}  // namespace gametest
