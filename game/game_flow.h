// GameFlow: the state machine of a game from the title to the result, the
// per-frame tick that runs it and the five panels, and the buttons' actions.
#pragma once
#include <cstdint>

#include "game/button_list.h"
#include "platform/types.h"

enum class GameState : int32_t {
  EnterTitle = 0,    // set up the title screen; one frame
  Title = 1,         // wait for the start button
  EnterGame = 2,     // put up the quit button; one frame
  StartDeal = 3,     // refill the deck and start the deal; one frame
  Dealing = 4,       // wait for the deal to end
  NextTurn = 5,      // wait for flips to end, count a new turn
  WaitPick = 6,      // wait for a click on a face-down card
  WaitFlip = 7,      // wait for the picked card's flip to end
  Judge = 8,         // pause, then compare the two face-up cards
  Record = 9,        // enter and save the result; one frame
  ResultDelay = 10,  // pause before the result
  Result = 11,       // wait for the finish button
};

// The buttons' left edges: start on the title, quit during a game, finish
// on the result.
inline constexpr int32_t kStartButtonX = 256;
inline constexpr int32_t kQuitButtonX = 32;
inline constexpr int32_t kFinishButtonX = 256;

// Frames both cards of a turn stay up, and the pause before the result.
inline constexpr int32_t kJudgeFrames = 32;
inline constexpr int32_t kResultDelayFrames = 64;
// A count of quiet frames that stands for "every frame from now on".
inline constexpr int32_t kQuietForever = 0x7FFFFFFF;

struct GameFlow {
  GameState state = GameState::EnterTitle;  // set by start-up, the tick and the buttons
  int32_t frameCounter = 0;                 // frames counted by Judge and ResultDelay
  platform::WindowHandle window = nullptr;  // owner of the quit box; the shell's main window
};

// Created on the first call.
GameFlow& GetGameFlow();

// One frame: a step of the state machine, then the five panels in paint
// order. False when the frame failed (the result could not be saved).
bool GameTick();
// Runs a completed button press; a state it sets takes effect next frame.
bool OnButtonAction(ButtonId id);

// How many of the coming frames, if no input arrives, would draw exactly what
// the last frame drew and play nothing, changing only counters that
// SkipQuietFrames moves on: 0 while anything moves or is about to,
// kQuietForever while the game waits for the player and nothing blinks.
int32_t CountQuietFrames();
// Leaves the game as that many quiet frames would (at most CountQuietFrames()).
void SkipQuietFrames(int32_t frames);
