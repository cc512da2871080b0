// What a screen reader is told: the screen's cards, buttons and texts as a
// scene of the platform's accessibility, handed over each frame that changed
// any of it, and only while assistive technology listens.
#pragma once
#include <cstdint>

#include "platform/accessibility.h"
#include "platform/types.h"

struct AppState;
struct TableCard;

// The ids of the scene's items besides the cards, whose id is their place.
inline constexpr int32_t kAccessibleButtonBase = 100;  // plus the button's ButtonId
inline constexpr int32_t kAccessibleTurnsId = 200;
inline constexpr int32_t kAccessibleResultId = 201;
inline constexpr int32_t kAccessibleStatusId = 202;
inline constexpr int32_t kAccessibleRankingId = 300;
inline constexpr int32_t kAccessibleRankingRowBase = 301;  // plus the place, 0 to 4

// What the last scene handed over was made from: when none of it changed,
// the scene did not either, and nothing is built.
struct AccessibleSceneKey {
  uint32_t focusChanges = 0;
  int32_t focusKind = 0;
  int32_t focusPlace = 0;
  int32_t focusButton = 0;
  bool focusShown = false;
  uint64_t cardPlaces = 0;  // a bit for each place a card lies on
  uint64_t faceUpPlaces = 0;
  int32_t buttonIds[4] = {};
  int32_t buttonCount = 0;
  uint32_t buttonsEnabled = 0;
  int32_t state = 0;
  int32_t turns = 0;
  bool turnsVisible = false;
  bool rankingVisible = false;
  int32_t ranking[5] = {};
  int32_t newest = -1;
  int32_t scaleX1000 = 0;  // the zoom, which moves every rectangle
  int32_t scaleY1000 = 0;
  bool operator==(const AccessibleSceneKey&) const = default;
};

struct AccessiblePublisher {
  platform::AccessibleScene scene;  // the last scene handed over
  AccessibleSceneKey key;           // what it was made from
  bool published = false;           // a scene has been handed over since listening began
  char announcement[platform::kAccessibleTextSize] = {};
  uint32_t announcementSerial = 0;
  uint32_t focusSerial = 0;
};

// Created on the first call, which comes only once someone listens.
AccessiblePublisher& GetAccessiblePublisher();

// After each frame's tick: while assistive technology listens and anything
// it is told has changed, builds the scene anew, with an announcement for a
// pair taken and for the game's end, and hands it to the window. True unless
// the window refused it.
bool UpdateAccessibleScene(platform::WindowHandle window, const AppState& app);

// A card's name for the listener: its face when it shows it ("ハートの7"),
// else its place ("3列目 2段目"). Writes at most size bytes, ending in 0.
void WriteCardName(const TableCard& card, int32_t place, char* out, int32_t size);
