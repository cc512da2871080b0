// The wait of a file's lock on the fake: a lock the fake refuses is waited
// for a millisecond of its clock per try, taken as soon as it is let go
// within the wait, and given up once the wait is over; a lock another
// process really holds is waited for in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/fake/fake_platform.h"
#include "platform/files.h"
#include "tests/store/store_test_folder.h"

namespace {

constexpr uint32_t kWait = 1000;

class LockWaitTest : public StoreFolderTest {
 protected:
  void SetUp() override {
    StoreFolderTest::SetUp();
    store_test::WriteBytes("held", "bytes");
    ASSERT_EQ(platform::OpenFileForReading("held", file_), platform::FileResult::Done);
  }
  void TearDown() override {
    platform::CloseFile(file_);
    fake::ResetFake();
    StoreFolderTest::TearDown();
  }

  platform::FileHandle file_ = platform::FileHandle::None;
};

TEST_F(LockWaitTest, ARefusedLockIsWaitedForOnTheFakeClockAndGivenUpAfterTheWait) {
  struct Case {
    const char* what;
    int refusals;  // tries the fake refuses; -1: all of them
    platform::FileResult result;
    uint32_t waited;  // fake milliseconds
  };
  const Case cases[] = {
      {"free", 0, platform::FileResult::Done, 0},
      {"let go after five tries", 5, platform::FileResult::Done, 5},
      {"let go at the wait's last try", static_cast<int>(kWait), platform::FileResult::Done, kWait},
      {"held one try longer", static_cast<int>(kWait) + 1, platform::FileResult::Busy, kWait},
      {"held for good", -1, platform::FileResult::Busy, kWait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::ResetFake();
    // The wait reckons from wherever the clock stands, across its wrap.
    fake::Fake().now = 0xFFFFFF00u;
    fake::Fake().failFileSteps[platform::FileStep::Lock] = c.refusals;
    EXPECT_EQ(platform::LockFile(file_, kWait), c.result);
    EXPECT_EQ(fake::Fake().now - 0xFFFFFF00u, c.waited);
    fake::Fake().failFileSteps.clear();
    if (c.result == platform::FileResult::Done) {
      // Let go again for the next case.
      platform::CloseFile(file_);
      ASSERT_EQ(platform::OpenFileForReading("held", file_), platform::FileResult::Done);
    }
  }
}

TEST_F(LockWaitTest, ALockAnotherProcessHoldsIsWaitedForInRealTime) {
  auto lock = std::make_unique<store_test::ForeignLock>("held");
  ASSERT_TRUE(lock->Locked());
  // Let go after 100 ms, well within the wait, though far more than the
  // wait's pauses would take were they not slept.
  std::jthread release([&lock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lock.reset();
  });
  EXPECT_EQ(platform::LockFile(file_, kWait), platform::FileResult::Done);
}

}  // namespace
