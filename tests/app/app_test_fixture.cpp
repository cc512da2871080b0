/*
 * Puts the program into a known first state around each test, and builds the bytes and resources
 * the tests run on. SetUp enters a scratch folder and calls RestartProgram, which resets the
 * program and then supplies small resources; TearDown resets again and leaves the folder. The
 * reset depends on its order: objects made on the fake platform are released before the fake's
 * records are cleared. Frame scripts hang on the fake's onYield callback, and ShownFrameHash boils
 * a frame's draws down to one number, so two runs can be compared.
 */
#include "tests/app/app_test_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <unordered_set>

#include "app/app_state.h"
#include "app/input_state.h"
#include "app/marquee_plugin.h"
#include "app/startup_loading.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "game/asset_slots.h"
#include "game/button_list.h"
#include "game/card_table.h"
#include "game/deck.h"
#include "game/game_flow.h"
#include "game/keyboard_focus.h"
#include "game/ranking_board.h"
#include "game/turn_counter.h"
#include "gfx/graphics_device.h"
#include "gfx/sprite_queue.h"
#include "gfx/text_queue.h"
#include "gfx/texture_table.h"
#include "platform/fake/fake_audio.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "sound/sound_table.h"
#include "store/ini_file.h"
#include "store/settings_file.h"

namespace apptest {

namespace {

// Appends the low width bytes of value, lowest first: 54 with width 4 gives 36 00 00 00 in hex.
// The width must not exceed 4, because shifting a 32-bit value by 32 or more is undefined.
void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The picture size of each texture slot, so the table records real sizes.
struct TestBitmapSize {
  int32_t width;
  int32_t height;
};
// Indexed by asset.slot, not by position in kTextureAssets. The assert below compares the counts
// only, so a new texture slot needs its size at the matching index here.
constexpr TestBitmapSize kTestBitmapSizes[] = {
    {1024, 512}, {512, 32}, {128, 128}, {512, 64}, {128, 32}};
static_assert(std::size(kTestBitmapSizes) == std::size(kTextureAssets));

// A distinct size for each sound slot, so a play can be told apart by its
// buffer.
constexpr uint32_t kTestWaveBytes[] = {1000, 1200, 1400, 8000};
static_assert(std::size(kTestWaveBytes) == std::size(kSoundAssets));

// The sprite queue is made once per process with its batch; the teardown of
// a run releases the batch, so each test gets one again, as a fresh process
// would have. The fake's batch does not depend on the device it was made on.
void GiveSpriteQueueABatch() {
  SpriteQueue& queue = GetSpriteQueue();
  // Cleared ahead of the early return, so queued sprites are dropped even when the batch is still
  // there.
  queue.count = 0;
  if (queue.sprite != nullptr) return;
  fake::FakeState& state = fake::Fake();
  // The window record exists only to give the device something to be created on; ResetProgram
  // resets the fake once more at its end.
  state.windows.emplace_back();
  auto* window = reinterpret_cast<platform::WindowHandle>(&state.windows.back());
  int32_t width = 0;
  int32_t height = 0;
  platform::RenderDeviceHandle device =
      platform::CreateRenderDevice(platform::OpenGraphicsSystem(), window, &width, &height);
  queue.sprite = platform::CreateSpriteBatch(device);
}

// Clears the pump's own leave flag the only way there is: a leave message.
void DisarmMouseLeave() {
  // One PumpMessage call takes at most one message, so this needs an empty queue. ResetProgram
  // calls it after resetting the fake for that reason.
  fake::Fake().queue.push_back({nullptr, platform::WM_MOUSELEAVE, 0, 0});
  // The pump writes to the state it is given, so a throwaway one keeps the program's own AppState
  // out of this.
  AppState scratch;
  PumpMessage(scratch);
}

}  // namespace

std::vector<uint8_t> MakeBitmap(int32_t width, int32_t height) {
  std::vector<uint8_t> bytes = {'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header, which is why the pixel offset has
  // the same value.
  PutLittleEndian(bytes, 54, 4);  // file size: headers only
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, 54, 4);  // offset of the pixels
  PutLittleEndian(bytes, 40, 4);  // info header size
  PutLittleEndian(bytes, static_cast<uint32_t>(width), 4);
  PutLittleEndian(bytes, static_cast<uint32_t>(height), 4);
  PutLittleEndian(bytes, 1, 2);  // planes
  PutLittleEndian(bytes, 8, 2);  // bits per pixel
  // The fields above take 30 bytes; the 24 that remain of the info header are filled with zeros.
  bytes.resize(54, 0);
  return bytes;
}

std::vector<uint8_t> MakeWave(uint32_t sampleBytes) {
  std::vector<uint8_t> wave = {'R', 'I', 'F', 'F'};
  // RIFF chunks are padded to an even length, but the chunk's size field leaves the pad byte out.
  // For 1001 sample bytes, padded is 1002, the RIFF size is 4 + 8 + 16 + 8 + 1002 = 1038, and the
  // data chunk still says 1001.
  const uint32_t padded = sampleBytes + (sampleBytes & 1u);
  PutLittleEndian(wave, 4 + 8 + 16 + 8 + padded, 4);
  wave.insert(wave.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLittleEndian(wave, 16, 4);
  PutLittleEndian(wave, 1, 2);      // PCM
  PutLittleEndian(wave, 1, 2);      // mono
  PutLittleEndian(wave, 22050, 4);  // samples per second
  PutLittleEndian(wave, 22050, 4);  // bytes per second
  PutLittleEndian(wave, 1, 2);      // block alignment
  PutLittleEndian(wave, 8, 2);      // bits per sample
  wave.insert(wave.end(), {'d', 'a', 't', 'a'});
  PutLittleEndian(wave, sampleBytes, 4);
  // Samples of 8 bits are unsigned, so silence is the midpoint 0x80 and not 0.
  wave.resize(wave.size() + padded, 0x80);
  return wave;
}

std::string RecordImage(const int32_t (&entries)[kRecordEntryCount]) {
  return RecordImage(entries, RecordChecksum(entries));
}

// The checksum is written as given and not checked against the entries, so a test can also build a
// record whose checksum is wrong. The string is made from a range, so zero bytes inside it are
// kept.
std::string RecordImage(const int32_t (&entries)[kRecordEntryCount], uint32_t checksum) {
  std::vector<uint8_t> bytes;
  PutLittleEndian(bytes, checksum, 4);
  for (int32_t entry : entries) PutLittleEndian(bytes, static_cast<uint32_t>(entry), 4);
  return std::string(bytes.begin(), bytes.end());
}

// Hashes each draw by itself, drops the repeats, then mixes the remaining draw hashes into the
// frame's hash in drawing order.
uint64_t ShownFrameHash() {
  const fake::FakeState& state = fake::Fake();
  // The multiplication after each XOR makes the order count: the same values mixed in another
  // order give another hash.
  auto mixer = [](uint64_t& hash, uint64_t value) {
    hash ^= value;
    hash *= 1099511628211ull;
  };
  uint64_t hash = 1469598103934665603ull;
  mixer(hash, state.lastClear);
  if (state.failBeginScene) return hash;
  std::vector<uint64_t> draws;
  for (const fake::DrawRecord& draw : state.draws) {
    uint64_t one = 1469598103934665603ull;
    auto mix = [&one, &mixer](uint64_t value) { mixer(one, value); };
    // The texture goes in as its index in the fake's list, since its address could differ between
    // two runs. 99 stays for a draw whose texture is not in the list.
    uint64_t texture = 99;
    for (size_t i = 0; i < state.textures.size(); ++i) {
      if (fake::TextureOf(draw.texture) == &state.textures[i]) texture = i;
    }
    mix(texture);
    // Going through uint32_t keeps a negative coordinate to 32 bits: -1 is mixed as 0xFFFFFFFF,
    // not as 64 set bits.
    mix(static_cast<uint32_t>(draw.source.left));
    mix(static_cast<uint32_t>(draw.source.top));
    mix(static_cast<uint32_t>(draw.source.right));
    mix(static_cast<uint32_t>(draw.source.bottom));
    mix(draw.colour);
    for (const auto& row : draw.transform.m) {
      for (float value : row) {
        uint32_t bits;
        // The bit pattern is compared, not the value, so 0.0 and -0.0 count as different.
        std::memcpy(&bits, &value, sizeof bits);
        mix(bits);
      }
    }
    draws.push_back(one);
  }
  // Walking backwards keeps the last of equal draws. For A, B, A the walk keeps A, then B; the
  // second reversal mixes B, A, which is the hash of a frame that drew only B and A.
  std::unordered_set<uint64_t> later;
  std::vector<uint64_t> shown;
  for (auto it = draws.rbegin(); it != draws.rend(); ++it) {
    if (later.insert(*it).second) shown.push_back(*it);
  }
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) mixer(hash, *it);
  return hash;
}

void ExpectSameScreenThroughout(const PresentLog& skipping, const PresentLog& everyFrame) {
  ASSERT_FALSE(skipping.empty());
  // Moves forward only, so both logs must be in ascending time. With skipping frames at 0 and 50,
  // full frames at 0, 17 and 34 are compared with the one at 0, and a full frame at 50 with the
  // one at 50.
  size_t b = 0;
  for (const auto& [time, hash] : everyFrame) {
    while (b + 1 < skipping.size() && skipping[b + 1].first <= time) ++b;
    // Fails when the full run presented a frame before the skipping run had presented its first.
    ASSERT_LE(skipping[b].first, time);
    ASSERT_EQ(skipping[b].second, hash) << "screen at " << time;
  }
}

void SupplyTestResources() {
  auto& overrides = fake::Fake().resourceOverrides;
  for (const TextureAsset& asset : kTextureAssets) {
    const TestBitmapSize& size = kTestBitmapSizes[asset.slot];
    overrides[{static_cast<int>(platform::ResourceKind::Bitmap), asset.resource}] =
        MakeBitmap(size.width, size.height);
  }
  for (const SoundAsset& asset : kSoundAssets) {
    overrides[{static_cast<int>(platform::ResourceKind::Wave), asset.resource}] =
        MakeWave(kTestWaveBytes[asset.slot]);
  }
}

void RemoveResource(platform::ResourceKind kind, int32_t id) {
  // Stores an empty override and does not erase the entry: without an entry the resource would
  // merely have no override.
  fake::Fake().resourceOverrides[{static_cast<int>(kind), id}] = {};
}

void ResetGameSingletons() {
  GetGameFlow() = GameFlow{};
  GetCardTable() = CardTable{};
  GetDeck() = Deck{};
  GetButtonList() = ButtonList{};
  GetTurnCounter() = TurnCounter{};
  GetRankingBoard() = RankingBoard{};
  GetKeyboardFocus() = KeyboardFocus{};
}

void ResetProgram() {
  // Platform objects first, while the fake records behind them still exist.
  UnloadMarqueePlugin(GetMarqueePlugin());
  GetMarqueePlugin() = MarqueePlugin{};
  // Each release comes before the assignment that follows it, because the assignment overwrites
  // the handles the release needs.
  ReleaseTextures(GetTextureTable());
  GetTextureTable() = TextureTable{};
  ReleaseSounds(GetSoundTable());
  GetSoundTable() = SoundTable{};
  ReleaseGraphicsDevice(GetGraphicsDevice());
  GetGraphicsDevice() = GraphicsDevice{};
  GetTextQueue().count = 0;

  fake::ResetFake();
  fake::ResetFakeAudio();
  // This step and the next work through the fake, so they come after its first reset and before
  // its last.
  GiveSpriteQueueABatch();
  DisarmMouseLeave();

  GetWindowHost() = NewWindowHost();
  GetAppState() = AppState{};
  GetMouseState() = MouseState{};
  GetKeyboardState() = KeyboardState{};
  static const SettingsFile kFreshSettings{};
  GetSettingsFile() = kFreshSettings;
  ResetGameSingletons();

  // What the steps above did to the fake is no test's business.
  fake::ResetFake();
}

void AppFixture::SetUp() {
  // An ASSERT inside Enter leaves only Enter. This wrapper makes SetUp return too, so nothing goes
  // on without a scratch folder.
  ASSERT_NO_FATAL_FAILURE(scratch_.Enter("flipwell-app"));
  workDir_ = scratch_.Path();
  RestartProgram();
}

void AppFixture::RestartProgram() {
  // The overrides live in the fake, which this call resets, so they are supplied afterwards.
  ResetProgram();
  if (!UsesBuiltInResources()) SupplyTestResources();
}

void AppFixture::TearDown() {
  // A run that waited for a message that could never come was ended by the fake.
  EXPECT_FALSE(fake::Fake().endlessWait);
  // Done before leaving the folder, so whatever unloading and releasing do still happens inside
  // it.
  ResetProgram();
  scratch_.Leave();
}

void AppFixture::CreateWindowAndDevices() {
  AppState& app = GetAppState();
  // The back end may keep pointers into the description, as it does into
  // the run routine's own copy for the whole run.
  static WindowConfig config;
  config = BuildWindowConfig(platform::Rect{0, 0, 640, 480});
  app.clientWidth = config.clientRect.right;
  app.clientHeight = config.clientRect.bottom;
  // The window comes first, since both devices are created on its handle.
  ASSERT_TRUE(CreateMainWindow(config, GetWindowHost()));
  GraphicsDevice& graphics = GetGraphicsDevice();
  graphics.direct3d = platform::OpenGraphicsSystem();
  ASSERT_TRUE(CreateGraphicsDevice(graphics, GetWindowHost().window));
  ASSERT_TRUE(OpenSoundDevice(GetSoundTable(), GetWindowHost().window));
}

bool AppFixture::StartUp() {
  CreateWindowAndDevices();
  // A failed ASSERT in the call above only returns from that function, so the failure has to be
  // asked for here before loading goes on.
  if (HasFatalFailure()) return false;
  return LoadStartUpData(GetGameFlow());
}

platform::WindowHandle AppFixture::Window() const { return GetWindowHost().window; }

fake::FakeWindow& AppFixture::MainWindow() const { return *fake::WindowOf(GetWindowHost().window); }

intptr_t AppFixture::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) const {
  return WindowProcedure(Window(), message, wParam, lParam);
}

std::vector<int32_t> AppFixture::MarkedSteps(const VolumeStep (&steps)[kVolumeStepCount]) const {
  std::vector<int32_t> marked;
  for (const VolumeStep& step : steps) {
    // at() throws for a command without a check record, so an item missing from the menu is not
    // mistaken for an unmarked one.
    if (MainWindow().checks.at(step.commandId)) marked.push_back(step.commandId);
  }
  return marked;
}

void AppFixture::WriteFile(const std::string& path, const std::string& bytes) const {
  std::filesystem::path full = std::filesystem::path(workDir_) / path;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << full;
}

// A missing file reads as an empty string; FileExists tells the two apart.
std::string AppFixture::ReadFile(const std::string& path) const {
  std::ifstream in(std::filesystem::path(workDir_) / path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool AppFixture::FileExists(const std::string& path) const {
  return std::filesystem::exists(std::filesystem::path(workDir_) / path);
}

// Reads the file and not GetSettingsFile, so a change shows here only once it has been saved.
std::string AppFixture::SettingOnDisk(const char* key) const {
  IniFileBytes contents;
  const std::string path = (std::filesystem::path(workDir_) / "data/flipwell.ini").string();
  if (ReadIniFile(path.c_str(), contents) != IniReadResult::Read) return "<no file>";
  char value[256];
  GetIniValue(contents.Text(), "SETTING", key, value, sizeof value);
  return value;
}

// Call this after RestartProgram, not before: skipQuietFrames is part of the AppState that the
// reset replaces. A second call replaces the first script, because the fake has a single onYield.
void AppFixture::OnEachFrame(std::function<void(int frame)> step, int frameLimit) {
  struct Progress {
    int lastFrame = -1;
    bool stopped = false;
  };
  // Held by a shared pointer so that copies of the callback work on the same progress.
  auto progress = std::make_shared<Progress>();
  // The step may act in any frame, so every frame runs: none is skipped as quiet.
  GetAppState().skipQuietFrames = false;
  fake::Fake().onYield = [step = std::move(step), progress, frameLimit]() {
    const int frame = fake::Fake().presents;
    // The fake can yield several times while the frame count stays the same; only the first yield
    // at each count runs the step.
    if (progress->stopped || frame == progress->lastFrame) return;
    // Set before the step runs, so a step that itself causes a yield does not start again for the
    // same frame.
    progress->lastFrame = frame;
    if (frame > frameLimit) {
      ADD_FAILURE() << "the script did not finish in " << frameLimit << " frames";
      // Keeps the failure from being reported again while the run winds down after the quit
      // message.
      progress->stopped = true;
      platform::PostQuitMessage(0);
      return;
    }
    step(frame);
  };
}

void AppFixture::EscapeAfterFrame(int frame) {
  escapeFrame_ = frame;
  OnEachFrame([frame](int now) {
    if (now == frame) fake::PostKey(platform::VK_ESCAPE);
  });
}

void AppFixture::ExpectEndAtTheEscape() const {
  EXPECT_TRUE(fake::Fake().boxes.empty());
  EXPECT_EQ(fake::Fake().presents, escapeFrame_ + 1);
}

}  // namespace apptest
