// The fake back end's accessibility: the test says whether anyone listens,
// and the scene handed over is kept for it to read.
#include "platform/accessibility.h"
#include "platform/fake/fake_platform.h"

namespace platform {

bool AccessibilityActive() { return fake::Fake().accessibilityActive; }

bool PublishAccessibleScene(WindowHandle window, const AccessibleScene& scene) {
  fake::FakeState& state = fake::Fake();
  if (window == nullptr || fake::WindowOf(window)->destroyed) return false;
  state.accessibleScene = scene;
  state.accessibleWindow = window;
  ++state.accessibleScenes;
  return true;
}

}  // namespace platform
