// The game tests' fixture with a window of the fake's own handed to the game
// flow as the owner of its quit box, so that whatever the platform does with
// the owner stays inside the fake.
#pragma once
#include "game/game_flow.h"
#include "platform/fake/fake_platform.h"
#include "tests/game/game_test_fixture.h"

namespace gametest {

class WindowedGameFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    fake::Fake().windows.emplace_back();
    window_ = reinterpret_cast<platform::WindowHandle>(&fake::Fake().windows.back());
    GetGameFlow().window = window_;
  }

  platform::WindowHandle window_ = nullptr;  // the box's owner, handed to the game flow
};

}  // namespace gametest
