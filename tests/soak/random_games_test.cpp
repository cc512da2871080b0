// Soak test: the whole program on the fake back end plays a thousand games
// with random clicks from a fixed seed, over ten runs in one working folder.
// After every saved game the record file must read back as the ranking in
// memory, the ranking must be sorted and hold exactly the five best results
// of all games so far, and every run must end normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "game/card_table.h"
#include "game/deck.h"
#include "game/game_flow.h"
#include "game/ranking_board.h"
#include "game/turn_counter.h"
#include "platform/fake/fake_audio.h"
#include "platform/fake/fake_platform.h"
#include "store/record_file.h"
#include "tests/app/app_test_fixture.h"
#include "tests/app/scripted_mouse.h"

namespace {

constexpr int kRuns = 10;
constexpr int kGamesPerRun = 100;
constexpr const char* kRecordPath = "data\\flipwell.sav";

// The five best results so far, as the ranking should hold them.
std::vector<int32_t> BestFive(std::vector<int32_t> results) {
  std::sort(results.begin(), results.end());
  results.resize(kRankingSize, 0);
  return results;
}

std::string Describe(const int32_t (&entries)[kRankingSize]) {
  std::ostringstream out;
  for (int32_t entry : entries) out << entry << ' ';
  return out.str();
}

// Plays from the pump phase at the end of each frame. A press posted there
// reaches the next frame; its release follows one frame later.
//
// The player remembers the cards it has seen, but not always: now and then
// it picks a card at random, clicks anywhere on the screen, or presses the
// quit button and usually cancels. So games differ in length, clicks land
// during the deal, flips and judgements, and now and then a game is given up.
class RandomPlayer {
 public:
  explicit RandomPlayer(uint32_t seed) : random_(seed) {}

  void StartRun() {
    gamesThisRun_ = 0;
    escapeSent_ = false;
    checkedStart_ = false;
    lastState_ = GameState::EnterTitle;
  }

  void Step() {
    // Effects would end on their own on a real device; every few frames is
    // soon enough, as each has 32 buffers.
    if (++frames_ % 8 == 0) fake::EndAllSounds();
    const GameFlow& flow = GetGameFlow();
    if (!checkedStart_) CheckRunStart();
    // Record saves in the frame after the one that entered it; a quit
    // confirmed in that same frame may already have left the result delay.
    if (lastState_ == GameState::Record && flow.state != GameState::Record) CheckSavedGame();
    lastState_ = flow.state;
    if (failed_) {
      SendEscapeOnce();
      return;
    }
    LearnFaceUpCards();

    if (mouse_.ReleaseIfDue()) return;
    switch (flow.state) {
      case GameState::Title:
        if (gamesThisRun_ >= kGamesPerRun) {
          SendEscapeOnce();
        } else {
          ClickButton(kStartButtonX);
        }
        return;
      case GameState::Result:
        ClickButton(kFinishButtonX);
        return;
      case GameState::Dealing:
        Forget();
        break;
      default:
        break;
    }
    // Clicks come at random moments, not only when a pick is possible.
    if (Chance(0.4)) return;
    const double what = Uniform();
    if (what < 0.05) {
      Click(Between(0, 639), Between(0, 479));
    } else if (what < 0.0501) {
      ClickButton(kQuitButtonX);
    } else {
      ClickCard();
    }
  }

  // Answers the quit confirmation; the box asks before it takes the answer.
  void AnswerBox(const fake::MessageBoxRecord& box) {
    if (box.caption != "中断") {
      ADD_FAILURE() << "unexpected box: " << box.text;
      failed_ = true;
      return;
    }
    ++quitBoxes_;
    const bool give_up = Chance(0.1);
    if (give_up) ++gamesGivenUp_;
    fake::Fake().boxAnswers.push_back(give_up ? platform::IDOK : platform::IDCANCEL);
  }

  const std::vector<int32_t>& Results() const { return results_; }
  int QuitBoxes() const { return quitBoxes_; }
  int GamesGivenUp() const { return gamesGivenUp_; }
  bool Failed() const { return failed_; }

 private:
  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
  bool Chance(double p) { return Uniform() < p; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  void Fail(const std::string& message) {
    ADD_FAILURE() << "game " << results_.size() << ": " << message;
    failed_ = true;
  }

  void SendEscapeOnce() {
    if (!escapeSent_) fake::PostKey(platform::VK_ESCAPE);
    escapeSent_ = true;
  }

  // The ranking each run starts with is the one the last run saved.
  void CheckRunStart() {
    checkedStart_ = true;
    const std::vector<int32_t> expected = BestFive(results_);
    const RankingBoard& board = GetRankingBoard();
    if (!std::equal(expected.begin(), expected.end(), board.entries)) {
      Fail("the ranking read at start-up is " + Describe(board.entries));
    }
  }

  // The Record state saved in this frame: look at the file and the ranking.
  void CheckSavedGame() {
    const int32_t turns = GetTurnCounter().count;
    ++gamesThisRun_;
    results_.push_back(turns);
    if (turns < kDeckSize / 2 || turns > kMaxTurns)
      Fail("impossible turn count " + std::to_string(turns));

    const RankingBoard& board = GetRankingBoard();
    int32_t onDisk[kRankingSize] = {-1, -1, -1, -1, -1};
    if (!ReadRecordFile(onDisk, kRecordPath)) Fail("the record file does not read back");
    if (!std::equal(onDisk, onDisk + kRankingSize, board.entries)) {
      Fail("the file holds " + Describe(onDisk) + "but the ranking " + Describe(board.entries));
    }
    const std::vector<int32_t> expected = BestFive(results_);
    if (!std::equal(expected.begin(), expected.end(), board.entries)) {
      Fail("the ranking " + Describe(board.entries) + "is not the best five results");
    }
    int32_t used = 0;
    for (int32_t i = 0; i < kRankingSize; ++i) {
      if (board.entries[i] != 0) used = i + 1;
    }
    if (board.used != used) Fail("used is " + std::to_string(board.used));
  }

  void Forget() { std::fill(std::begin(seen_), std::end(seen_), -1); }

  void LearnFaceUpCards() {
    const CardTable& table = GetCardTable();
    for (int32_t i = 0; i < table.cardCount; ++i) {
      const TableCard& card = table.cards[i];
      if (!card.faceDown) seen_[apptest::GridCellOf(card)] = card.rank;
    }
  }

  void Click(int x, int y) { mouse_.Click(x, y); }

  void ClickButton(int left) {
    Click(left + Between(0, kButtonWidth - 1), kButtonTop + Between(0, kButtonHeight - 1));
  }

  // A face-down card: the partner of the card already up if it is known, a
  // known pair to begin a turn, else one not seen yet; and now and then
  // any face-down card at all.
  void ClickCard() {
    const CardTable& table = GetCardTable();
    int32_t faceDown[kMaxTableCards];
    int faceDownCount = 0;
    int32_t unseen[kMaxTableCards];
    int unseenCount = 0;
    int32_t upRank = -1;
    for (int32_t i = 0; i < table.cardCount; ++i) {
      const TableCard& card = table.cards[i];
      if (!card.faceDown) {
        upRank = card.rank;
        continue;
      }
      faceDown[faceDownCount++] = i;
      if (seen_[apptest::GridCellOf(card)] < 0) unseen[unseenCount++] = i;
    }
    if (faceDownCount == 0) return;

    int32_t target = -1;
    if (!Chance(0.25)) {
      for (int n = 0; n < faceDownCount && target < 0; ++n) {
        const int32_t rank = seen_[apptest::GridCellOf(table.cards[faceDown[n]])];
        if (rank >= 0 && (upRank >= 0 ? rank == upRank : KnownTwice(rank))) target = faceDown[n];
      }
      if (target < 0 && unseenCount > 0) target = unseen[Between(0, unseenCount - 1)];
    }
    if (target < 0) target = faceDown[Between(0, faceDownCount - 1)];
    const TableCard& card = table.cards[target];
    Click(card.x + Between(1 - kCardHalfWidth, kCardHalfWidth - 1),
          card.y + Between(-kCardHalfHeight, kCardHalfHeight));
  }

  bool KnownTwice(int32_t rank) const {
    const CardTable& table = GetCardTable();
    int found = 0;
    for (int32_t i = 0; i < table.cardCount; ++i) {
      if (table.cards[i].faceDown && seen_[apptest::GridCellOf(table.cards[i])] == rank) ++found;
    }
    return found >= 2;
  }

  std::mt19937 random_;
  int frames_ = 0;
  int32_t seen_[kMaxTableCards] = {};
  std::vector<int32_t> results_;
  int gamesThisRun_ = 0;
  int quitBoxes_ = 0;
  int gamesGivenUp_ = 0;
  bool checkedStart_ = false;
  bool escapeSent_ = false;
  bool failed_ = false;
  apptest::ScriptedMouse mouse_;
  GameState lastState_ = GameState::EnterTitle;
};

class SoakTest : public apptest::AppFixture {};

TEST_F(SoakTest, ThousandRandomGamesKeepTheRecordFileAndTheRankingRight) {
  auto player = std::make_shared<RandomPlayer>(20240611u);
  for (int run = 0; run < kRuns && !player->Failed(); ++run) {
    if (run > 0) {
      // A restart of the program in the same folder.
      RestartProgram();
    }
    // Nothing looks at the draws; not recording them keeps a frame cheap.
    fake::Fake().recordDraws = false;
    fake::Fake().onMessageBox = [player](const fake::MessageBoxRecord& box) {
      player->AnswerBox(box);
    };
    player->StartRun();
    OnEachFrame([player](int) { player->Step(); }, 2000000);
    std::srand(1000u + static_cast<unsigned>(run));
    AppState& app = GetAppState();
    EXPECT_TRUE(RunApplication(app, BuildWindowConfig(platform::Rect{0, 0, 640, 480})))
        << "run " << run;
  }
  EXPECT_FALSE(player->Failed());
  EXPECT_EQ(player->Results().size(), static_cast<size_t>(kRuns * kGamesPerRun));
  // The random player did reach the rare paths.
  EXPECT_GT(player->QuitBoxes(), 0);
  EXPECT_GT(player->GamesGivenUp(), 0);
  const auto [fewest, most] =
      std::minmax_element(player->Results().begin(), player->Results().end());
  EXPECT_LT(*fewest, *most);
}

}  // namespace
