// The fake back end's controls: tests set the clock, queue messages, answer
// message boxes, make calls fail and read back what the program did.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/accessibility.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "platform/window.h"

namespace fake {

struct MessageBoxRecord {
  platform::WindowHandle owner;
  std::string text;
  std::string caption;
  uint32_t type;
};

struct DrawRecord {
  platform::TextureHandle texture;
  platform::SpriteRect source;
  uint32_t colour;
  platform::Matrix4 transform;
};

struct FakeWindow {
  std::string className;
  std::string title;
  uint32_t style = 0;
  platform::Rect outer;  // outer rectangle on the desktop
  bool visible = false;
  bool destroyed = false;
  std::map<int32_t, bool> checks;  // menu command id -> check mark
  std::vector<int32_t> ownerDrawnItems;
  // Set by MaximisePlatformWindow. The client area the window system gave
  // the window itself (maximised, or full screen by a window manager; a
  // test may set it), or 0 by 0 while it has the size the program set.
  bool maximised = false;
  int32_t givenClientWidth = 0;
  int32_t givenClientHeight = 0;
};

struct FakeTexture {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t colourKey = 0;
  bool released = false;
};

// Whether the test process itself runs as root.
bool RunsAsSuperuser();

struct FakeState {
  // Clock: the time GetMilliseconds returns, and how far each read and each
  // yield moves it on (so loops that wait for time make progress).
  uint32_t now = 0;
  uint32_t advancePerRead = 0;
  uint32_t advancePerYield = 1;
  std::function<void()> onYield;  // runs inside every YieldProcessor call
  uint32_t timerResolution = 0;
  int yieldCount = 0;

  // Windowing.
  bool failRegisterClass = false;
  bool failCreateWindow = false;
  platform::WindowClassDesc windowClass{};
  bool classRegistered = false;
  std::deque<FakeWindow> windows;  // handles point into this deque
  std::deque<platform::Message> queue;
  // Messages that arrive when the clock reaches their time, in time order:
  // a wait ends at the first of them. Their window is filled in on arrival.
  std::deque<std::pair<uint32_t, platform::Message>> scheduled;
  // Set when the program waited for a message without a time limit while
  // none could come; the fake then posts the quit so that the run ends.
  bool endlessWait = false;
  platform::Rect workArea{0, 0, 1920, 1040};
  // Whether the program may place its windows (false: as under Wayland). A
  // maximised window is given the work area less the frame.
  bool placesWindows = true;
  int32_t frameWidth = 6;    // outer width minus client width
  int32_t frameHeight = 49;  // outer height minus client height, menu included
  // Runs inside ShowPlatformWindow, after the window is visible: a window
  // manager that frames a window only when it is shown sets the frame here.
  std::function<void()> onShow;
  uint8_t keys[256] = {};
  int mouseLeaveRequests = 0;
  std::deque<int> boxAnswers;  // answers for the next boxes; IDOK when empty
  std::vector<MessageBoxRecord> boxes;
  std::function<void(const MessageBoxRecord&)> onMessageBox;
  std::vector<std::string> openedAddresses;
  // Menus the player holds open, in the order they open: default processing
  // of WM_SYSCOMMAND takes the next one, lets its time pass on the clock
  // while it blocks, as the menu's tracking does, and then posts its command
  // (none for 0). menuTracks counts the menus tracked.
  struct MenuHold {
    uint32_t milliseconds = 0;
    int32_t commandId = 0;
  };
  std::deque<MenuHold> menuHolds;
  int menuTracks = 0;

  // Graphics.
  bool failGraphicsSystem = false;
  bool failRenderDevice = false;
  bool failBeginScene = false;
  // Runs inside every BeginScene call before failBeginScene is looked at, so
  // that a test can fail the scene of a frame it picks by the game it drew.
  std::function<void()> onBeginScene;
  bool failTexture = false;
  uint32_t lastClear = 0;
  int clears = 0;
  int presents = 0;
  std::function<void()> onPresent;  // runs inside every PresentTarget call
  int scenes = 0;
  int batchBegins = 0;
  int batchEnds = 0;
  bool recordDraws = true;
  std::vector<DrawRecord> draws;  // draws of the current batch
  std::deque<FakeTexture> textures;
  int fontsCreated = 0;

  // Files: the real disk, with steps made to fail. Each count is how many of
  // the next calls of that step fail (-1: all of them); a lock refused this
  // way counts as held by someone else, for each attempt of its wait, and
  // the wait's pauses pass on the clock above, a millisecond each.
  // onFileStep runs before every step that can fail, with the path when the
  // step has one.
  std::map<platform::FileStep, int> failFileSteps;
  std::function<void(platform::FileStep, const char* path)> onFileStep;
  // What ProcessIsSuperuser says: the truth unless a test sets it.
  bool superuser = RunsAsSuperuser();

  // Resources: overrides by (kind, id); an empty vector marks a missing one.
  std::map<std::pair<int, int32_t>, std::vector<uint8_t>> resourceOverrides;

  // Accessibility: whether assistive technology listens, and the scenes
  // handed over (the last one, its window and how many).
  bool accessibilityActive = false;
  platform::AccessibleScene accessibleScene;
  platform::WindowHandle accessibleWindow = nullptr;
  int accessibleScenes = 0;

  // Diagnostics and the order of notable calls ("DestroyPlatformWindow", ...).
  std::vector<std::string> debugLines;
  std::vector<std::string> errorLines;  // the lines for standard error
  std::vector<std::string> calls;
  // When false, debug lines, calls and message boxes are not written down
  // and onMessageBox is not called (boxes are still answered from
  // boxAnswers), so that a test counting heap allocations sees only the
  // program's own.
  bool recordLogs = true;
};

FakeState& Fake();
// Puts the fake back to its first state (keeps reserved capacity).
void ResetFake();

// Writes a notable call into calls, unless recordLogs is off.
void NoteCall(const char* call);

FakeWindow* WindowOf(platform::WindowHandle window);
FakeTexture* TextureOf(platform::TextureHandle texture);

// Queues a mouse or key message for the pump, as the real back end would.
void PostMouse(uint32_t message, int32_t clientX, int32_t clientY);
void PostKey(uint32_t virtualKey);
// Queues a mouse message for a point of the newest window's client area as
// the window system gave it, mapped through the picture as the real back
// end maps it (the pixel's centre). A press on the bars beside the picture
// queues nothing; returns whether a message was queued.
bool PostViewMouse(uint32_t message, int32_t viewX, int32_t viewY);
// Lets a message for the newest window (as PostMouse and PostKey address
// theirs) arrive when the clock reaches time; times in the order given.
void ScheduleMessage(uint32_t time, uint32_t message, uintptr_t wParam, intptr_t lParam);
// A drop-down of the newest window's menu bar opens when the clock reaches
// time and stays open for milliseconds; then commandId is chosen from it (0:
// closed without a choice). Times in the order given, with ScheduleMessage's.
void HoldMenuOpen(uint32_t time, uint32_t milliseconds, int32_t commandId);

}  // namespace fake
