// The texture table: slots loaded from the program's bitmaps with the green
// key, refused slots, release and reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/asset_slots.h"
#include "gfx/graphics_device.h"
#include "gfx/texture_table.h"
#include "platform/fake/fake_platform.h"
#include "platform/resources.h"
#include "tests/app/app_test_fixture.h"

namespace {

// Loads bitmaps into the global texture table, releases them again, and checks the slot records
// against the fake's own textures and its log of calls. CountCalls counts exact matches in that
// log, which tells a load refused before any texture was made from one that got as far as the
// platform. Each test starts with devices made by the fixture and fills the slots it needs itself.
int CountCalls(const std::string& call) {
  const auto& calls = fake::Fake().calls;
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

class TextureTableTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    CreateWindowAndDevices();
  }
  TextureTable& Table() { return GetTextureTable(); }
};

TEST_F(TextureTableTest, LoadedSlotRecordsTheBitmapItsSizeAndTheGreenKey) {
  ASSERT_TRUE(LoadTexture(Table(), 3, 403));
  const TextureSlot& slot = Table().slots[3];
  EXPECT_TRUE(slot.inUse);
  EXPECT_EQ(slot.resourceId, 403);
  EXPECT_EQ(slot.width, 512);
  EXPECT_EQ(slot.height, 64);
  EXPECT_EQ(slot.colourKey, 0xFF00FF00u);
  ASSERT_NE(slot.texture, nullptr);
  // The key has to reach the texture as well as the slot's record of it.
  EXPECT_EQ(fake::TextureOf(slot.texture)->colourKey, 0xFF00FF00u);
  EXPECT_EQ(FindTexture(Table(), 3), slot.texture);
}

TEST_F(TextureTableTest, SlotOutsideTheTableIsRefused) {
  // 1024 is the first number past the table; 1023, loaded below, is its last slot.
  for (int32_t slot : {1024, -1, 5000, -2147483647 - 1}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(LoadTexture(Table(), slot, 400));
    EXPECT_EQ(FindTexture(Table(), slot), nullptr);
  }
  // The refusal comes before any texture is made, so there is none to give back.
  EXPECT_EQ(CountCalls("CreateTexture"), 0);
  EXPECT_TRUE(LoadTexture(Table(), 1023, 400));
  EXPECT_NE(FindTexture(Table(), 1023), nullptr);
}

TEST_F(TextureTableTest, SlotInUseIsRefusedAndKeepsItsTexture) {
  ASSERT_TRUE(LoadTexture(Table(), 0, 400));
  const platform::TextureHandle first = Table().slots[0].texture;
  EXPECT_FALSE(LoadTexture(Table(), 0, 401));
  EXPECT_EQ(Table().slots[0].texture, first);
  EXPECT_EQ(Table().slots[0].resourceId, 400);
  EXPECT_EQ(Table().slots[0].width, 1024);
  EXPECT_FALSE(fake::TextureOf(first)->released);
  // The slot is checked before creation: the second load made no texture.
  EXPECT_EQ(CountCalls("CreateTexture"), 1);
}

TEST_F(TextureTableTest, MissingOrUndecodableBitmapLeavesTheSlotFree) {
  apptest::RemoveResource(platform::ResourceKind::Bitmap, TextureResource(kButtonSheetTexture));
  EXPECT_FALSE(LoadTexture(Table(), 2, 402));
  EXPECT_FALSE(Table().slots[2].inUse);
  fake::Fake().resourceOverrides[{static_cast<int>(platform::ResourceKind::Bitmap), 402}] =
      std::vector<uint8_t>(64, 'x');
  // The resource is now found, but 64 bytes of 'x' do not decode as a bitmap, so this fails at a
  // later step than the missing one.
  EXPECT_FALSE(LoadTexture(Table(), 2, 402));
  EXPECT_FALSE(Table().slots[2].inUse);
  EXPECT_FALSE(LoadTexture(Table(), 2, 999));
  EXPECT_EQ(FindTexture(Table(), 2), nullptr);
  // A number is looked up by its low 16 bits.
  EXPECT_TRUE(LoadTexture(Table(), 2, 0x10000 + 401));
  // 0x10000 + 401 is 65937, whose low 16 bits are 401, the bitmap 512 wide. The slot still loads
  // after three failures.
  EXPECT_EQ(Table().slots[2].width, 512);
}

TEST_F(TextureTableTest, ReleaseFreesEveryLoadedSlotOnceAndAFreedSlotLoadsAgain) {
  // Releasing an empty table succeeds and makes no platform call.
  EXPECT_TRUE(ReleaseTextures(Table()));
  EXPECT_EQ(CountCalls("ReleaseTexture"), 0);

  ASSERT_TRUE(LoadTexture(Table(), 0, 400));
  // Slot 700 lies far behind a run of free slots, so a release that stopped at the first free one
  // would miss it.
  ASSERT_TRUE(LoadTexture(Table(), 700, 404));
  const platform::TextureHandle old = Table().slots[0].texture;
  EXPECT_TRUE(ReleaseTextures(Table()));
  EXPECT_EQ(CountCalls("ReleaseTexture"), 2);
  EXPECT_TRUE(fake::TextureOf(old)->released);
  EXPECT_FALSE(Table().slots[0].inUse);
  EXPECT_FALSE(Table().slots[700].inUse);
  EXPECT_EQ(FindTexture(Table(), 0), nullptr);
  EXPECT_TRUE(ReleaseTextures(Table()));
  // The count stays at 2 because the freed slots are not released a second time.
  EXPECT_EQ(CountCalls("ReleaseTexture"), 2);

  ASSERT_TRUE(LoadTexture(Table(), 0, 401));
  EXPECT_NE(Table().slots[0].texture, old);
  EXPECT_EQ(FindTexture(Table(), 0), Table().slots[0].texture);
  EXPECT_EQ(Table().slots[0].resourceId, 401);
  EXPECT_EQ(Table().slots[0].width, 512);
  EXPECT_FALSE(fake::TextureOf(Table().slots[0].texture)->released);
}

TEST_F(TextureTableTest, FailedTextureCreationLeavesTheSlotFree) {
  // The bitmap itself is good here; only the making of the texture fails, and the slot must not be
  // marked in use.
  fake::Fake().failTexture = true;
  EXPECT_FALSE(LoadTexture(Table(), 1, 401));
  EXPECT_FALSE(Table().slots[1].inUse);
}

}  // namespace
