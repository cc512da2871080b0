/*
 * Puts the game on a fake platform and audio device, drives it tick by tick, and turns what a tick
 * queued and played into values a test can compare. A frame updates the mouse edges, runs
 * GameTick, then captures: the sprite queue is split into pairs and emptied, and new entries of
 * the fake's play list become slot numbers through the sound table. The capture also advances the
 * frame number, so a tick needs exactly one. The helpers that start a game and pick cards are
 * built on these frames and read the game's singletons directly.
 */
#include "tests/game/game_test_fixture.h"

#include "app/app_state.h"
#include "app/input_state.h"
#include "game/asset_slots.h"
#include "game/button_list.h"
#include "game/deck.h"
#include "game/keyboard_focus.h"
#include "game/ranking_board.h"
#include "game/turn_counter.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "platform/resources.h"
#include "sound/snd_obj.h"
#include "sound/sound_table.h"
#include "tests/app/app_test_fixture.h"

namespace gametest {

namespace {

// Every sound of the program as the same short 8-bit mono wave: the game
// tests look at which slot plays, not at what it sounds like, so a play is
// told by the buffer it used and not by the real sound's length.
constexpr uint32_t kTestWaveBytes = 1024;

// The slot whose sound owns the fake buffer, its duplicates included.
int SlotOfBuffer(int32_t bufferIndex) {
  const SoundTable& sounds = GetSoundTable();
  for (const SoundAsset& asset : kSoundAssets) {
    const SoundSlot& slot = sounds.slots[asset.slot];
    // An unused slot is passed over before its sound pointer is followed.
    if (!slot.inUse) continue;
    for (int32_t b = 0; b < slot.sound->bufferCount; ++b) {
      if (fake::SoundBufferOf(slot.sound->buffers[b])->index == bufferIndex) return asset.slot;
    }
  }
  return kNoSlot;
}

// The offset is exact: a sprite at (100, 50) needs its shadow at (102, 52). The sprite's own
// colour is not compared.
bool IsShadowOf(const SpriteCommand& shadow, const SpriteCommand& sprite) {
  return shadow.colour == 0xFF000000u && shadow.x == sprite.x + 2.0f &&
         shadow.y == sprite.y + 2.0f && shadow.layer == sprite.layer &&
         shadow.texture == sprite.texture && shadow.source.left == sprite.source.left &&
         shadow.source.top == sprite.source.top && shadow.source.right == sprite.source.right &&
         shadow.source.bottom == sprite.source.bottom && shadow.scaleX == sprite.scaleX &&
         shadow.scaleY == sprite.scaleY && shadow.rotation == sprite.rotation;
}

}  // namespace

// The grid gives a card's centre, and half a card is taken off to get the corner a sprite is drawn
// from. Cell 13 is column 1 of row 1, centre (81, 119), so its corner is (56, 82).
CellPosition CellOf(int cell) {
  const int x = kGridLeft + kGridStepX * (cell % kGridColumns);
  const int y = kGridTop + kGridStepY * (cell / kGridColumns);
  return {static_cast<float>(x - kCardHalfWidth), static_cast<float>(y - kCardHalfHeight)};
}

void GameFixture::SetUp() {
  ASSERT_NO_FATAL_FAILURE(scratch_.Enter("flipwell-game"));
  workDir_ = scratch_.Path();

  fake::ResetFake();
  apptest::ResetGameSingletons();
  GetMouseState() = MouseState{};
  GetAppState().scaleX = 1.0;
  GetAppState().scaleY = 1.0;
  GetSpriteQueue().count = 0;

  SoundTable& sounds = GetSoundTable();
  // Sounds left in the table go first, while the fake audio that their buffers belong to has not
  // yet been reset.
  ReleaseSounds(sounds);
  fake::ResetFakeAudio();
  ASSERT_TRUE(OpenSoundDevice(sounds, nullptr));
  for (const SoundAsset& asset : kSoundAssets) {
    // The override has to be in place before the load below asks for the same resource.
    fake::Fake()
        .resourceOverrides[{static_cast<int>(platform::ResourceKind::Wave), asset.resource}] =
        apptest::MakeWave(kTestWaveBytes);
    ASSERT_TRUE(LoadSoundSlot(sounds, asset.slot, asset.resource, asset.music));
  }
  // Reading starts at the present end of the play list, so frame 0 reports only what is played
  // after the setup.
  playsSeen_ = fake::FakeAudioState().plays.size();
}

void GameFixture::TearDown() {
  ReleaseSounds(GetSoundTable());
  GetSpriteQueue().count = 0;
  scratch_.Leave();
}

void GameFixture::CaptureSprites() {
  SpriteQueue& queue = GetSpriteQueue();
  drawn_.clear();
  // DrawShadowedSprite queues a shadow and then its sprite, so the queue
  // holds pairs; a broken pair is a drawing fault in itself.
  EXPECT_EQ(queue.count % 2, 0) << "frame " << next_;
  // Stopping at i + 1 keeps an odd queue in bounds: with five commands, 1 and 3 are kept and the
  // last is dropped, the count check having already failed the test.
  for (int32_t i = 0; i + 1 < queue.count; i += 2) {
    EXPECT_TRUE(IsShadowOf(queue.commands[i], queue.commands[i + 1]))
        << "frame " << next_ << ", command " << i;
    drawn_.push_back(queue.commands[i + 1]);
  }
  queue.count = 0;
}

void GameFixture::CaptureFrame() {
  CaptureSprites();
  frameSounds_.clear();
  const auto& plays = fake::FakeAudioState().plays;
  for (; playsSeen_ < plays.size(); ++playsSeen_) {
    const int slot = SlotOfBuffer(plays[playsSeen_].buffer);
    frameSounds_.push_back(slot);
    soundLog_.push_back({next_, slot});
  }
  // Effects are short: let them end so every buffer is free for the next frame.
  fake::EndAllSounds();
  // Raised last, so the sounds and messages above carry the number of the frame just run.
  ++next_;
}

bool GameFixture::Frame() {
  UpdateMouseEdges(GetMouseState());
  const bool ok = GameTick();
  CaptureFrame();
  return ok;
}

bool GameFixture::ClickFrame(int32_t x, int32_t y) {
  MouseButtonState& left = GetMouseState().left;
  // The press must precede UpdateMouseEdges, which makes it the edge that GameTick sees. With the
  // button let go after the tick, a second ClickFrame straight afterwards gives a new edge.
  TakeButtonPress(left, x, y);
  UpdateMouseEdges(GetMouseState());
  const bool ok = GameTick();
  CaptureFrame();
  // The release arrives in this frame's pump.
  left.down = false;
  return ok;
}

void GameFixture::Frames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

// The state is tested before each frame, so one already reached costs no frame. FAIL returns from
// this function only; the calling test goes on unless it checks for the failure.
void GameFixture::RunUntilState(GameState state, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (GetGameFlow().state == state) return;
    Frame();
  }
  FAIL() << "state " << static_cast<int>(state) << " not reached in " << limit << " frames";
}

// Runs no tick and no capture, so the frame number stays. The edge lasts until the next
// UpdateMouseEdges, which finds the button up.
void GameFixture::PressEdgeAt(int32_t x, int32_t y) {
  MouseButtonState& left = GetMouseState().left;
  TakeButtonPress(left, x, y);
  UpdateMouseEdges(GetMouseState());
  left.down = false;
}

void GameFixture::ClearPressEdge() { UpdateMouseEdges(GetMouseState()); }

std::vector<SpriteCommand> GameFixture::DrawnWith(int32_t texture) const {
  std::vector<SpriteCommand> found;
  for (const SpriteCommand& command : drawn_) {
    if (command.texture == texture) found.push_back(command);
  }
  return found;
}

std::vector<SpriteCommand> GameFixture::BacksDrawn() const {
  std::vector<SpriteCommand> found;
  for (const SpriteCommand& command : drawn_) {
    if (command.texture == 0 && command.source.left == 0 && command.source.top == 375) {
      found.push_back(command);
    }
  }
  return found;
}

bool GameFixture::DrawnAt(int32_t texture, float x, float y) const {
  for (const SpriteCommand& command : drawn_) {
    // Exact float comparison suits resting cards, since CellOf yields whole numbers.
    if (command.texture == texture && command.x == x && command.y == y) return true;
  }
  return false;
}

// A frame appears once per play, so a slot played twice in one frame is listed twice.
std::vector<int> GameFixture::FramesOfSound(int slot) const {
  std::vector<int> frames;
  for (const SoundEvent& event : soundLog_) {
    if (event.slot == slot) frames.push_back(event.frame);
  }
  return frames;
}

int GameFixture::StartGame() {
  GetGameFlow().state = GameState::EnterTitle;
  Frame();
  EXPECT_EQ(GetGameFlow().state, GameState::Title);
  ClickFrame(256 + 64, 416 + 16);
  RunUntilState(GameState::StartDeal, 20);
  // The StartDeal step has not run yet: next_ is the frame that will run it.
  return next_;
}

void GameFixture::DealToFirstPick() {
  StartGame();
  RunUntilState(GameState::WaitPick, 200);
}

bool GameFixture::ClickCard(int32_t index) {
  // A card's x and y are its centre, so the click lands in the middle of the picture.
  const TableCard& card = GetCardTable().cards[index];
  return ClickFrame(card.x, card.y);
}

// Takes the first match in table order, or -1 if there is none. The card at index need not be face
// down itself, so this also works once it has been turned.
int32_t GameFixture::PartnerOf(int32_t index) const {
  const CardTable& table = GetCardTable();
  for (int32_t i = 0; i < table.cardCount; ++i) {
    if (i != index && table.cards[i].faceDown && table.cards[i].rank == table.cards[index].rank) {
      return i;
    }
  }
  return -1;
}

int32_t GameFixture::MismatchFor(int32_t index) const {
  const CardTable& table = GetCardTable();
  for (int32_t i = 0; i < table.cardCount; ++i) {
    if (i != index && table.cards[i].faceDown && table.cards[i].rank != table.cards[index].rank) {
      return i;
    }
  }
  return -1;
}

void GameFixture::ClickQuitButton() { ClickFrame(kQuitButtonX + 10, kButtonTop + 10); }

}  // namespace gametest
