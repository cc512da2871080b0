// The list of the pictures and sounds built into the program: start-up
// loads each row's own resource into the row's slot, so that what the game
// draws or plays by a slot's name is the asset the row says.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/asset_slots.h"
#include "gfx/texture_table.h"
#include "platform/fake/fake_platform.h"
#include "platform/little_endian.h"
#include "res/embedded.h"
#include "sound/snd_obj.h"
#include "sound/sound_table.h"
#include "tests/app/app_test_fixture.h"

namespace {

class AssetListTest : public apptest::AppFixture {
 protected:
  bool UsesBuiltInResources() const override { return true; }
};

TEST_F(AssetListTest, StartUpLoadsEachRowsResourceIntoItsSlot) {
  ASSERT_TRUE(StartUp());

  for (const TextureAsset& asset : kTextureAssets) {
    SCOPED_TRACE(asset.resource);
    res::ByteView bytes;
    ASSERT_TRUE(res::FindEmbedded(res::ResourceType::Bitmap, asset.resource, &bytes));
    ASSERT_GE(bytes.size, 26u);
    const platform::TextureHandle texture = FindTexture(GetTextureTable(), asset.slot);
    ASSERT_NE(texture, nullptr);
    // The texture has the size of the row's own picture.
    EXPECT_EQ(fake::TextureOf(texture)->width,
              static_cast<int32_t>(platform::ReadLittleEndian32(bytes.data + 18)));
    EXPECT_EQ(fake::TextureOf(texture)->height,
              static_cast<int32_t>(platform::ReadLittleEndian32(bytes.data + 22)));
  }

  for (const SoundAsset& asset : kSoundAssets) {
    SCOPED_TRACE(asset.resource);
    res::ByteView bytes;
    ASSERT_TRUE(res::FindEmbedded(res::ResourceType::Wave, asset.resource, &bytes));
    const SoundSlot& slot = GetSoundTable().slots[asset.slot];
    ASSERT_TRUE(slot.inUse);
    EXPECT_EQ(slot.isMusic, asset.music);
    // The slot plays the samples of the row's own wave.
    const SndObj& sound = *slot.sound;
    EXPECT_GE(sound.sampleData, bytes.data);
    EXPECT_LE(sound.sampleData + sound.sampleBytes, bytes.data + bytes.size);
  }

  res::ByteView icon;
  EXPECT_TRUE(res::FindEmbedded(res::ResourceType::Icon, kProgramIcon, &icon));
}

}  // namespace
