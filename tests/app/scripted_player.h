// A scripted player for whole-program runs on the fake platform. From the
// pump phase at the end of each frame it makes at most one move: the start
// button on the title, a card while the game waits for a pick, the finish
// button on the result, and Escape once on the title after the games it was
// to play. After a move it waits until the game has shown what the move did.
// It clicks the buttons and the cards at their own places, turns over pairs
// in table order and misses as often as it was asked to; a test's player
// changes one of these moves by overriding it.
#pragma once
#include <climits>
#include <functional>

#include "game/button_list.h"
#include "game/card_table.h"
#include "game/game_flow.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "tests/app/scripted_mouse.h"

namespace apptest {

class ScriptedPlayer {
 public:
  // For a player that starts a game every time it is on the title.
  static constexpr int kGamesWithoutEnd = INT_MAX;

  // missesWanted: the turns of the run that miss before every turn takes a
  // pair; gamesWanted: the results the player sees before it leaves.
  explicit ScriptedPlayer(int missesWanted = 0, int gamesWanted = 1)
      : missesWanted_(missesWanted), gamesWanted_(gamesWanted) {}
  virtual ~ScriptedPlayer() = default;

  // Runs first in every frame, before the player's own move.
  std::function<void(int frame)> onFrame;

  void Step(int frame) {
    if (onFrame) onFrame(frame);
    if (BeforeMove(frame)) return;
    if (mouse_.ReleaseIfDue()) return;
    if (mouse_.AwaitingReaction()) return;
    if (Thinks(frame)) return;
    switch (GetGameFlow().state) {
      case GameState::Title:
        if (gamesFinished < gamesWanted_) {
          ++gamesStarted;
          Press(ButtonId::Start);
        } else if (!escapeSent_) {
          escapeSent_ = true;
          BeforeLeaving();
          fake::PostKey(platform::VK_ESCAPE);
        }
        break;
      case GameState::WaitPick:
        PickNext();
        break;
      case GameState::Result:
        ++gamesFinished;
        OnResult(frame);
        Press(ButtonId::Finish);
        break;
      default:
        break;
    }
  }

  int gamesStarted = 0;   // presses of the start button
  int gamesFinished = 0;  // results seen
  int misses = 0;         // turns picked to miss
  int pairs = 0;          // turns picked to take a pair

 protected:
  // Runs every frame before anything else of the player's; true when it
  // used up the frame's turn. Effects end on their own on a real device;
  // here they end every frame.
  virtual bool BeforeMove(int /*frame*/) {
    fake::EndAllSounds();
    return false;
  }
  // Once nothing is left to wait for: true while the player thinks and makes
  // no move this frame.
  virtual bool Thinks(int /*frame*/) { return false; }
  // While the game waits for a turn's first card: true when the player made
  // some other move instead.
  virtual bool BetweenTurns() { return false; }
  // Whether the turn being picked is to miss.
  virtual bool MissesNext() const { return misses < missesWanted_; }
  // On the result, before the finish button.
  virtual void OnResult(int /*frame*/) {}
  // On the title after the last result, before the Escape.
  virtual void BeforeLeaving() {}

  // A button pressed with the mouse. A press of the quit button changes
  // nothing to wait for: its box is answered before the game goes on.
  virtual void Press(ButtonId id) {
    Click(ClickOf(id));
    if (id == ButtonId::Quit) mouse_.StopAwaiting();
  }
  // A card turned over by a click at its place.
  virtual void PickCard(int index) { Click(PlaceOf(index)); }

  // A click, or a tap, on a logical point at the window's present zoom.
  void Click(ClickPoint logical, bool tap = false) {
    const ClickPoint client = ClientPointOf(logical);
    if (tap) {
      mouse_.Tap(client.x, client.y);
    } else {
      mouse_.Click(client.x, client.y);
    }
  }
  static ClickPoint PlaceOf(int index) {
    const TableCard& card = GetCardTable().cards[index];
    return {card.x, card.y};
  }

  ScriptedMouse mouse_;

 private:
  void PickNext() {
    if (GetCardTable().flipCount > 0) return;
    const int faceUp = CountFaceUp();
    if (faceUp == 0 && BetweenTurns()) return;
    const bool miss = MissesNext();
    const int target = NextPick(miss);
    if (faceUp == 1) ++(miss ? misses : pairs);
    if (target >= 0) PickCard(target);
  }

  int missesWanted_;
  int gamesWanted_;
  bool escapeSent_ = false;
};

}  // namespace apptest
