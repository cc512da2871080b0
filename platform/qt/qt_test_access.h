// What the Qt back end shows its own tests and nothing else calls: the widgets
// behind a window, the back buffer and the presented client area as images,
// menu actions and check marks, texture internals and the AL source behind a
// sound buffer, so tests can send Qt events and read pixels and state back.
#pragma once
#include <QImage>
#include <cstdint>

#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/types.h"

class QAccessibleEvent;
class QAction;
class QMenuBar;
class QWidget;

namespace qttest {

// The top-level widget of the window, and its game view (the client area).
QWidget* WindowWidget(platform::WindowHandle window);
QWidget* ClientWidget(platform::WindowHandle window);
QMenuBar* MenuBarOf(platform::WindowHandle window);
// The bar AdjustWindowRect measures before any window of the class exists.
QMenuBar* MeasuringMenuBar();
// The action of the menu item with this command id, or null.
QAction* MenuActionOf(platform::WindowHandle window, int32_t commandId);
// Whether the item with this command id carries a check mark, as
// CheckMenuItem last set it.
bool IsMenuItemChecked(platform::MenuHandle menu, int32_t commandId);
// Whether the item shows its check mark.
bool MenuItemShowsTick(platform::WindowHandle window, int32_t commandId);
QWidget* OwnerDrawnItemOf(platform::WindowHandle window);
// Whether the owner-drawn item's last paint was drawn by the window procedure.
bool OwnerDrawnItemPainted(platform::WindowHandle window);

// The termination signal the back end has taken (0 for none), and a way to
// forget it, so that a test process does not end by it.
int TakenTerminationSignal();
void ForgetTerminationSignal();

// A copy of the device's back buffer as it is now.
QImage BackBufferImage(platform::RenderDeviceHandle device);
// The client area as the game view paints it.
QImage PresentedClientImage(platform::WindowHandle window);
QImage TextureImage(platform::TextureHandle texture);
int TintedCopyCount(platform::TextureHandle texture);
// Bytes of the tint arena handed out so far (0 before the first frame).
size_t TintArenaUsed();
// Frames the device really handed to its window; identical ones are skipped.
int PresentCount(platform::RenderDeviceHandle device);

// Hands every accessibility event of a game view to the watcher as it is
// sent (null: to nobody), whether or not Qt has a listener to pass it to.
void WatchAccessibleEvents(void (*watcher)(QAccessibleEvent*));

// Empties the message queue and forgets a pending quit.
void DiscardQueuedMessages();

}  // namespace qttest

// Beside the OpenAL internals it reads, so it keeps their namespace.
namespace platform {

// The AL source's state as OpenAL reports it.
struct OpenAlSourceView {
  float gain = 0.0f;
  int32_t sampleOffset = 0;  // sample frames from the start
  bool looping = false;
  bool paused = false;
};
bool ViewOpenAlSource(SoundBufferHandle buffer, OpenAlSourceView* view);
// How many fills made ahead (PrepareSoundFillsAhead) no lock has taken yet.
int SoundFillsMadeAheadLeft();

}  // namespace platform
