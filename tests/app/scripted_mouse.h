// A scripted player's mouse for whole-program runs on the fake platform. A
// click's press is posted from one frame's pump phase and its release from
// the next; a tap posts both at once, as a touchpad's tap-to-click does.
// Either gives exactly one press edge; after it the script can wait until
// the game has reacted to it. Beside it, the cards such a player picks.
#pragma once
#include "app/app_state.h"
#include "game/card_table.h"
#include "game/deck.h"
#include "game/game_flow.h"
#include "platform/fake/fake_platform.h"

namespace apptest {

// The points inside the buttons where a scripted player clicks them.
struct ClickPoint {
  int x;
  int y;
};
inline constexpr ClickPoint kStartClick{kStartButtonX + 40, kButtonTop + 10};
inline constexpr ClickPoint kFinishClick{kFinishButtonX + 40, kButtonTop + 10};
inline constexpr ClickPoint kQuitClick{kQuitButtonX + 10, kButtonTop + 10};
inline ClickPoint ClickOf(ButtonId id) {
  if (id == ButtonId::Start) return kStartClick;
  return id == ButtonId::Quit ? kQuitClick : kFinishClick;
}
// The middle of the start button, where a key's press on it lands too.
inline constexpr ClickPoint kStartMiddle{kStartButtonX + kButtonWidth / 2,
                                         kButtonTop + kButtonHeight / 2};

// The client pixel where a click lands on a logical point at the window's
// present zoom: the middle of the pixels the point is shown on.
inline ClickPoint ClientPointOf(ClickPoint logical) {
  const AppState& app = GetAppState();
  return {static_cast<int>((logical.x + 0.5) * app.scaleX),
          static_cast<int>((logical.y + 0.5) * app.scaleY)};
}

class ScriptedMouse {
 public:
  void Click(int x, int y) {
    fake::PostMouse(platform::WM_LBUTTONDOWN, x, y);
    pressX_ = x;
    pressY_ = y;
    releasePending_ = true;
    AwaitReaction();
  }

  void Click(ClickPoint point) { Click(point.x, point.y); }

  // A press and its release in one go.
  void Tap(int x, int y) {
    Click(x, y);
    ReleaseIfDue();
  }

  // Posts the release of the last press when it is due; true when it did,
  // which uses up the script's turn in this frame.
  bool ReleaseIfDue() {
    if (!releasePending_) return false;
    fake::PostMouse(platform::WM_LBUTTONUP, pressX_, pressY_);
    releasePending_ = false;
    return true;
  }

  // Waits as after a click, for a move the script made another way (a key).
  void AwaitReaction() {
    awaitingChange_ = true;
    stateAtClick_ = GetGameFlow().state;
    faceUpAtClick_ = CountFaceUp();
  }

  // True while the game still shows the state and face-up count of the last
  // click; once it has moved on, the wait is over for good.
  bool AwaitingReaction() {
    if (!awaitingChange_) return false;
    if (GetGameFlow().state == stateAtClick_ && CountFaceUp() == faceUpAtClick_) return true;
    awaitingChange_ = false;
    return false;
  }

  // For a click whose effect shows as no change the script could wait for.
  void StopAwaiting() { awaitingChange_ = false; }

 private:
  bool releasePending_ = false;
  bool awaitingChange_ = false;
  GameState stateAtClick_ = GameState::EnterTitle;
  int faceUpAtClick_ = 0;
  int pressX_ = 0;
  int pressY_ = 0;
};

// The grid cell a card lies in, as the deal lays them out: twelve to a row,
// from the top left.
inline int GridCellOf(const TableCard& card) {
  return (card.y - kGridTop) / kGridStepY * kGridColumns + (card.x - kGridLeft) / kGridStepX;
}

// The first face-down card in table order of the rank, or of any rank for
// -1; -1 when there is none.
inline int FirstFaceDown(int rank) {
  const CardTable& table = GetCardTable();
  for (int i = 0; i < table.cardCount; ++i) {
    if (table.cards[i].faceDown && (rank < 0 || table.cards[i].rank == rank)) return i;
  }
  return -1;
}

// The first face-down card in table order of any rank but this one, or -1.
inline int FirstFaceDownNotOf(int rank) {
  const CardTable& table = GetCardTable();
  for (int i = 0; i < table.cardCount; ++i) {
    if (table.cards[i].faceDown && table.cards[i].rank != rank) return i;
  }
  return -1;
}

// The card a pair-playing script turns next: the first face-down one while
// none is up; then the first of the face-up card's rank, or for a turn meant
// to miss the first of another rank. -1 when there is none or the turn is
// complete.
inline int NextPick(bool miss) {
  const CardTable& table = GetCardTable();
  const int faceUp = CountFaceUp();
  if (faceUp == 0) return FirstFaceDown(-1);
  if (faceUp != 1) return -1;
  const int up = table.cards[FindFaceUp(0)].rank;
  return miss ? FirstFaceDownNotOf(up) : FirstFaceDown(up);
}

}  // namespace apptest
