#include "game/game_flow.h"

#include "game/asset_slots.h"
#include "game/card_table.h"
#include "game/deck.h"
#include "game/keyboard_focus.h"
#include "game/ranking_board.h"
#include "game/turn_counter.h"
#include "platform/window.h"
#include "sound/sound_table.h"

namespace {

constexpr int32_t kStartSheetY = 0;
constexpr int32_t kQuitSheetY = 32;
constexpr int32_t kFinishSheetY = 64;

// The counter on the result screen; its left edge for a one-, two- and
// three-digit number keeps digits and label together centred.
constexpr int32_t kResultCounterX[3] = {180, 196, 212};
constexpr int32_t kResultCounterY = 224;

constexpr const char* kQuitCaption = "中断";
constexpr const char* kQuitText = "ゲームを中断してタイトルに戻りますか？";

void EnterTitle(GameFlow& flow) {
  CardTable& table = GetCardTable();
  table.cardCount = 0;
  table.flipCount = 0;
  ResetDeck();
  ClearButtons();
  TurnCounter& counter = GetTurnCounter();
  counter.count = 0;
  counter.visible = false;
  counter.x = kCounterPlayX;
  counter.y = kCounterPlayY;
  // newest and its blink phase stay, so the last game's entry blinks again.
  GetRankingBoard().visible = true;
  // Asking again while the music plays leaves it playing.
  PlaySoundSlot(kMusicSound);
  AddButton(ButtonId::Start, kStartButtonX, kStartSheetY);
  flow.state = GameState::Title;
}

void StartDeal(GameFlow& flow) {
  ResetDeck();
  Deck& deck = GetDeck();
  if (!deck.dealing && deck.count != 0) {
    deck.dealing = true;
    deck.dealFrame = 0;
  }
  flow.state = GameState::Dealing;
}

void Judge(GameFlow& flow) {
  ++flow.frameCounter;
  if (flow.frameCounter < kJudgeFrames) return;
  // After the first card of a turn the counter started at the end, so this
  // is where it goes back to wait for the second.
  if (CountFaceUp() != 2) {
    flow.state = GameState::WaitPick;
    return;
  }
  const int32_t a = FindFaceUp(0);
  const int32_t b = FindFaceUp(1);
  CardTable& table = GetCardTable();
  if (table.cards[a].rank == table.cards[b].rank) {
    // After the first removal the other card of the pair is the first face-up one.
    RemoveCard(FindFaceUp(0));
    RemoveCard(FindFaceUp(0));
    PlaySoundSlot(kPairSound);
    flow.state = table.cardCount <= 0 ? GameState::Record : GameState::NextTurn;
  } else {
    QueueFlip(a);
    QueueFlip(b);
    PlaySoundSlot(kCardSound);
    flow.state = GameState::NextTurn;
  }
}

void ShowResult(GameFlow& flow) {
  TurnCounter& counter = GetTurnCounter();
  const int32_t digits = DigitCount(static_cast<uint32_t>(counter.count));
  counter.y = kResultCounterY;
  counter.x = kResultCounterX[digits >= 3 ? 2 : digits == 2 ? 1 : 0];
  PlaySoundSlot(kResultSound);
  ClearButtons();
  AddButton(ButtonId::Finish, kFinishButtonX, kFinishSheetY);
  flow.state = GameState::Result;
}

// The state step; false only when the result could not be saved.
bool StepState(GameFlow& flow) {
  switch (flow.state) {
    case GameState::EnterTitle:
      EnterTitle(flow);
      break;
    case GameState::Title:
    case GameState::Result:
      break;
    case GameState::EnterGame:
      ClearButtons();
      AddButton(ButtonId::Quit, kQuitButtonX, kQuitSheetY);
      SetQuitButtonEnabled(false);
      flow.state = GameState::StartDeal;
      break;
    case GameState::StartDeal:
      StartDeal(flow);
      break;
    case GameState::Dealing:
      if (GetDeck().dealing) break;
      SetQuitButtonEnabled(true);
      GetTurnCounter().visible = true;
      flow.state = GameState::NextTurn;
      break;
    case GameState::NextTurn: {
      if (GetCardTable().flipCount > 0) break;
      TurnCounter& counter = GetTurnCounter();
      if (counter.count < kMaxTurns) ++counter.count;
      flow.state = GameState::WaitPick;
      break;
    }
    case GameState::WaitPick:
      if (PickCard() == -1) break;
      PlaySoundSlot(kCardSound);
      flow.state = GameState::WaitFlip;
      break;
    case GameState::WaitFlip:
      if (GetCardTable().flipCount > 0) break;
      flow.frameCounter = CountFaceUp() == 1 ? kJudgeFrames : 0;
      flow.state = GameState::Judge;
      break;
    case GameState::Judge:
      Judge(flow);
      break;
    case GameState::Record:
      if (!SaveResult(GetTurnCounter().count)) return false;
      SetQuitButtonEnabled(false);
      flow.frameCounter = 0;
      flow.state = GameState::ResultDelay;
      break;
    case GameState::ResultDelay:
      ++flow.frameCounter;
      if (flow.frameCounter < kResultDelayFrames) break;
      ShowResult(flow);
      break;
  }
  return true;
}

}  // namespace

GameFlow& GetGameFlow() {
  static GameFlow* flow = new GameFlow();
  return *flow;
}

bool GameTick() {
  if (!StepState(GetGameFlow())) return false;
  // Every sprite lies on layer 0, so this order is also the painting order:
  // the ranking at the bottom, the pile and the flying card on top.
  if (!DrawRankingBoard()) return false;
  if (!DrawCardTable()) return false;
  if (!UpdateButtons()) return false;
  if (!DrawTurnCounter()) return false;
  if (!AnimateDeal()) return false;
  // Last, so that the focus frame lies over everything; it draws nothing
  // until the keyboard is used.
  if (!DrawKeyboardFocus()) return false;
  return true;
}

bool OnButtonAction(ButtonId id) {
  GameFlow& flow = GetGameFlow();
  switch (id) {
    case ButtonId::Start:
      GetRankingBoard().visible = false;
      flow.state = GameState::EnterGame;
      break;
    case ButtonId::Quit:
      // Modal: no frame runs while the box is open, so Cancel resumes the
      // game exactly where it stood.
      if (platform::ShowMessageBox(flow.window, kQuitText, kQuitCaption, platform::MB_OKCANCEL) ==
          platform::IDOK) {
        flow.state = GameState::EnterTitle;
      }
      break;
    case ButtonId::Finish:
      flow.state = GameState::EnterTitle;
      break;
  }
  return true;
}

int32_t CountQuietFrames() {
  // A press animation, a flip or the deal changes the picture every frame.
  if (GetButtonList().pressed || GetCardTable().flipCount > 0 || GetDeck().dealing) return 0;
  const GameFlow& flow = GetGameFlow();
  int32_t frames = 0;
  switch (flow.state) {
    case GameState::Title:
    case GameState::WaitPick:
    case GameState::Result:
      frames = kQuietForever;
      break;
    case GameState::Judge:
      // Counting up to the frame that compares the cards.
      frames = kJudgeFrames - 1 - flow.frameCounter;
      break;
    case GameState::ResultDelay:
      frames = kResultDelayFrames - 1 - flow.frameCounter;
      break;
    default:
      // The other states last one frame or wait for an animation.
      return 0;
  }
  if (frames < 0) return 0;
  const int32_t board = UnchangedBoardFrames();
  return board < frames ? board : frames;
}

void SkipQuietFrames(int32_t frames) {
  GameFlow& flow = GetGameFlow();
  if (flow.state == GameState::Judge || flow.state == GameState::ResultDelay) {
    flow.frameCounter += frames;
  }
  SkipBoardFrames(frames);
}
