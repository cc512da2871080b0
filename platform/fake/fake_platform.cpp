// The fake back end for the clock, windowing, graphics, files, resources
// and diagnostics: everything happens in FakeState, where tests can see it.
#include "platform/fake/fake_platform.h"

#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/graphics.h"
#include "platform/little_endian.h"
#include "platform/picture.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "res/embedded.h"

namespace fake {

// Asks the operating system for the effective user id of the real test process, unlike
// ProcessIsSuperuser, which answers with the flag a test sets in FakeState.
bool RunsAsSuperuser() { return geteuid() == 0; }

// The one state behind the fake's services. It is created at the first call and never freed, so
// code running during program exit can still reach it.
FakeState& Fake() {
  static FakeState* state = new FakeState();
  return *state;
}

// Puts a fresh FakeState in the same place, so references obtained from Fake stay good, while
// window and texture handles from before the reset do not, because their records are gone. The
// device size and the sprite batch live in statics of their own and keep their last values.
void ResetFake() {
  FakeState& state = Fake();
  // Keep the capacity of the draw log so a reset does not make later frames allocate.
  std::vector<DrawRecord> draws = std::move(state.draws);
  draws.clear();
  state = FakeState();
  state.draws = std::move(draws);
}

// Appends to the one ordered call log, which is how a test can compare the order of window,
// graphics and sound calls. With recordLogs off nothing is stored, so the log does not allocate.
void NoteCall(const char* call) {
  FakeState& state = Fake();
  if (state.recordLogs) state.calls.emplace_back(call);
}

// A window handle is the address of its FakeWindow record, so this is a plain cast without any
// check; null gives null, and callers test for it before reading.
FakeWindow* WindowOf(platform::WindowHandle window) {
  return reinterpret_cast<FakeWindow*>(window);
}

FakeTexture* TextureOf(platform::TextureHandle texture) {
  return reinterpret_cast<FakeTexture*>(texture);
}

namespace {

// The window the fake's own messages go to: the newest, or null before any.
platform::WindowHandle NewestWindow() {
  // The newest record counts even after DestroyPlatformWindow, which only marks it and does not
  // remove it.
  FakeState& state = Fake();
  return state.windows.empty() ? nullptr
                               : reinterpret_cast<platform::WindowHandle>(&state.windows.back());
}

// Moves the scheduled messages whose time has come into the queue.
void DeliverDue() {
  FakeState& state = Fake();
  // Only the front entry is examined, so a message behind one with a later time waits for that
  // one. The signed difference keeps the test right when the clock wraps: with now at 5 and a due
  // time of 0xFFFFFFF0 the difference is 21, so the message is due.
  while (!state.scheduled.empty() &&
         static_cast<int32_t>(state.now - state.scheduled.front().first) >= 0) {
    platform::Message message = state.scheduled.front().second;
    state.scheduled.pop_front();
    // The window is filled in at delivery, not at scheduling, so a test can schedule messages
    // before the program has created its window.
    message.window = NewestWindow();
    state.queue.push_back(message);
  }
}

}  // namespace

// The position is in client pixels and goes straight into the queue, behind what is already there.
// PostViewMouse converts from picture coordinates first.
void PostMouse(uint32_t message, int32_t clientX, int32_t clientY) {
  Fake().queue.push_back({NewestWindow(), message, 0, platform::MakePointParam(clientX, clientY)});
}

void PostKey(uint32_t virtualKey) {
  Fake().queue.push_back({NewestWindow(), platform::WM_KEYDOWN, virtualKey, 0});
}

// Adds at the end without sorting, and DeliverDue looks at the front only, so calls must come in
// order of time. The time is an absolute value of the fake clock, not a delay.
void ScheduleMessage(uint32_t time, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Fake().scheduled.emplace_back(time, platform::Message{nullptr, message, wParam, lParam});
}

// Scripts a menu that stays open. The system command arrives at the given time, and
// DefaultWindowProcedure then takes the hold stored here. Messages and holds are matched only by
// their order, so another menu command arriving earlier would use up this hold. A commandId of 0
// closes the menu without a choice.
void HoldMenuOpen(uint32_t time, uint32_t milliseconds, int32_t commandId) {
  ScheduleMessage(time, platform::WM_SYSCOMMAND, platform::SC_MOUSEMENU, 0);
  Fake().menuHolds.push_back({milliseconds, commandId});
}

}  // namespace fake

namespace platform {

using fake::Fake;

// Clock.

uint32_t GetMilliseconds() {
  fake::FakeState& state = Fake();
  uint32_t now = state.now;
  // The clock moves after the value is taken: with now at 1000 and advancePerRead at 5, two reads
  // give 1000 and 1005. This lets a loop that only polls the clock come to an end.
  state.now += state.advancePerRead;
  return now;
}

void SetTimerResolution(uint32_t milliseconds) { Fake().timerResolution = milliseconds; }

void YieldProcessor() {
  fake::FakeState& state = Fake();
  ++state.yieldCount;
  state.now += state.advancePerYield;
  // The hook runs after the clock has moved, so it sees the new time and may post messages or
  // change the state for the caller's next look.
  if (state.onYield) state.onYield();
}

// Diagnostics.

void OutputDebugText(const char* text) {
  fake::FakeState& state = Fake();
  if (state.recordLogs) state.debugLines.emplace_back(text);
}

void OutputErrorLine(const char* text) {
  fake::FakeState& state = Fake();
  if (state.recordLogs) state.errorLines.emplace_back(text);
}

// Files.

bool FileStepFails(FileStep step, const char* path) {
  fake::FakeState& state = Fake();
  // The hook runs before the lookup, so it can still arrange or cancel a failure for this very
  // step.
  if (state.onFileStep) state.onFileStep(step, path);
  auto it = state.failFileSteps.find(step);
  if (it == state.failFileSteps.end() || it->second == 0) return false;
  // A positive count is used up by one per failure, a negative one stays and fails every time, and
  // 0 means no failure. With 2 stored, the step fails twice and succeeds the third time.
  if (it->second > 0) --it->second;
  return true;
}

uint32_t LockWaitClock() { return Fake().now; }

void PauseLockWait(bool refused) {
  // The fake clock moves by one millisecond in both cases, so a wait measured with LockWaitClock
  // reaches its limit even when no real time is spent.
  Fake().now += 1;
  // Another process's lock goes in its own time, which is the real one.
  if (!refused) {
    // The second field counts nanoseconds, so this is a real pause of one millisecond.
    const timespec pause{0, 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// The scripted answer, so a test can play either case whoever really runs it.
bool ProcessIsSuperuser() { return Fake().superuser; }

// Resources: a test's override first, then what the program carries.

bool FindResourceBytes(ResourceKind kind, int32_t id, const uint8_t** data, size_t* size) {
  fake::FakeState& state = Fake();
  auto it = state.resourceOverrides.find({static_cast<int>(kind), id});
  if (it != state.resourceOverrides.end()) {
    // An empty override makes the resource count as missing, even when the program carries one.
    // The pointer handed out otherwise leads into the override's own storage and holds only until
    // a test changes that override or resets the fake.
    if (it->second.empty()) return false;
    *data = it->second.data();
    *size = it->second.size();
    return true;
  }
  res::ByteView view;
  res::ResourceType type = kind == ResourceKind::Bitmap ? res::ResourceType::Bitmap
                           : kind == ResourceKind::Wave ? res::ResourceType::Wave
                                                        : res::ResourceType::Icon;
  if (!res::FindEmbedded(type, id, &view)) return false;
  *data = view.data;
  *size = view.size;
  return true;
}

void ReleaseResourceMemory() { fake::NoteCall("ReleaseResourceMemory"); }

// Windowing.

bool RegisterWindowClass(const WindowClassDesc& windowClass) {
  fake::FakeState& state = Fake();
  if (state.failRegisterClass) return false;
  state.windowClass = windowClass;
  state.classRegistered = true;
  return true;
}

WindowHandle CreatePlatformWindow(const char* className, const char* title, uint32_t style,
                                  int32_t x, int32_t y, int32_t width, int32_t height) {
  fake::FakeState& state = Fake();
  // Creation needs a registered class of the same name, compared by its text and not by its
  // pointer, so RegisterWindowClass has to come first.
  if (state.failCreateWindow || !state.classRegistered || state.windowClass.className == nullptr ||
      std::strcmp(state.windowClass.className, className) != 0) {
    return nullptr;
  }
  fake::FakeWindow window;
  window.className = className;
  window.title = title;
  window.style = style;
  int32_t left = x == CW_USEDEFAULT ? 100 : x;
  int32_t top = y == CW_USEDEFAULT ? 100 : y;
  window.outer = {left, top, left + width, top + height};
  // Every command of the class's menu starts unchecked. CheckMenuItem knows only the ids entered
  // here and answers -1 for others.
  if (state.windowClass.menu != nullptr) {
    for (int32_t d = 0; d < state.windowClass.menu->dropDownCount; ++d) {
      const MenuDropDownDesc& dropDown = state.windowClass.menu->dropDowns[d];
      for (int32_t i = 0; i < dropDown.itemCount; ++i)
        window.checks[dropDown.items[i].commandId] = false;
    }
  }
  state.windows.push_back(window);
  fake::NoteCall("CreatePlatformWindow");
  return reinterpret_cast<WindowHandle>(&state.windows.back());
}

void ShowPlatformWindow(WindowHandle window) {
  if (window != nullptr) fake::WindowOf(window)->visible = true;
  fake::NoteCall("ShowPlatformWindow");
  if (Fake().onShow) Fake().onShow();
}

void DestroyPlatformWindow(WindowHandle window) {
  // The record stays in place with its mark, so the handle can still be looked up and a test can
  // read the window afterwards.
  if (window != nullptr) fake::WindowOf(window)->destroyed = true;
  fake::NoteCall("DestroyPlatformWindow");
}

uint32_t GetWindowStyle(WindowHandle window) {
  return window == nullptr ? 0 : fake::WindowOf(window)->style;
}

bool AdjustWindowRect(Rect* rect, uint32_t /*style*/, bool hasMenu) {
  fake::FakeState& state = Fake();
  // The fake frame: equal borders left and right, caption and menu on top.
  int32_t side = state.frameWidth / 2;
  // The total growth is exactly frameWidth by frameHeight when there is a menu. With 16 and 59,
  // left, right and bottom grow by 8 and the top by 51, or by 31 without a menu. With an odd width
  // such as 15, the left takes 7 and the right 8, so nothing is lost to rounding.
  int32_t bottom = side;
  int32_t top = state.frameHeight - bottom;
  if (!hasMenu) top -= 20;
  rect->left -= side;
  rect->right += state.frameWidth - side;
  rect->top -= top;
  rect->bottom += bottom;
  return true;
}

bool GetWindowRect(WindowHandle window, Rect* outer) {
  if (window == nullptr) return false;
  *outer = fake::WindowOf(window)->outer;
  return true;
}

bool SetWindowPosition(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (window == nullptr) return false;
  // Takes the outer size, frame included. The render device keeps the size it was created with, so
  // the client area and the picture can differ from here on.
  fake::WindowOf(window)->outer = {x, y, x + width, y + height};
  return true;
}

bool GetWorkArea(Rect* area) {
  *area = Fake().workArea;
  return true;
}

bool CanPlaceWindows() { return Fake().placesWindows; }

bool MaximisePlatformWindow(WindowHandle window, bool maximised) {
  if (window == nullptr) return false;
  fake::FakeState& state = Fake();
  fake::FakeWindow* fakeWindow = fake::WindowOf(window);
  fakeWindow->maximised = maximised;
  // The outer rectangle is left alone; only the client size the platform would give is noted, as
  // the work area less the frame. A work area of 1920 by 1040 with a frame of 16 by 59 gives 1904
  // by 981. Zero means no such size, which PostViewMouse tests for.
  fakeWindow->givenClientWidth =
      maximised ? state.workArea.right - state.workArea.left - state.frameWidth : 0;
  fakeWindow->givenClientHeight =
      maximised ? state.workArea.bottom - state.workArea.top - state.frameHeight : 0;
  fake::NoteCall(maximised ? "MaximisePlatformWindow on" : "MaximisePlatformWindow off");
  return true;
}

bool PeekPlatformMessage(Message* message) {
  fake::FakeState& state = Fake();
  // Due messages are moved in before the queue is read, so they line up behind those already
  // posted. The clock stands still here; an empty queue returns false at once.
  fake::DeliverDue();
  if (state.queue.empty()) return false;
  *message = state.queue.front();
  state.queue.pop_front();
  return true;
}

bool WaitPlatformMessage(uint32_t timeoutMilliseconds) {
  fake::FakeState& state = Fake();
  fake::DeliverDue();
  if (!state.queue.empty()) return true;
  // The wait ends when the next scheduled message arrives, or else runs out.
  const bool forever = timeoutMilliseconds == kNoTimeout;
  // DeliverDue has left only future messages, so the unsigned difference is the time still to
  // wait. With now at 1000 and a message due at 1050, a timeout of 100 moves the clock to 1050 and
  // delivers it, while a timeout of 20 moves it to 1020 and delivers nothing.
  if (!state.scheduled.empty() &&
      (forever || state.scheduled.front().first - state.now <= timeoutMilliseconds)) {
    state.now = state.scheduled.front().first;
    fake::DeliverDue();
  } else if (!forever) {
    state.now += timeoutMilliseconds;
  }
  // The hook runs before the final check, so a message it posts ends the wait, even an endless
  // one.
  if (state.onYield) state.onYield();
  if (forever && state.queue.empty()) {
    // Nothing will ever come: end the run rather than hang the test.
    state.endlessWait = true;
    // The quit message lets the program's loop finish, and endlessWait tells the test that this
    // was not a quit the program asked for.
    state.queue.push_back({nullptr, WM_QUIT, 0, 0});
  }
  return !state.queue.empty();
}

bool PostPlatformMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Fake().queue.push_back({window, message, wParam, lParam});
  return true;
}

void PostQuitMessage(int exitCode) {
  Fake().queue.push_back({nullptr, WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

intptr_t DispatchPlatformMessage(const Message& message) {
  fake::FakeState& state = Fake();
  // Messages without a window, such as the quit message, never reach the window procedure and give
  // 0.
  if (message.window == nullptr || state.windowClass.procedure == nullptr) return 0;
  return state.windowClass.procedure(message.window, message.message, message.wParam,
                                     message.lParam);
}

intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t /*lParam*/) {
  fake::FakeState& state = Fake();
  if (state.recordLogs) state.calls.push_back("DefaultWindowProcedure " + std::to_string(message));
  // The low four bits of a system command are reserved for the system's own use and must be masked
  // off before comparing: 0xF093 becomes 0xF090.
  const uintptr_t command = wParam & 0xFFF0;
  if (message == WM_SYSCOMMAND && (command == SC_MOUSEMENU || command == SC_KEYMENU)) {
    // The menu's tracking: the call returns only when the menu has closed.
    fake::FakeState::MenuHold hold;
    if (!state.menuHolds.empty()) {
      hold = state.menuHolds.front();
      state.menuHolds.pop_front();
    }
    ++state.menuTracks;
    // The whole time the menu is open passes in one step, inside this call. Scheduled messages
    // that fall due meanwhile are delivered only at the next peek or wait, so they queue behind
    // the chosen command posted below.
    state.now += hold.milliseconds;
    if (hold.commandId != 0) {
      state.queue.push_back(
          {window, WM_COMMAND, static_cast<uintptr_t>(hold.commandId) & 0xFFFF, 0});
    }
  }
  return 0;
}

bool TrackMouseLeave(WindowHandle /*window*/) {
  ++Fake().mouseLeaveRequests;
  return true;
}

bool ReadKeyboardState(uint8_t (&keys)[256]) {
  std::memcpy(keys, Fake().keys, sizeof keys);
  return true;
}

int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  fake::FakeState& state = Fake();
  // The onMessageBox hook depends on recordLogs too: with logging off, neither the record nor the
  // hook happens.
  if (state.recordLogs) {
    fake::MessageBoxRecord record{owner, text, caption, type};
    state.boxes.push_back(record);
    state.calls.push_back("ShowMessageBox " + record.caption);
    if (state.onMessageBox) state.onMessageBox(record);
  }
  int answer = IDOK;
  // Each box takes one scripted answer, even a plain MB_OK box, whose result is IDOK regardless. A
  // script therefore needs an entry for every box shown before the one it aims at; once the
  // answers run out, the result is IDOK.
  if (!state.boxAnswers.empty()) {
    answer = state.boxAnswers.front();
    state.boxAnswers.pop_front();
  }
  return type == MB_OK ? IDOK : answer;
}

MenuHandle GetWindowMenu(WindowHandle window) {
  if (window == nullptr || Fake().windowClass.menu == nullptr) return nullptr;
  // The menu handle is the window's own address under another type, because the check marks are
  // kept in the window record. CheckMenuItem and AppendOwnerDrawnMenuItem cast it back.
  return reinterpret_cast<MenuHandle>(window);
}

int32_t CheckMenuItem(MenuHandle menu, int32_t commandId, uint32_t flags) {
  if (menu == nullptr) return -1;
  auto& checks = reinterpret_cast<fake::FakeWindow*>(menu)->checks;
  auto it = checks.find(commandId);
  if (it == checks.end()) return -1;
  // The old state must be read before it is overwritten, since the caller gets the previous mark
  // back, or -1 for an unknown command.
  int32_t previous =
      it->second ? static_cast<int32_t>(MF_CHECKED) : static_cast<int32_t>(MF_UNCHECKED);
  it->second = (flags & MF_CHECKED) != 0;
  return previous;
}

bool AppendOwnerDrawnMenuItem(MenuHandle menu, int32_t itemId) {
  if (menu == nullptr) return false;
  reinterpret_cast<fake::FakeWindow*>(menu)->ownerDrawnItems.push_back(itemId);
  return true;
}

bool OpenWebAddress(const char* address) {
  Fake().openedAddresses.emplace_back(address);
  return true;
}

// Graphics.

namespace {
struct FakeDevice {
  int32_t width;
  int32_t height;
};
// The single device record, 640 by 480 until CreateRenderDevice sets it. PostViewMouse reads the
// picture size from here.
FakeDevice& TheDevice() {
  static FakeDevice* device = new FakeDevice{640, 480};
  return *device;
}
}  // namespace

GraphicsSystemHandle OpenGraphicsSystem() {
  fake::FakeState& state = Fake();
  if (state.failGraphicsSystem) return nullptr;
  fake::NoteCall("OpenGraphicsSystem");
  // The address serves only as a handle that is not null; CreateRenderDevice checks no more than
  // that.
  return reinterpret_cast<GraphicsSystemHandle>(&state);
}

void ReleaseGraphicsSystem(GraphicsSystemHandle /*system*/) {
  fake::NoteCall("ReleaseGraphicsSystem");
}

RenderDeviceHandle CreateRenderDevice(GraphicsSystemHandle system, WindowHandle window,
                                      int32_t* targetWidth, int32_t* targetHeight) {
  fake::FakeState& state = Fake();
  if (state.failRenderDevice || system == nullptr || window == nullptr) return nullptr;
  // Adjusting an empty rectangle yields the frame's own measures, which are then taken off the
  // outer size. An outer size of 656 by 539 with a frame of 16 by 59 gives a target of 640 by 480.
  Rect frame{0, 0, 0, 0};
  AdjustWindowRect(&frame, 0, true);
  const Rect& outer = fake::WindowOf(window)->outer;
  FakeDevice& device = TheDevice();
  device.width = (outer.right - outer.left) - (frame.right - frame.left);
  device.height = (outer.bottom - outer.top) - (frame.bottom - frame.top);
  *targetWidth = device.width;
  *targetHeight = device.height;
  fake::NoteCall("CreateRenderDevice");
  return reinterpret_cast<RenderDeviceHandle>(&device);
}

void ReleaseRenderDevice(RenderDeviceHandle /*device*/) { fake::NoteCall("ReleaseRenderDevice"); }

void ClearTarget(RenderDeviceHandle /*device*/, uint32_t argb) {
  fake::FakeState& state = Fake();
  state.lastClear = argb;
  ++state.clears;
}

bool BeginScene(RenderDeviceHandle /*device*/) {
  fake::FakeState& state = Fake();
  // The hook comes first, so it can set failBeginScene for this very call. A refused scene is not
  // counted.
  if (state.onBeginScene) state.onBeginScene();
  if (state.failBeginScene) return false;
  ++state.scenes;
  return true;
}

void EndScene(RenderDeviceHandle /*device*/) {}

void PresentTarget(RenderDeviceHandle /*device*/) {
  fake::FakeState& state = Fake();
  ++state.presents;
  if (state.onPresent) state.onPresent();
}

void DecodeTexturesAhead(const PictureBytes*, int32_t, uint32_t) {
  // Nothing is decoded ahead: every texture is made at its call, as it
  // would be after a decoding ahead that failed.
  fake::NoteCall("DecodeTexturesAhead");
}

TextureHandle CreateTextureFromImage(RenderDeviceHandle device, const uint8_t* bytes, size_t size,
                                     uint32_t colourKey) {
  fake::FakeState& state = Fake();
  // Only the header is read: a bitmap file header and its info header's size.
  if (state.failTexture || device == nullptr || bytes == nullptr || size < 26 || bytes[0] != 'B' ||
      bytes[1] != 'M') {
    return nullptr;
  }
  // The header fields at offsets 18 and 22 are four bytes each, hence the minimum of 26 bytes
  // checked above. No pixel is looked at, so a file cut off after its header still makes a
  // texture.
  fake::FakeTexture texture;
  texture.width = static_cast<int32_t>(ReadLittleEndian32(bytes + 18));
  texture.height = static_cast<int32_t>(ReadLittleEndian32(bytes + 22));
  // A bitmap stores a negative height when its rows run from top to bottom; the size reported is
  // the positive one.
  if (texture.height < 0) texture.height = -texture.height;
  texture.colourKey = colourKey;
  state.textures.push_back(texture);
  fake::NoteCall("CreateTexture");
  return reinterpret_cast<TextureHandle>(&state.textures.back());
}

bool GetTextureSize(TextureHandle texture, int32_t* width, int32_t* height) {
  if (texture == nullptr) return false;
  *width = fake::TextureOf(texture)->width;
  *height = fake::TextureOf(texture)->height;
  return true;
}

void ReleaseTexture(TextureHandle texture) {
  // Only marked, so draw records that name this texture can still be resolved by a test.
  if (texture != nullptr) fake::TextureOf(texture)->released = true;
  fake::NoteCall("ReleaseTexture");
}

namespace {
struct FakeBatch {
  Matrix4 transform;
  bool open;
};
FakeBatch& TheBatch() {
  static FakeBatch* batch = new FakeBatch{};
  return *batch;
}
}  // namespace

SpriteBatchHandle CreateSpriteBatch(RenderDeviceHandle device) {
  if (device == nullptr) return nullptr;
  // Room for 16384 draws is set aside up front, so logging sprites does not allocate during a
  // frame, up to that number in one batch. Clearing the log in BeginSpriteBatch keeps the room.
  Fake().draws.reserve(16384);
  return reinterpret_cast<SpriteBatchHandle>(&TheBatch());
}

void ReleaseSpriteBatch(SpriteBatchHandle /*batch*/) { fake::NoteCall("ReleaseSpriteBatch"); }

void BeginSpriteBatch(SpriteBatchHandle batch) {
  fake::FakeState& state = Fake();
  ++state.batchBegins;
  // The log holds the latest batch only. It stays readable after EndSpriteBatch until the next
  // batch begins.
  state.draws.clear();
  reinterpret_cast<FakeBatch*>(batch)->open = true;
}

void SetSpriteTransform(SpriteBatchHandle batch, const Matrix4& transform) {
  reinterpret_cast<FakeBatch*>(batch)->transform = transform;
}

void DrawSprite(SpriteBatchHandle batch, TextureHandle texture, const SpriteRect& source,
                uint32_t colour) {
  fake::FakeState& state = Fake();
  if (state.recordDraws) {
    // Each record takes the transform set at this moment, so SetSpriteTransform has to come before
    // the sprites it is meant for.
    state.draws.push_back(
        {texture, source, colour, reinterpret_cast<FakeBatch*>(batch)->transform});
  }
}

void EndSpriteBatch(SpriteBatchHandle batch) {
  ++Fake().batchEnds;
  reinterpret_cast<FakeBatch*>(batch)->open = false;
}

FontHandle CreateTextFont(RenderDeviceHandle device, int32_t /*height*/, int32_t /*weight*/) {
  if (device == nullptr) return nullptr;
  ++Fake().fontsCreated;
  // All fonts share this one address, which only has to differ from null; fontsCreated is what
  // tells creations apart.
  static int font = 0;
  return reinterpret_cast<FontHandle>(&font);
}

void ReleaseTextFont(FontHandle /*font*/) {}

void DrawTextLine(FontHandle /*font*/, const char* /*text*/, int32_t /*x*/, int32_t /*y*/,
                  uint32_t /*colour*/) {}

}  // namespace platform

namespace fake {

// Turns a position in the picture into the client position a real mouse would report, using the
// newest window, and posts it. False means nothing was posted: there is no window, or a button
// press fell outside. Other messages, such as moves, are posted even from outside.
bool PostViewMouse(uint32_t message, int32_t viewX, int32_t viewY) {
  FakeState& state = Fake();
  if (state.windows.empty()) return false;
  const FakeWindow& window = state.windows.back();
  platform::Rect frame{0, 0, 0, 0};
  platform::AdjustWindowRect(&frame, 0, true);
  const int32_t clientWidth = (window.outer.right - window.outer.left) - (frame.right - frame.left);
  const int32_t clientHeight =
      (window.outer.bottom - window.outer.top) - (frame.bottom - frame.top);
  // Both sizes must be positive for the platform-given client area to count; otherwise the one
  // worked out from the outer rectangle is used.
  const bool given = window.givenClientWidth > 0 && window.givenClientHeight > 0;
  const int32_t pictureWidth = platform::TheDevice().width;
  const int32_t pictureHeight = platform::TheDevice().height;
  const platform::Rect picture =
      platform::FitPicture(given ? window.givenClientWidth : clientWidth,
                           given ? window.givenClientHeight : clientHeight, clientWidth,
                           clientHeight, pictureWidth, pictureHeight);
  int32_t x = 0;
  int32_t y = 0;
  // Adding 0.5 aims at the middle of the picture's pixel instead of its corner, so rounding at a
  // scaled size does not tip the position into a neighbouring pixel.
  const bool inside = platform::ClientPixelAt(picture, viewX + 0.5, viewY + 0.5, clientWidth,
                                              clientHeight, pictureWidth, pictureHeight, &x, &y);
  if (!inside && (message == platform::WM_LBUTTONDOWN || message == platform::WM_RBUTTONDOWN)) {
    return false;
  }
  PostMouse(message, x, y);
  return true;
}

}  // namespace fake
