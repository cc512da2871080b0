// Nothing is allocated per frame: the whole program runs on the fake back end
// through a game with misses, pairs, a cancelled quit, the save, the result
// and the start of the next game, while a replaced global operator new counts
// every heap allocation after the first frame.
//
// The replacement serves the whole test binary, so it only counts while
// CountingAllocations is set, and the test's own script runs with it unset.
// The fake back end's logs of calls, lines, boxes and plays would allocate
// as they grow; they are switched off for the counted frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/app_state.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "game/button_list.h"
#include "game/card_table.h"
#include "game/game_flow.h"
#include "game/ranking_board.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/scripted_player.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
std::atomic<size_t> gFirstSize{0};

void NoteAllocation(size_t size) {
  if (!gCounting.load(std::memory_order_relaxed)) return;
  if (gAllocations.fetch_add(1, std::memory_order_relaxed) == 0) gFirstSize.store(size);
}

void* Allocate(size_t size) noexcept {
  NoteAllocation(size);
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(size_t size, std::align_val_t alignment) noexcept {
  NoteAllocation(size);
  size_t align = static_cast<size_t>(alignment);
  if (align < sizeof(void*)) align = sizeof(void*);
  void* memory = nullptr;
  return posix_memalign(&memory, align, size == 0 ? 1 : size) == 0 ? memory : nullptr;
}

void* AllocateOrThrow(size_t size) {
  void* memory = Allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* AllocateAlignedOrThrow(size_t size, std::align_val_t alignment) {
  void* memory = AllocateAligned(size, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

// Counts the allocations made while it is alive.
class CountingAllocations {
 public:
  CountingAllocations() {
    gAllocations.store(0);
    gFirstSize.store(0);
    gCounting.store(true);
  }
  ~CountingAllocations() { gCounting.store(false); }
  CountingAllocations(const CountingAllocations&) = delete;
  CountingAllocations& operator=(const CountingAllocations&) = delete;
};

}  // namespace

// Every form of the global allocation functions, so that no allocation of
// the program goes past the count. Memory from either malloc or
// posix_memalign is given back with free.
void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(size_t size, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace {

// Plays from the pump phase: the start button, three turns that miss, then
// pair after pair; one press of the quit button, cancelled, in the middle of
// the game; the finish button; and the start of a second game.
class Player : public apptest::ScriptedPlayer {
 public:
  Player() : ScriptedPlayer(3, kGamesWithoutEnd) {}

  bool quitPressed = false;

 private:
  bool Thinks(int) override {
    if (waitFrames_ == 0) return false;
    --waitFrames_;
    return true;
  }

  bool BetweenTurns() override {
    if (quitPressed || GetCardTable().cardCount != 30) return false;
    // The press takes its frames, then the box is answered at once; the
    // player sits out a few frames more.
    quitPressed = true;
    fake::Fake().boxAnswers.push_back(platform::IDCANCEL);
    Press(ButtonId::Quit);
    waitFrames_ = kPressFrames + 4;
    return true;
  }

  int waitFrames_ = 0;
};

class FrameAllocationTest : public apptest::AppFixture {};

TEST_F(FrameAllocationTest, CounterSeesAnAllocationOnlyWhileCounting) {
  std::unique_ptr<int> before(new int(1));
  {
    CountingAllocations counting;
    std::unique_ptr<int[]> during(new int[7]);
    EXPECT_EQ(gAllocations.load(), 1);
    EXPECT_EQ(gFirstSize.load(), 7 * sizeof(int));
  }
  std::unique_ptr<int> after(new int(2));
  EXPECT_EQ(gAllocations.load(), 1);
}

TEST_F(FrameAllocationTest, NoFrameOfPlayAllocates) {
  constexpr int kLastCountedFrame = 2400;
  fake::Fake().recordLogs = false;
  fake::FakeAudioState().recordPlays = false;

  auto player = std::make_shared<Player>();
  std::unique_ptr<CountingAllocations> counting;
  long counted = -1;
  size_t firstSize = 0;
  OnEachFrame(
      [&](int frame) {
        // The script's own messages and checks are not the program's.
        gCounting.store(false);
        if (frame > kLastCountedFrame) {
          if (counting != nullptr) {
            counted = gAllocations.load();
            firstSize = gFirstSize.load();
            counting.reset();
            fake::PostKey(platform::VK_ESCAPE);
          }
          return;
        }
        player->Step(frame);
        if (counting == nullptr) {
          counting = std::make_unique<CountingAllocations>();
        } else {
          gCounting.store(true);
        }
      },
      kLastCountedFrame + 10);
  EXPECT_TRUE(RunApplication(GetAppState(), BuildWindowConfig(platform::Rect{0, 0, 640, 480})));

  EXPECT_EQ(counted, 0) << "the first allocation asked for " << firstSize << " bytes";
  // The counted frames held all of a game and the start of the next one.
  EXPECT_EQ(player->misses, 3);
  EXPECT_TRUE(player->quitPressed);
  EXPECT_EQ(player->gamesFinished, 1);
  EXPECT_EQ(player->gamesStarted, 2);
  EXPECT_EQ(GetRankingBoard().entries[0], 29);
  EXPECT_GT(GetCardTable().cardCount, 0);
}

}  // namespace
