// The sprite queue: its fixed capacity, the shadow that goes with every
// sprite, the draw order by layer and push order, each command's transform,
// the commands that draw nothing, and the frame whose scene cannot begin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/graphics_device.h"
#include "gfx/sprite_queue.h"
#include "gfx/texture_table.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/app_test_fixture.h"

namespace {

// Fills the global sprite queue, flushes it or renders a frame, and compares the draws the fake
// recorded with what was pushed. Most order checks put a tag in the left edge of the source
// rectangle, which reaches the draw record unchanged, so the draw order reads back as a list of
// tags. For the transform, a recorded matrix is applied to single texels by hand and the resulting
// points are compared. The fixture makes the devices first and then loads texture slots 0 and 1,
// which the pushes refer to.
struct Point {
  float x;
  float y;
};

// Where the transform takes the texel at offset (u, v) from the source's corner.
Point Apply(const platform::Matrix4& m, float u, float v) {
  // The point is a row vector times the matrix, so the translation sits in row 3. For a quarter
  // turn placed at (100, 50), m[0][0] is 0 and m[0][1] is 1, and (10, 0) lands on (100, 60).
  return {u * m.m[0][0] + v * m.m[1][0] + m.m[3][0], u * m.m[0][1] + v * m.m[1][1] + m.m[3][1]};
}

class SpriteQueueTest : public apptest::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    CreateWindowAndDevices();
    // Only slots 0 and 1 are filled; a later test counts on slot 7 being empty.
    ASSERT_TRUE(LoadTexture(GetTextureTable(), 0, 400));
    ASSERT_TRUE(LoadTexture(GetTextureTable(), 1, 401));
  }

  // A plain sprite whose source rectangle tells it apart.
  static bool Push(int32_t layer, int32_t tag, int32_t texture = 0) {
    return PushSprite(texture, 10.0f, 20.0f, layer, 0xFFFFFFFF, 1.0f, 1.0f, 0.0f, tag, 0, 5, 5);
  }
  // The tags of the current batch's draws, in draw order.
  static std::vector<int32_t> DrawnTags() {
    std::vector<int32_t> tags;
    for (const fake::DrawRecord& draw : fake::Fake().draws) tags.push_back(draw.source.left);
    return tags;
  }
  static platform::TextureHandle Texture(int32_t slot) {
    return GetTextureTable().slots[slot].texture;
  }
};

TEST_F(SpriteQueueTest, HoldsExactly8192CommandsAFrameAndAcceptsAgainAfterAFlush) {
  for (int i = 0; i < kMaxSpriteCommands; ++i) ASSERT_TRUE(Push(0, 1)) << i;
  EXPECT_FALSE(Push(0, 2));
  EXPECT_EQ(GetSpriteQueue().count, kMaxSpriteCommands);
  // The sequence number is the command's place in push order, so the last of 8192 has 8191.
  EXPECT_EQ(GetSpriteQueue().commands[kMaxSpriteCommands - 1].sequence, kMaxSpriteCommands - 1);

  ASSERT_TRUE(FlushSpriteQueue());
  EXPECT_EQ(fake::Fake().draws.size(), static_cast<size_t>(kMaxSpriteCommands));
  EXPECT_EQ(GetSpriteQueue().count, 0);
  EXPECT_TRUE(Push(0, 3));
  // Numbering starts again at 0 once a flush has emptied the queue.
  EXPECT_EQ(GetSpriteQueue().commands[0].sequence, 0);
}

TEST_F(SpriteQueueTest, WithOneCommandLeftOnlyTheShadowIsQueued) {
  for (int i = 0; i < kMaxSpriteCommands - 1; ++i) ASSERT_TRUE(Push(0, 1));
  // The result is false although the queue grew: the shadow is pushed first and takes the last
  // place, at x 100 + 2, and the sprite finds none.
  EXPECT_FALSE(DrawShadowedSprite(0, 0, 100.0f, 50.0f, 0xFFFFFFFF, 1.0f, 1.0f, 0.0f, 7, 8, 9, 10));
  const SpriteQueue& queue = GetSpriteQueue();
  ASSERT_EQ(queue.count, kMaxSpriteCommands);
  EXPECT_EQ(queue.commands[kMaxSpriteCommands - 1].colour, 0xFF000000u);
  EXPECT_EQ(queue.commands[kMaxSpriteCommands - 1].x, 102.0f);
  // A full queue refuses the shadow, and with it the sprite.
  EXPECT_FALSE(DrawShadowedSprite(0, 0, 1.0f, 1.0f, 0xFFFFFFFF, 1.0f, 1.0f, 0.0f, 0, 0, 1, 1));
  EXPECT_EQ(queue.count, kMaxSpriteCommands);
}

TEST_F(SpriteQueueTest, ShadowIsBlackTwoPixelsDownAndRightThenTheSprite) {
  // Layer comes before texture here, whereas PushSprite takes the texture first and the layer
  // after the position. The last four numbers are left, top, width and height, so 32, 0, 32, 32
  // ends at right 64 and bottom 32.
  ASSERT_TRUE(DrawShadowedSprite(4, 1, 100.0f, 50.0f, 0xFFFFC80E, 0.5f, 1.0f, 0.0f, 32, 0, 32, 32));
  const SpriteQueue& queue = GetSpriteQueue();
  ASSERT_EQ(queue.count, 2);
  const SpriteCommand& shadow = queue.commands[0];
  const SpriteCommand& sprite = queue.commands[1];
  EXPECT_EQ(shadow.x, 102.0f);
  EXPECT_EQ(shadow.y, 52.0f);
  EXPECT_EQ(shadow.colour, 0xFF000000u);
  EXPECT_EQ(sprite.x, 100.0f);
  EXPECT_EQ(sprite.y, 50.0f);
  EXPECT_EQ(sprite.colour, 0xFFFFC80Eu);
  for (const SpriteCommand* command : {&shadow, &sprite}) {
    EXPECT_EQ(command->layer, 4);
    EXPECT_EQ(command->texture, 1);
    EXPECT_EQ(command->source.left, 32);
    EXPECT_EQ(command->source.top, 0);
    EXPECT_EQ(command->source.right, 64);
    EXPECT_EQ(command->source.bottom, 32);
    EXPECT_EQ(command->scaleX, 0.5f);
    EXPECT_EQ(command->scaleY, 1.0f);
    EXPECT_EQ(command->rotation, 0.0f);
  }
  // Shadow and sprite share a layer, so only this order of sequence numbers keeps the shadow
  // underneath after sorting.
  EXPECT_EQ(sprite.sequence, shadow.sequence + 1);

  ASSERT_TRUE(FlushSpriteQueue());
  ASSERT_EQ(fake::Fake().draws.size(), 2u);
  EXPECT_EQ(fake::Fake().draws[0].colour, 0xFF000000u);
  EXPECT_EQ(fake::Fake().draws[1].colour, 0xFFFFC80Eu);
  EXPECT_EQ(fake::Fake().draws[1].texture, Texture(1));
}

TEST_F(SpriteQueueTest, HigherLayersComeFirstAndPushOrderWithinALayer) {
  // Layer 3 gives tags 4 and 7, layer 1 gives 9, layer 0 gives 1, 2, 5, and layer -1 gives 3 and
  // 8. The lowest 32-bit layer comes last with 6; a comparison that subtracts layers could
  // overflow on it.
  const struct {
    int32_t layer;
    int32_t tag;
  } pushes[] = {{0, 1}, {0, 2},  {-1, 3}, {3, 4}, {0, 5}, {-2147483647 - 1, 6},
                {3, 7}, {-1, 8}, {1, 9}};
  for (const auto& push : pushes) ASSERT_TRUE(Push(push.layer, push.tag));
  ASSERT_TRUE(FlushSpriteQueue());
  EXPECT_EQ(DrawnTags(), (std::vector<int32_t>{4, 7, 9, 1, 2, 5, 3, 8, 6}));
}

TEST_F(SpriteQueueTest, LongMixedQueueKeepsPushOrderWithinEveryLayer) {
  // Enough commands on few layers for any unstable sort to show itself.
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(Push((i * 7) % 5 - 2, i));
  ASSERT_TRUE(FlushSpriteQueue());
  const std::vector<int32_t> tags = DrawnTags();
  ASSERT_EQ(tags.size(), 3000u);
  for (size_t k = 1; k < tags.size(); ++k) {
    // The tag is the push index, so its layer can be worked out again: tag 3 gives 21 % 5 - 2 =
    // -1.
    const int32_t before = (tags[k - 1] * 7) % 5 - 2;
    const int32_t after = (tags[k] * 7) % 5 - 2;
    // Within a layer the tags must strictly rise, which also catches a command drawn twice.
    ASSERT_TRUE(before > after || (before == after && tags[k - 1] < tags[k])) << k;
  }
}

TEST_F(SpriteQueueTest, TransformScalesAndRotatesAboutTheCornerThenPlaces) {
  struct Case {
    float scaleX;
    float scaleY;
    float rotation;
    float u;
    float v;
    Point expected;
  };
  // In the 180 degree case (1, 1) is scaled to (2, 3), turned to (-2, -3) and placed at (98, 47).
  // Scaling after the turn, or placing before it, would give other points in some of these cases.
  const Case cases[] = {
      {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, {100.0f, 50.0f}},    // the corner stays put
      {1.0f, 1.0f, 90.0f, 10.0f, 0.0f, {100.0f, 60.0f}},  // clockwise on a y-down screen
      {1.0f, 1.0f, 90.0f, 0.0f, 10.0f, {90.0f, 50.0f}},
      {0.5f, 1.0f, 0.0f, 50.0f, 0.0f, {125.0f, 50.0f}},  // 50 texels cover x to x + 25
      {0.5f, 1.0f, 0.0f, 0.0f, 75.0f, {100.0f, 125.0f}},
      {2.0f, 3.0f, 180.0f, 1.0f, 1.0f, {98.0f, 47.0f}},
      {1.0f, 1.0f, -90.0f, 10.0f, 0.0f, {100.0f, 40.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scaleX << " " << c.scaleY << " " << c.rotation << " at "
                                    << c.u << "," << c.v);
    ASSERT_TRUE(
        PushSprite(0, 100.0f, 50.0f, 0, 0xFFFFFFFF, c.scaleX, c.scaleY, c.rotation, 0, 0, 50, 75));
    ASSERT_TRUE(FlushSpriteQueue());
    // The fake's list holds the current batch only, so draws of earlier cases do not add up.
    ASSERT_EQ(fake::Fake().draws.size(), 1u);
    const fake::DrawRecord& draw = fake::Fake().draws[0];
    const Point p = Apply(draw.transform, c.u, c.v);
    // Sine and cosine of a right angle are not exact in floating point, hence the tolerance.
    EXPECT_NEAR(p.x, c.expected.x, 1e-4);
    EXPECT_NEAR(p.y, c.expected.y, 1e-4);
    EXPECT_EQ(draw.transform.m[2][2], 1.0f);
    EXPECT_EQ(draw.transform.m[3][3], 1.0f);
    EXPECT_EQ(draw.source.right, 50);
    EXPECT_EQ(draw.source.bottom, 75);
  }
}

TEST_F(SpriteQueueTest, CommandsWithoutATextureDrawNothingAndTheBatchGoesOn) {
  // The slots -1 and 1024 lie just outside the table. The drawable tag 5 stands behind three
  // commands without a texture, so a flush that stopped at the first of them would lose it.
  ASSERT_TRUE(Push(0, 1, 0));
  ASSERT_TRUE(Push(0, 2, -1));
  ASSERT_TRUE(Push(0, 3, 1024));
  ASSERT_TRUE(Push(0, 4, 7));  // in range, but nothing loaded there
  ASSERT_TRUE(Push(0, 5, 1));
  ASSERT_TRUE(Push(0, 6, -2147483647 - 1));
  // Counted before the flush, so the later check sees only the batch this flush begins.
  const int begins = fake::Fake().batchBegins;
  ASSERT_TRUE(FlushSpriteQueue());
  EXPECT_EQ(DrawnTags(), (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(fake::Fake().draws[0].texture, Texture(0));
  EXPECT_EQ(fake::Fake().draws[1].texture, Texture(1));
  EXPECT_EQ(fake::Fake().batchBegins, begins + 1);
  EXPECT_EQ(GetSpriteQueue().count, 0);
}

TEST_F(SpriteQueueTest, EmptyFlushStillBeginsAndEndsOneBatch) {
  ASSERT_TRUE(FlushSpriteQueue());
  EXPECT_EQ(fake::Fake().batchBegins, 1);
  EXPECT_EQ(fake::Fake().batchEnds, 1);
  EXPECT_TRUE(fake::Fake().draws.empty());
  EXPECT_EQ(GetSpriteQueue().count, 0);
}

TEST_F(SpriteQueueTest, FrameWhoseSceneCannotBeginKeepsItsSpritesForTheNextFrame) {
  ASSERT_TRUE(Push(0, 1));
  ASSERT_TRUE(Push(2, 2));
  fake::Fake().failBeginScene = true;
  // The frame still counts as rendered: it clears and presents, but no batch begins, so the queue
  // is not emptied.
  ASSERT_TRUE(RenderFrame());
  // The plain table green is shown, and nothing is drawn.
  EXPECT_EQ(fake::Fake().lastClear, 0xFF22B14Cu);
  EXPECT_EQ(fake::Fake().presents, 1);
  EXPECT_EQ(fake::Fake().batchBegins, 0);
  EXPECT_EQ(GetSpriteQueue().count, 2);

  fake::Fake().failBeginScene = false;
  ASSERT_TRUE(Push(0, 3));
  ASSERT_TRUE(Push(2, 4));
  ASSERT_TRUE(RenderFrame());
  // Within a layer the older commands come first.
  EXPECT_EQ(DrawnTags(), (std::vector<int32_t>{2, 4, 1, 3}));
  EXPECT_EQ(fake::Fake().presents, 2);
  // Only the scene that did begin is counted, although two frames were presented.
  EXPECT_EQ(fake::Fake().scenes, 1);
  EXPECT_EQ(GetSpriteQueue().count, 0);
}

TEST_F(SpriteQueueTest, EachRenderedFrameClearsDrawsOneBatchAndPresents) {
  // Totals equal to the frame number mean one of each per frame. A single tag in the draws shows
  // that nothing is left over from the frame before.
  for (int frame = 1; frame <= 3; ++frame) {
    ASSERT_TRUE(Push(0, frame));
    ASSERT_TRUE(RenderFrame());
    EXPECT_EQ(fake::Fake().clears, frame);
    EXPECT_EQ(fake::Fake().lastClear, kTableGreen);
    EXPECT_EQ(fake::Fake().scenes, frame);
    EXPECT_EQ(fake::Fake().batchBegins, frame);
    EXPECT_EQ(fake::Fake().batchEnds, frame);
    EXPECT_EQ(fake::Fake().presents, frame);
    EXPECT_EQ(DrawnTags(), std::vector<int32_t>{frame});
  }
  EXPECT_EQ(kTableGreen, 0xFF22B14Cu);
}

}  // namespace
