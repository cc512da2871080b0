// The program's entry point: describe the window, create the application
// state, and run.
#include "app/app_state.h"
#include "app/run_application.h"
#include "app/window_config.h"

int main() {
  WindowConfig config = BuildWindowConfig(platform::Rect{0, 0, 640, 480});
  AppState& app = GetAppState();
  // Success is 0 here, so shells and launchers see a normal quit as one.
  return RunApplication(app, config) ? 0 : 1;
}
