// The buttons on their own: hit test, press animation, dimming, and the
// hand-over to the game flow's action handler six frames after the click.
#include "game/button_list.h"

#include "app/app_state.h"
#include "platform/fake/fake_platform.h"
#include "tests/game/game_test_fixture.h"

namespace gametest {
namespace {

// Drives the button list frame by frame without the rest of the game loop. A test adds buttons,
// sets a press edge and calls Update, then reads the sprites of that frame and the shared button
// list and game flow.
class ButtonListTest : public GameFixture {
 protected:
  // Runs UpdateButtons once, with or without a press edge, keeping the sprites.
  void Update() {
    // The edge is cleared after the update, so a click lasts for one frame as it would in the
    // game. Left set, it would count as a new click in each later frame.
    UpdateButtons();
    ClearPressEdge();
    CaptureSprites();
    sprites = Drawn();
  }
  // This call is itself a frame, the one in which the click is noticed. Frames counted after a
  // click start with the next Update.
  void ClickAndUpdate(int32_t x, int32_t y) {
    PressEdgeAt(x, y);
    Update();
  }
  // The finish button's action sends the game back to the title; the state
  // therefore tells whether, and when, the action ran.
  void ArmFinish() {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(AddButton(ButtonId::Finish, 256, 64));
    // The state must be something other than EnterTitle beforehand, or ActionRan would be true
    // from the start.
    GetGameFlow().state = GameState::Result;
  }
  bool ActionRan() const { return GetGameFlow().state == GameState::EnterTitle; }
  std::vector<SpriteCommand> sprites;
};

TEST_F(ButtonListTest, ButtonIsDrawnFromItsSheetCellOnTheLayerOfItsIndex) {
  ASSERT_TRUE(AddButton(ButtonId::Quit, 32, 32));
  ASSERT_TRUE(AddButton(ButtonId::Start, 256, 0));
  Update();
  ASSERT_EQ(sprites.size(), 2u);
  const SpriteCommand& quit = sprites[0];
  EXPECT_EQ(quit.texture, 2);
  EXPECT_EQ(quit.layer, 0);
  EXPECT_EQ(quit.x, 32.0f);
  // The screen row is 416 for this button although 32 was passed in. The last argument of
  // AddButton chooses the row in the sheet, as source.top shows below.
  EXPECT_EQ(quit.y, 416.0f);
  EXPECT_EQ(quit.colour, 0xFFFFFFFFu);
  EXPECT_EQ(quit.source.left, 0);
  EXPECT_EQ(quit.source.top, 32);
  EXPECT_EQ(quit.source.right, 128);
  EXPECT_EQ(quit.source.bottom, 64);
  EXPECT_EQ(sprites[1].layer, 1);
  EXPECT_EQ(sprites[1].source.top, 0);
}

TEST_F(ButtonListTest, HitBoxIsHalfOpen) {
  struct Case {
    int32_t x, y;
    bool hit;
  };
  // A button at 256, 416 is 128 wide and 32 high, so the last pixel inside is 383, 447, while 384
  // and 448 are already outside.
  const Case cases[] = {
      {256, 416, true},  {383, 447, true},  {255, 430, false},
      {384, 430, false}, {300, 415, false}, {300, 448, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    // The list is replaced for each case, since a press begun by a hit would still be running in
    // the next one.
    GetButtonList() = ButtonList{};
    ASSERT_TRUE(AddButton(ButtonId::Start, 256, 0));
    ClickAndUpdate(c.x, c.y);
    EXPECT_EQ(GetButtonList().pressed, c.hit);
  }
}

TEST_F(ButtonListTest, ClickPositionIsDividedByTheZoom) {
  ASSERT_TRUE(AddButton(ButtonId::Start, 256, 0));
  GetAppState().scaleX = 1.5;
  GetAppState().scaleY = 1.5;
  ClickAndUpdate(383, 623);  // logical 255.33, 415.33: outside
  EXPECT_FALSE(GetButtonList().pressed);
  ClickAndUpdate(384, 624);  // logical 256, 416
  EXPECT_TRUE(GetButtonList().pressed);
}

// Zoomed scales as the zoom leaves them (client size / logical size in
// single precision). Logical x 160 is the first pixel right of the quit
// button; divided in double precision these clicks give 159 and press it.
TEST_F(ButtonListTest, ZoomedClickOnTheEdgeIsConvertedInSinglePrecision) {
  struct Case {
    int32_t clientWidth, clientHeight;
    int32_t x, y;
    bool pressed;
  };
  // Both heights put the click on logical row 432, well inside the button's 416 to 447, so x alone
  // decides the result.
  const Case cases[] = {
      {1164, 873, 291, 786, false},  // logical 160, 432
      {1164, 873, 290, 786, true},   // logical 159, 432
      {644, 483, 161, 435, false},   // logical 160, 432
      {644, 483, 160, 435, true},    // logical 159, 432
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.clientWidth << " x " << c.clientHeight << " at " << c.x << ", " << c.y);
    GetButtonList() = ButtonList{};
    ASSERT_TRUE(AddButton(ButtonId::Quit, 32, 32));
    // For a client width of 1164 the scale is 1.81875, and 291 divided by it is 160. The value has
    // no exact binary form, so the casts to float matter to the outcome.
    GetAppState().scaleX = static_cast<float>(c.clientWidth) / 640.0f;
    GetAppState().scaleY = static_cast<float>(c.clientHeight) / 480.0f;
    ClickAndUpdate(c.x, c.y);
    EXPECT_EQ(GetButtonList().pressed, c.pressed);
  }
}

TEST_F(ButtonListTest, PressSinksAndRisesAndRunsTheActionOnceInTheSixthFrame) {
  ArmFinish();
  ClickAndUpdate(300, 430);
  // The click's own frame still draws the button at rest, which gives the first 0 in the list of
  // offsets.
  std::vector<float> offsets = {sprites[0].x - 256.0f};
  EXPECT_FALSE(ActionRan());
  for (int k = 1; k <= 6; ++k) {
    Update();
    ASSERT_EQ(sprites.size(), 1u);
    // The button sinks by the same amount down and to the right, so tracking x is enough for the
    // offsets.
    EXPECT_EQ(sprites[0].y - 416.0f, sprites[0].x - 256.0f);
    offsets.push_back(sprites[0].x - 256.0f);
    EXPECT_EQ(ActionRan(), k == 6) << k;
  }
  EXPECT_EQ(offsets, (std::vector<float>{0, 1, 2, 3, 2, 1, 0}));
  EXPECT_FALSE(GetButtonList().pressed);

  // Setting the state back makes a second run of the action visible. Ten frames are more than the
  // six a press takes.
  GetGameFlow().state = GameState::Result;
  for (int k = 0; k < 10; ++k) Update();
  EXPECT_FALSE(ActionRan());
}

TEST_F(ButtonListTest, ClicksDuringAPressAreIgnored) {
  ArmFinish();
  ClickAndUpdate(300, 430);
  Update();
  ClickAndUpdate(300, 430);  // frame 2 of the press
  // The click frame leaves the counter at 0 and the two updates since bring it to 2. Had the
  // second click restarted the press, it would be 0 again.
  EXPECT_EQ(GetButtonList().pressFrame, 2);
  Update();
  Update();
  Update();
  EXPECT_FALSE(ActionRan());
  Update();
  EXPECT_TRUE(ActionRan());
  GetGameFlow().state = GameState::Result;
  // If the ignored click had been kept for later, its press would start and finish within these
  // frames.
  for (int k = 0; k < 10; ++k) Update();
  EXPECT_FALSE(ActionRan());
}

TEST_F(ButtonListTest, DimmedQuitButtonIsGreyAndIgnoresClicks) {
  ASSERT_TRUE(AddButton(ButtonId::Quit, 32, 32));
  ASSERT_TRUE(AddButton(ButtonId::Start, 256, 0));
  ASSERT_TRUE(SetQuitButtonEnabled(false));
  // The point lies inside the quit button, which covers 32 to 159 across and 416 to 447 down, so
  // only the dimming can turn the click away.
  ClickAndUpdate(40, 420);
  EXPECT_FALSE(GetButtonList().pressed);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].colour, 0xFF888888u);
  EXPECT_EQ(sprites[1].colour, 0xFFFFFFFFu);  // only quit buttons are ever dimmed
  ASSERT_TRUE(SetQuitButtonEnabled(true));
  ClickAndUpdate(40, 420);
  EXPECT_TRUE(GetButtonList().pressed);
  EXPECT_EQ(sprites[0].colour, 0xFFFFFFFFu);
}

TEST_F(ButtonListTest, PressCompletesEvenIfTheButtonIsDimmedMeanwhile) {
  ASSERT_TRUE(AddButton(ButtonId::Quit, 32, 32));
  GetGameFlow().state = GameState::Judge;
  // The answer is queued in advance because the quit action opens a message box while the update
  // runs. OK is what lets the game go back to the title.
  fake::Fake().boxAnswers.push_back(platform::IDOK);
  ClickAndUpdate(40, 420);
  SetQuitButtonEnabled(false);
  // Five frames after the click the action is still due, so no box may have appeared. The next
  // update is the sixth.
  for (int k = 0; k < 5; ++k) Update();
  EXPECT_TRUE(fake::Fake().boxes.empty());
  Update();
  ASSERT_EQ(fake::Fake().boxes.size(), 1u);
  EXPECT_EQ(GetGameFlow().state, GameState::EnterTitle);
}

TEST_F(ButtonListTest, ClearingTheListDropsAPress) {
  ArmFinish();
  ClickAndUpdate(300, 430);
  Update();
  ClearButtons();
  EXPECT_EQ(GetButtonList().count, 0);
  // The same button goes back into the same place in the list. A press that survived the clearing
  // would carry on with it and run its action within the ten frames.
  ArmFinish();
  for (int k = 0; k < 10; ++k) Update();
  EXPECT_FALSE(ActionRan());
  ASSERT_EQ(sprites.size(), 1u);
  // Drawn at its resting position, so no offset of the dropped press is left either.
  EXPECT_EQ(sprites[0].x, 256.0f);
}

TEST_F(ButtonListTest, ListRefusesTheThirtyThirdButton) {
  // The index serves as x, so each entry can be recognised. Entry 31 must still hold 31 afterwards
  // and not the 99 of the refused button.
  for (int32_t i = 0; i < 32; ++i) ASSERT_TRUE(AddButton(ButtonId::Start, i, 0));
  EXPECT_FALSE(AddButton(ButtonId::Finish, 99, 64));
  EXPECT_EQ(GetButtonList().count, 32);
  EXPECT_EQ(GetButtonList().buttons[31].x, 31);
}

}  // namespace
}  // namespace gametest
