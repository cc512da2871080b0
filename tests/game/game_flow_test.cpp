// The game played frame by frame on the fake platform by clicks at logical
// positions: the deal, turns, judgement, the result, and quitting.
#include "game/game_flow.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/asset_slots.h"
#include "game/button_list.h"
#include "game/deck.h"
#include "game/ranking_board.h"
#include "game/turn_counter.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "store/record_file.h"
#include "tests/game/game_test_fixture.h"
#include "tests/game/windowed_game_fixture.h"

namespace gametest {
namespace {

// Frames from a turn's first click to the first frame that takes its
// second: the card's flip, the frame that ends the wait for it, and the
// one frame the judgement of a single card takes.
constexpr int kClickToNextClick = kFlipSteps + 2;
// Frames from a turn's second click to its judgement: that card's flip,
// then the pause with both cards up.
constexpr int kClickToJudged = kFlipSteps + kJudgeFrames;
// Frames from StartDeal to the first that takes a pick: the deal, card by
// card, the frame that ends it and the one that counts the first turn.
constexpr int kDealFrames = kDealFramesPerCard * kDeckSize;
constexpr int kStartToFirstPick = kDealFrames + 2;

class GameFlowTest : public WindowedGameFixture {
 protected:
  // One turn from GameState::WaitPick: a in frame k, b in frame m, the
  // first that takes clicks again, then up to the judgement in
  // m + kClickToJudged. Returns m.
  int PlayTurn(int32_t a, int32_t b) {
    ClickCard(a);
    Frames(kClickToNextClick - 1);
    const int m = next_;
    ClickCard(b);
    Frames(kClickToJudged);
    return m;
  }
  // Takes pairs in table order until `pairsLeft` remain; each turn starts as
  // soon as clicks are taken.
  void PlayPairsUntil(int pairsLeft) {
    while (GetCardTable().cardCount > 2 * pairsLeft) {
      RunUntilState(GameState::WaitPick);
      PlayTurn(0, PartnerOf(0));
    }
    if (pairsLeft > 0) RunUntilState(GameState::WaitPick);
  }
  // The music loops on, and a request while it plays starts nothing new;
  // stopping it behind the game's back makes the next request show as a play.
  void StopMusicBehindTheGamesBack() {
    for (fake::FakeSoundBuffer& buffer : fake::FakeAudioState().buffers) {
      if (buffer.looping) buffer.playing = false;
    }
  }
  std::vector<bool> FaceDownFlags() const {
    std::vector<bool> flags;
    for (int32_t i = 0; i < GetCardTable().cardCount; ++i) {
      flags.push_back(GetCardTable().cards[i].faceDown);
    }
    return flags;
  }
  // The start button on the title and the finish button on the result lie
  // in the same place.
  void ClickStartOrFinish() { ClickFrame(kStartButtonX + 44, kButtonTop + 14); }
  bool RecordFileExists() const { return std::filesystem::exists(workDir_ + "/data/flipwell.sav"); }
  std::vector<int32_t> RecordFileEntries() const {
    int32_t entries[kRecordEntryCount] = {};
    EXPECT_TRUE(ReadRecordFile(entries, "data\\flipwell.sav"));
    return std::vector<int32_t>(entries, entries + kRecordEntryCount);
  }
  // The button drawn this frame with the given sheet cell, or null.
  const SpriteCommand* ButtonDrawn(int32_t sheetY) const {
    for (const SpriteCommand& s : Drawn()) {
      if (s.texture == 2 && s.source.top == sheetY) return &s;
    }
    return nullptr;
  }
  std::vector<float> DigitXsAt(float top) const {
    std::vector<float> xs;
    for (const SpriteCommand& s : DrawnWith(1)) {
      if (s.y == top && s.colour == 0xFFDDDDDDu) xs.push_back(s.x);
    }
    return xs;
  }
  std::vector<int> SoundsFrom(int slot, int firstFrame) const {
    std::vector<int> frames;
    for (int frame : FramesOfSound(slot)) {
      if (frame >= firstFrame) frames.push_back(frame);
    }
    return frames;
  }
};

TEST_F(GameFlowTest, TitleShowsBoardStartButtonAndMusicUntilStartIsPressed) {
  GetGameFlow().state = GameState::EnterTitle;
  Frame();
  EXPECT_EQ(FrameSounds(), std::vector<int>{kMusicSound});
  ASSERT_NE(ButtonDrawn(0), nullptr);
  EXPECT_EQ(ButtonDrawn(0)->x, 256.0f);
  EXPECT_TRUE(DrawnAt(3, 64.0f, 16.0f));
  EXPECT_TRUE(DrawnWith(4).empty());
  Frames(30);
  EXPECT_EQ(GetGameFlow().state, GameState::Title);

  const int click = next_;
  ClickStartOrFinish();
  Frames(kPressFrames);
  EXPECT_EQ(LastFrame(), click + kPressFrames);
  // The action ran in the sixth frame after the click, after the board was drawn.
  EXPECT_TRUE(DrawnAt(3, 64.0f, 16.0f));
  EXPECT_EQ(GetGameFlow().state, GameState::EnterGame);
  Frame();
  EXPECT_FALSE(DrawnAt(3, 64.0f, 16.0f));
  EXPECT_EQ(ButtonDrawn(0), nullptr);
  ASSERT_NE(ButtonDrawn(32), nullptr);
  EXPECT_EQ(ButtonDrawn(32)->x, 32.0f);
  EXPECT_EQ(ButtonDrawn(32)->colour, 0xFF888888u);
  EXPECT_EQ(GetGameFlow().state, GameState::StartDeal);
}

TEST_F(GameFlowTest, DealRunsFromTheStartFrameAndTheCounterFollowsIt) {
  const int s = StartGame();
  for (int f = s; f <= s + kDealFrames; ++f) {
    SCOPED_TRACE(testing::Message() << "frame s + " << f - s);
    const int lying = GetCardTable().cardCount;
    Frame();
    // Cards lying in their cells, the pile while the deal runs, and a flying
    // card that never shows in a cell.
    int inCells = 0;
    bool pile = false;
    for (const SpriteCommand& back : BacksDrawn()) {
      bool isCell = false;
      for (int cell = 0; cell < 52; ++cell) {
        if (back.x == CellOf(cell).left && back.y == CellOf(cell).top) {
          isCell = true;
          EXPECT_LT(cell, lying);
        }
      }
      if (isCell) ++inCells;
      if (back.x == 295.0f && back.y == 393.0f) pile = true;
    }
    EXPECT_EQ(inCells, lying);
    EXPECT_EQ(pile, f < s + kDealFrames);
    EXPECT_EQ(BacksDrawn().size(), static_cast<size_t>(lying + (f < s + kDealFrames ? 2 : 0)));
    if (f == s + kDealFrames - 2) {
      EXPECT_EQ(GetCardTable().cardCount, 51);
    }
    if (f == s + kDealFrames - 1) {
      EXPECT_EQ(GetCardTable().cardCount, 52);
      EXPECT_FALSE(GetDeck().dealing);
      // Painting order: the cards, the button, then the pile and the flying
      // card on top of everything.
      ASSERT_EQ(Drawn().size(), 51u + 1u + 2u);
      EXPECT_EQ(Drawn()[50].texture, 0);
      EXPECT_EQ(Drawn()[51].texture, 2);
      EXPECT_EQ(Drawn()[52].x, 295.0f);
      EXPECT_EQ(Drawn()[53].texture, 0);
    }
    if (f == s + kDealFrames) {
      ASSERT_EQ(Drawn().size(), 52u + 1u + 1u);
      EXPECT_EQ(Drawn()[52].texture, 2);
      EXPECT_EQ(Drawn()[53].texture, 4);
    }
    // The counter appears with its label alone once the deal has ended.
    EXPECT_EQ(DrawnWith(4).size(), f == s + kDealFrames ? 1u : 0u);
    EXPECT_TRUE(DigitXsAt(384).empty());
    ASSERT_NE(ButtonDrawn(32), nullptr);
    EXPECT_EQ(ButtonDrawn(32)->colour, f == s + kDealFrames ? 0xFFFFFFFFu : 0xFF888888u);
  }
  EXPECT_EQ(GetTurnCounter().count, 0);
  Frame();  // s + kDealFrames + 1
  EXPECT_EQ(GetTurnCounter().count, 1);
  EXPECT_EQ(DigitXsAt(384), std::vector<float>{448.0f});
  EXPECT_EQ(GetGameFlow().state, GameState::WaitPick);

  // The sound goes with the first, third, ... fifty-first card; card j lands
  // in the last frame it flies, the deal's first frame included.
  std::vector<int> expected;
  for (int j = 0; j < kDeckSize; j += 2) expected.push_back(s + kDealFramesPerCard * (j + 1) - 1);
  EXPECT_EQ(FramesOfSound(kCardSound), expected);
}

TEST_F(GameFlowTest, ClicksDuringTheDealAreNeitherTakenNorRemembered) {
  const int s = StartGame();
  Frames(20);
  ClickFrame(28, 41);  // card 0 lies there already
  Frames(30);
  ClickFrame(40, 420);  // the dimmed quit button
  RunUntilState(GameState::WaitPick);
  ASSERT_EQ(next_, s + kStartToFirstPick);
  Frames(20);
  EXPECT_EQ(CountFaceUp(), 0);
  EXPECT_EQ(GetCardTable().flipCount, 0);
  EXPECT_TRUE(fake::Fake().boxes.empty());
  EXPECT_EQ(GetGameFlow().state, GameState::WaitPick);
}

// A click at k + d after the first card of a turn was clicked in frame k.
class ClickAfterFirstCardTest : public GameFlowTest, public testing::WithParamInterface<int> {};

TEST_P(ClickAfterFirstCardTest, SecondCardIsTakenFromFourteenFramesOn) {
  const int d = GetParam();
  DealToFirstPick();
  const int k = next_;
  ClickCard(0);
  EXPECT_EQ(FrameSounds(), std::vector<int>{kCardSound});
  Frames(d - 1);
  ASSERT_EQ(next_, k + d);
  ClickCard(MismatchFor(0));
  Frames(30);
  const bool taken = d >= kClickToNextClick;
  EXPECT_EQ(CountFaceUp(), taken ? 2 : 1);
  EXPECT_EQ(GetGameFlow().state, taken ? GameState::Judge : GameState::WaitPick);
}

INSTANTIATE_TEST_SUITE_P(Frames, ClickAfterFirstCardTest, testing::Values(2, 11, 12, 13, 14, 20));

TEST_F(GameFlowTest, MismatchStaysUpThirtyTwoFramesThenTurnsBackTogether) {
  DealToFirstPick();
  const int32_t a = 0;
  const int32_t b = MismatchFor(a);
  ClickCard(a);
  Frames(kClickToNextClick - 1);
  const int m = next_;
  ClickCard(b);
  Frames(kClickToJudged - 1);
  EXPECT_EQ(GetGameFlow().state, GameState::Judge);
  EXPECT_EQ(CountFaceUp(), 2);
  EXPECT_EQ(GetCardTable().flipCount, 0);
  Frame();  // m + kClickToJudged: judged, and the flips back take their first step
  EXPECT_EQ(FrameSounds(), std::vector<int>{kCardSound});
  EXPECT_EQ(GetCardTable().flipCount, 2);
  Frames(kFlipSteps - 2);
  EXPECT_EQ(GetCardTable().flipCount, 2);
  Frame();  // the flips' last step
  ASSERT_EQ(LastFrame(), m + kClickToJudged + kFlipSteps - 1);
  EXPECT_EQ(GetCardTable().flipCount, 0);
  EXPECT_EQ(CountFaceUp(), 0);
  EXPECT_EQ(GetTurnCounter().count, 1);
  Frame();  // the next turn counted
  EXPECT_EQ(GetTurnCounter().count, 2);
  EXPECT_EQ(GetCardTable().cardCount, 52);
  EXPECT_EQ(SoundsFrom(kCardSound, m), (std::vector<int>{m, m + kClickToJudged}));
}

TEST_F(GameFlowTest, PairVanishesWhenJudgedAndTheNextTurnFollows) {
  DealToFirstPick();
  const int32_t b = PartnerOf(0);
  const TableCard first = GetCardTable().cards[0];
  const TableCard second = GetCardTable().cards[b];
  ClickCard(0);
  Frames(kClickToNextClick - 1);
  const int m = next_;
  ClickCard(b);
  Frames(kClickToJudged - 1);
  EXPECT_EQ(GetCardTable().cardCount, 52);
  EXPECT_EQ(DrawnWith(0).size() - BacksDrawn().size(), 2u);  // both faces up
  Frame();
  ASSERT_EQ(LastFrame(), m + kClickToJudged);
  EXPECT_EQ(FrameSounds(), std::vector<int>{kPairSound});
  EXPECT_EQ(GetCardTable().cardCount, 50);
  EXPECT_EQ(BacksDrawn().size(), 50u);
  EXPECT_EQ(DrawnWith(0).size(), 50u);
  EXPECT_FALSE(DrawnAt(0, static_cast<float>(first.x - 25), static_cast<float>(first.y - 37)));
  EXPECT_FALSE(DrawnAt(0, static_cast<float>(second.x - 25), static_cast<float>(second.y - 37)));
  EXPECT_EQ(GetTurnCounter().count, 1);
  Frame();  // the next turn counted
  EXPECT_EQ(GetTurnCounter().count, 2);
  Frame();
  EXPECT_EQ(GetGameFlow().state, GameState::WaitPick);

  // Where the pair lay nothing reacts.
  ClickFrame(first.x, first.y);
  Frames(5);
  ClickFrame(second.x, second.y);
  Frames(5);
  EXPECT_EQ(GetCardTable().flipCount, 0);
  EXPECT_EQ(CountFaceUp(), 0);
  EXPECT_EQ(GetGameFlow().state, GameState::WaitPick);
}

TEST_F(GameFlowTest, ClicksOnFaceUpCardsAndDuringFlipsAndThePauseAreDropped) {
  DealToFirstPick();
  const int32_t b = MismatchFor(0);
  const int32_t other = MismatchFor(b) == 0 ? PartnerOf(0) : MismatchFor(b);
  ClickCard(0);
  Frames(4);
  ClickCard(b);  // during the flip
  Frames(10);
  EXPECT_EQ(GetGameFlow().state, GameState::WaitPick);
  EXPECT_EQ(CountFaceUp(), 1);
  ClickCard(0);  // face up already
  Frames(3);
  EXPECT_EQ(GetCardTable().flipCount, 0);
  EXPECT_EQ(GetGameFlow().state, GameState::WaitPick);

  const int m = next_;
  ClickCard(b);
  Frames(20);
  ClickCard(other);  // during the judgement pause
  RunUntilState(GameState::WaitPick);
  Frames(20);
  EXPECT_EQ(CountFaceUp(), 0);
  EXPECT_EQ(GetCardTable().flipCount, 0);
  EXPECT_EQ(SoundsFrom(kCardSound, m), (std::vector<int>{m, m + kClickToJudged}));
}

TEST_F(GameFlowTest, LastPairLeadsToTheSavedResultAndTheResultScreen) {
  DealToFirstPick();
  PlayPairsUntil(1);
  const int m = PlayTurn(0, 1);
  const int e = m + kClickToJudged;
  ASSERT_EQ(LastFrame(), e);
  EXPECT_EQ(GetCardTable().cardCount, 0);
  EXPECT_EQ(GetGameFlow().state, GameState::Record);
  EXPECT_FALSE(RecordFileExists());

  Frame();  // e + 1: the result saved
  EXPECT_EQ(GetTurnCounter().count, 26);
  EXPECT_EQ(RecordFileEntries(), (std::vector<int32_t>{26, 0, 0, 0, 0}));
  EXPECT_EQ(GetRankingBoard().newest, 0);
  ASSERT_NE(ButtonDrawn(32), nullptr);
  EXPECT_EQ(ButtonDrawn(32)->colour, 0xFF888888u);

  Frames(kResultDelayFrames - 1);
  EXPECT_EQ(ButtonDrawn(64), nullptr);
  EXPECT_EQ(DigitXsAt(384), (std::vector<float>{448.0f, 416.0f}));
  EXPECT_TRUE(SoundsFrom(kResultSound, 0).empty());

  Frame();
  ASSERT_EQ(LastFrame(), e + 1 + kResultDelayFrames);
  EXPECT_EQ(FrameSounds(), std::vector<int>{kResultSound});
  EXPECT_EQ(GetGameFlow().state, GameState::Result);
  ASSERT_NE(ButtonDrawn(64), nullptr);
  EXPECT_EQ(ButtonDrawn(64)->x, 256.0f);
  EXPECT_EQ(ButtonDrawn(32), nullptr);
  // 26 has two digits: the field starts at 196, so the units lie at 260.
  EXPECT_EQ(DigitXsAt(224), (std::vector<float>{260.0f, 228.0f}));
  EXPECT_TRUE(DrawnAt(4, 292.0f, 224.0f));
  EXPECT_TRUE(BacksDrawn().empty());

  // Finish returns to the title, whose board shows the new entry blinking.
  StopMusicBehindTheGamesBack();
  const int click = next_;
  ClickStartOrFinish();
  Frames(kPressFrames);
  EXPECT_EQ(GetGameFlow().state, GameState::EnterTitle);
  Frame();
  EXPECT_EQ(FrameSounds(), std::vector<int>{kMusicSound});
  EXPECT_EQ(LastFrame(), click + kPressFrames + 1);
  EXPECT_TRUE(DrawnWith(4).empty());
  std::string row0;
  for (int f = 0; f < 16; ++f) {
    Frame();
    row0 += DrawnAt(3, 32.0f, 64.0f) ? '#' : '.';
  }
  EXPECT_EQ(std::count(row0.begin(), row0.end(), '.'), 8);
  EXPECT_EQ(GetGameFlow().state, GameState::Title);
}

TEST_F(GameFlowTest, ResultCounterIsCentredForOneTwoAndThreeDigits) {
  struct Case {
    int32_t count;
    int32_t x;
  };
  const Case cases[] = {{9, 180}, {42, 196}, {999, 212}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TurnCounter& counter = GetTurnCounter();
    counter = TurnCounter{};
    counter.count = c.count;
    counter.visible = true;
    GetGameFlow().state = GameState::ResultDelay;
    GetGameFlow().frameCounter = kResultDelayFrames - 2;
    Frame();
    EXPECT_EQ(counter.y, 384);
    Frame();
    EXPECT_EQ(counter.x, c.x);
    EXPECT_EQ(counter.y, 224);
    EXPECT_EQ(DigitXsAt(224).front(), static_cast<float>(c.x + 64));
    EXPECT_TRUE(DrawnAt(4, static_cast<float>(c.x + 96), 224.0f));
  }
}

TEST_F(GameFlowTest, CounterStopsAtNineHundredNinetyNineAndEntersIt) {
  DealToFirstPick();
  GetTurnCounter().count = 998;
  PlayTurn(0, MismatchFor(0));
  RunUntilState(GameState::WaitPick);
  EXPECT_EQ(GetTurnCounter().count, 999);
  PlayTurn(0, MismatchFor(0));
  RunUntilState(GameState::WaitPick);
  EXPECT_EQ(GetTurnCounter().count, 999);
  EXPECT_EQ(DigitXsAt(384), (std::vector<float>{448.0f, 416.0f, 384.0f}));
  PlayPairsUntil(0);
  RunUntilState(GameState::Result);
  EXPECT_EQ(GetTurnCounter().count, 999);
  EXPECT_EQ(GetRankingBoard().entries[0], 999);
  EXPECT_EQ(RecordFileEntries()[0], 999);
}

TEST_F(GameFlowTest, FailedSaveFailsTheFrameBeforeAnythingIsDrawn) {
  std::ofstream(workDir_ + "/data") << "a file where the folder should be";
  DealToFirstPick();
  PlayPairsUntil(0);
  RunUntilState(GameState::Record);
  EXPECT_FALSE(Frame());
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(GetGameFlow().state, GameState::Record);
  // The ranking in memory holds the result all the same.
  EXPECT_EQ(GetRankingBoard().entries[0], 26);
}

// Quitting: the box, and what OK and Cancel do in the states where the quit
// button can be pressed.

TEST_F(GameFlowTest, QuitConfirmedWithOneCardUpEmptiesTheTableNextFrame) {
  DealToFirstPick();
  ClickCard(0);
  Frames(kClickToNextClick - 1);
  fake::Fake().boxAnswers.push_back(platform::IDOK);
  StopMusicBehindTheGamesBack();
  const int click = next_;
  ClickQuitButton();
  Frames(kPressFrames - 1);
  EXPECT_TRUE(fake::Fake().boxes.empty());
  Frame();  // click + kPressFrames
  ASSERT_EQ(fake::Fake().boxes.size(), 1u);
  const fake::MessageBoxRecord& box = fake::Fake().boxes[0];
  EXPECT_EQ(box.caption, "中断");
  EXPECT_EQ(box.text, "ゲームを中断してタイトルに戻りますか？");
  EXPECT_EQ(box.type, platform::MB_OKCANCEL);
  EXPECT_EQ(box.owner, window_);
  EXPECT_EQ(BacksDrawn().size(), 51u);  // the rest of the frame is drawn as before

  Frame();
  EXPECT_EQ(LastFrame(), click + kPressFrames + 1);
  EXPECT_EQ(FrameSounds(), std::vector<int>{kMusicSound});
  EXPECT_EQ(GetCardTable().cardCount, 0);
  EXPECT_EQ(GetCardTable().flipCount, 0);
  EXPECT_TRUE(DrawnWith(0).empty());
  EXPECT_TRUE(DrawnWith(4).empty());
  EXPECT_NE(ButtonDrawn(0), nullptr);
  EXPECT_TRUE(DrawnAt(3, 64.0f, 16.0f));
  Frames(100);
  EXPECT_EQ(GetGameFlow().state, GameState::Title);
  EXPECT_EQ(GetRankingBoard().used, 0);
  EXPECT_EQ(GetRankingBoard().newest, -1);
  EXPECT_FALSE(RecordFileExists());
  EXPECT_EQ(SoundsFrom(kCardSound, click), std::vector<int>{});
}

// A quit pressed during a turn whose second card was clicked in frame m:
// its box opens once the press has shown. Cancelled, the turn goes on as if
// nothing had happened; confirmed, the next frame is the title's with an
// empty table, the comparison dropped, and the next game's deal starts from
// cards at rest.
struct TurnQuit {
  const char* what;
  bool pair;                    // the turn's two cards make a pair
  int pressAt;                  // the quit press in frame m + pressAt
  int answer;                   // to the box
  int flipsAtBox;               // flips running in the frame of the box
  std::vector<int> cardSounds;  // the frames after m with a card's sound, if confirmed
};

class TurnQuitTest : public GameFlowTest, public testing::WithParamInterface<TurnQuit> {};

TEST_P(TurnQuitTest, BoxOpensOnceThePressHasShownAndTheAnswerHolds) {
  const TurnQuit& c = GetParam();
  DealToFirstPick();
  const int32_t b = c.pair ? PartnerOf(0) : MismatchFor(0);
  ClickCard(0);
  Frames(kClickToNextClick - 1);
  const int m = next_;
  ClickCard(b);
  Frames(c.pressAt - 1);
  fake::Fake().boxAnswers.push_back(c.answer);
  ClickQuitButton();  // m + pressAt
  Frames(kPressFrames - 1);
  EXPECT_TRUE(fake::Fake().boxes.empty());
  const std::vector<bool> before = FaceDownFlags();
  const int32_t counterBefore = GetGameFlow().frameCounter;
  Frame();  // m + pressAt + kPressFrames: the box
  ASSERT_EQ(fake::Fake().boxes.size(), 1u);
  EXPECT_EQ(GetCardTable().flipCount, c.flipsAtBox);

  if (c.answer == platform::IDCANCEL) {
    // The state, the cards and the pause as they were, the pause counted on.
    EXPECT_EQ(GetGameFlow().state, GameState::Judge);
    EXPECT_EQ(GetGameFlow().frameCounter, counterBefore + 1);
    EXPECT_EQ(FaceDownFlags(), before);
    Frames(kClickToJudged - c.pressAt - kPressFrames - 1);  // to m + kClickToJudged - 1
    EXPECT_EQ(GetCardTable().cardCount, 52);
    Frame();
    ASSERT_EQ(LastFrame(), m + kClickToJudged);
    EXPECT_EQ(FrameSounds(), std::vector<int>{kPairSound});
    EXPECT_EQ(GetCardTable().cardCount, 50);
    Frame();
    EXPECT_EQ(GetTurnCounter().count, 2);
    return;
  }

  Frame();  // the title
  EXPECT_EQ(GetCardTable().flipCount, 0);
  EXPECT_EQ(GetCardTable().cardCount, 0);
  Frames(40);
  EXPECT_EQ(GetGameFlow().state, GameState::Title);
  std::vector<int> cardSounds;
  for (int after : c.cardSounds) cardSounds.push_back(m + after);
  EXPECT_EQ(SoundsFrom(kCardSound, m), cardSounds);
  EXPECT_TRUE(SoundsFrom(kPairSound, 0).empty());
  EXPECT_EQ(GetRankingBoard().used, 0);

  // A new deal: every card lies at rest, and the first turn is counted on time.
  // The click in c, its action in c + kPressFrames, EnterGame in the frame after.
  const int s = next_ + kPressFrames + 2;
  ClickStartOrFinish();
  RunUntilState(GameState::StartDeal);
  ASSERT_EQ(next_, s);
  RunUntilState(GameState::WaitPick);
  EXPECT_EQ(next_, s + kStartToFirstPick);
  for (int32_t i = 0; i < GetCardTable().cardCount; ++i) {
    EXPECT_TRUE(GetCardTable().cards[i].faceDown) << i;
    EXPECT_EQ(GetCardTable().cards[i].widthScale, 1.0f) << i;
  }
}

// In the pause with both cards up, and as a mismatch turns back after it.
INSTANTIATE_TEST_SUITE_P(
    Turns, TurnQuitTest,
    testing::Values(TurnQuit{"pause, confirmed", true, kFlipSteps + 8, platform::IDOK, 0, {0}},
                    TurnQuit{"pause, cancelled", true, kFlipSteps + 8, platform::IDCANCEL, 0, {}},
                    TurnQuit{"turning back, confirmed",
                             false,
                             kClickToJudged - 4,
                             platform::IDOK,
                             2,
                             {0, kClickToJudged}}),
    [](const testing::TestParamInfo<TurnQuit>& info) {
      // "pause, confirmed" gives PauseConfirmed.
      std::string name;
      bool wordStart = true;
      for (const char* p = info.param.what; *p != 0; ++p) {
        const unsigned char letter = static_cast<unsigned char>(*p);
        if (!std::isalnum(letter)) {
          wordStart = true;
          continue;
        }
        name += static_cast<char>(wordStart ? std::toupper(letter) : letter);
        wordStart = false;
      }
      return name;
    });

// The quit press begins in frame e, as the last pair is judged, and its box
// opens in e + kPressFrames, after the result was saved in e + 1.
class LateQuitTest : public GameFlowTest, public testing::WithParamInterface<int> {};

TEST_P(LateQuitTest, PressThatCompletesAfterTheRecordKeepsTheResult) {
  const int answer = GetParam();
  DealToFirstPick();
  PlayPairsUntil(1);
  ClickCard(0);
  Frames(kClickToNextClick - 1);
  const int m = next_;
  ClickCard(1);
  Frames(kClickToJudged - 1);
  const int e = next_;
  ASSERT_EQ(e, m + kClickToJudged);
  fake::Fake().boxAnswers.push_back(answer);
  StopMusicBehindTheGamesBack();
  ClickQuitButton();  // frame e
  EXPECT_EQ(GetCardTable().cardCount, 0);
  Frame();  // e + 1
  EXPECT_EQ(RecordFileEntries(), (std::vector<int32_t>{26, 0, 0, 0, 0}));
  Frames(kPressFrames - 2);
  EXPECT_TRUE(fake::Fake().boxes.empty());
  Frame();  // e + kPressFrames
  ASSERT_EQ(fake::Fake().boxes.size(), 1u);
  EXPECT_EQ(GetRankingBoard().entries[0], 26);

  Frames(80);
  if (answer == platform::IDOK) {
    EXPECT_EQ(GetGameFlow().state, GameState::Title);
    EXPECT_TRUE(SoundsFrom(kResultSound, 0).empty());
    EXPECT_EQ(SoundsFrom(kMusicSound, e), std::vector<int>{e + kPressFrames + 1});
  } else {
    EXPECT_EQ(GetGameFlow().state, GameState::Result);
    EXPECT_EQ(SoundsFrom(kResultSound, 0), std::vector<int>{e + 1 + kResultDelayFrames});
  }
  EXPECT_EQ(GetRankingBoard().entries[0], 26);
  EXPECT_EQ(GetRankingBoard().newest, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, LateQuitTest,
                         testing::Values(platform::IDOK, platform::IDCANCEL));

// A whole game with a fixed seed, read from the deal's diagnostic lines and
// played with a few misses, then a second game that misses the full board.
TEST_F(GameFlowTest, WholeGamesWithAFixedSeed) {
  std::srand(20240607);
  DealToFirstPick();

  // The deal's lines name the cards in the order they were laid, cell by cell.
  const auto& lines = fake::Fake().debugLines;
  ASSERT_EQ(lines.size(), 52u);
  std::map<int, std::vector<int32_t>> cellsOfRank;
  for (int32_t cell = 0; cell < 52; ++cell) {
    const std::string& line = lines[cell];
    const TableCard& card = GetCardTable().cards[cell];
    EXPECT_EQ(line[0], "HSDC"[card.suit]) << cell;
    const int rank = std::stoi(line.substr(2)) - 1;
    EXPECT_EQ(rank, card.rank) << cell;
    cellsOfRank[rank].push_back(cell);
  }
  for (const auto& [rank, cells] : cellsOfRank) EXPECT_EQ(cells.size(), 4u) << rank;

  // Three misses first, then every pair in turn.
  for (int miss = 0; miss < 3; ++miss) {
    RunUntilState(GameState::WaitPick);
    PlayTurn(miss, MismatchFor(miss));
  }
  PlayPairsUntil(0);
  RunUntilState(GameState::Result);
  EXPECT_EQ(GetTurnCounter().count, 29);
  EXPECT_EQ(SoundsFrom(kPairSound, 0).size(), 26u);
  EXPECT_EQ(SoundsFrom(kResultSound, 0).size(), 1u);
  EXPECT_EQ(RecordFileEntries(), (std::vector<int32_t>{29, 0, 0, 0, 0}));
  StopMusicBehindTheGamesBack();
  ClickStartOrFinish();
  RunUntilState(GameState::Title);

  // Another copy of the program in the folder has meanwhile stored a full
  // board of better results: the second game makes this run's board but not
  // the file's, and the board then shows the file's ranking.
  RankingBoard& board = GetRankingBoard();
  const int32_t better[] = {10, 11, 12, 13, 14};
  ASSERT_TRUE(WriteRecordFile(better, "data\\flipwell.sav"));
  Frames(3);
  ClickStartOrFinish();
  RunUntilState(GameState::WaitPick);
  EXPECT_EQ(GetTurnCounter().count, 1);
  EXPECT_EQ(GetCardTable().cardCount, 52);
  PlayPairsUntil(0);
  RunUntilState(GameState::Result);
  EXPECT_EQ(GetTurnCounter().count, 26);
  EXPECT_EQ(board.newest, -1);
  EXPECT_EQ(board.used, 5);
  EXPECT_EQ(std::vector<int32_t>(std::begin(board.entries), std::end(board.entries)),
            (std::vector<int32_t>{10, 11, 12, 13, 14}));
  EXPECT_EQ(RecordFileEntries(), (std::vector<int32_t>{10, 11, 12, 13, 14}));
  StopMusicBehindTheGamesBack();
  ClickStartOrFinish();
  RunUntilState(GameState::Title);
  for (int f = 0; f < 16; ++f) {
    Frame();
    for (int row = 0; row < 5; ++row) EXPECT_TRUE(DrawnAt(3, 32.0f, 64.0f + 48.0f * row));
  }
  EXPECT_EQ(SoundsFrom(kMusicSound, 0).size(), 3u);
}

bool SameSprites(const std::vector<SpriteCommand>& a, const std::vector<SpriteCommand>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].texture != b[i].texture || a[i].x != b[i].x || a[i].y != b[i].y ||
        a[i].colour != b[i].colour || a[i].scaleX != b[i].scaleX ||
        a[i].source.left != b[i].source.left || a[i].source.top != b[i].source.top ||
        a[i].source.right != b[i].source.right || a[i].source.bottom != b[i].source.bottom) {
      return false;
    }
  }
  return true;
}

// The quiet frames the game counts are exactly those that change nothing:
// each draws what the last frame drew and plays nothing, the frame after
// them changes the picture or the state, and skipping them leaves the
// counters where running them does.
TEST_F(GameFlowTest, QuietFramesChangeNothingAndTheFrameAfterThemDoes) {
  auto check = [this](const char* what, int32_t expected) {
    SCOPED_TRACE(what);
    const int32_t quiet = CountQuietFrames();
    EXPECT_EQ(quiet, expected);
    if (quiet <= 0) return;
    const GameFlow flowBefore = GetGameFlow();
    const RankingBoard boardBefore = GetRankingBoard();
    const std::vector<SpriteCommand> shown = Drawn();
    const int run = quiet == kQuietForever ? 200 : quiet;
    for (int i = 0; i < run; ++i) {
      Frame();
      ASSERT_TRUE(SameSprites(Drawn(), shown)) << "quiet frame " << i;
      ASSERT_TRUE(FrameSounds().empty());
      ASSERT_EQ(GetGameFlow().state, flowBefore.state);
    }
    const GameFlow flowRun = GetGameFlow();
    const RankingBoard boardRun = GetRankingBoard();
    GetGameFlow() = flowBefore;
    GetRankingBoard() = boardBefore;
    SkipQuietFrames(run);
    EXPECT_EQ(GetGameFlow().frameCounter, flowRun.frameCounter);
    EXPECT_EQ(GetRankingBoard().blinkCounter, boardRun.blinkCounter);
    if (quiet == kQuietForever) return;
    Frame();
    EXPECT_TRUE(!SameSprites(Drawn(), shown) || GetGameFlow().state != flowBefore.state);
  };

  Frame();  // the title, with no entry to blink
  check("title", kQuietForever);
  RankingBoard& board = GetRankingBoard();
  board.used = 1;
  board.entries[0] = 27;
  board.newest = 0;
  for (int32_t counter : {0, 5, 7, 8, 15}) {
    // The frame that draws with this blink phase, then the frames that keep it.
    board.blinkCounter = (counter + kBlinkPeriod - 1) % kBlinkPeriod;
    Frame();
    check("blinking title", counter < kBlinkPeriod / 2 ? 7 - counter : 15 - counter);
  }
  board.newest = -1;

  StartGame();
  check("the deal", 0);
  DealToFirstPick();
  check("waiting for a pick", kQuietForever);
  ClickCard(0);
  check("a flip", 0);
  RunUntilState(GameState::WaitPick);
  Frame();
  check("waiting for the second pick", kQuietForever);
  ClickCard(MismatchFor(0));
  RunUntilState(GameState::Judge);
  Frame();
  Frame();
  check("the pause before comparing", kJudgeFrames - 1 - GetGameFlow().frameCounter);
  RunUntilState(GameState::WaitPick);
  Frame();
  ClickQuitButton();
  check("a button press", 0);
}

}  // namespace
}  // namespace gametest
