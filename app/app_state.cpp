/*
 * Builds the shared AppState on first use and hands out that same object afterwards.
 */
#include "app/app_state.h"

#include <cstdlib>

#include "platform/clock.h"

namespace {
AppState* CreateAppState() {
  platform::SetTimerResolution(1);
  std::srand(platform::GetMilliseconds());
  return new AppState();
}
}  // namespace

AppState& GetAppState() {
  static AppState* state = CreateAppState();
  return *state;
}
