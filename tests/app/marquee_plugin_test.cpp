// The menu-bar plug-in: bound with all five entry points, released unused
// with four, forwarded the owner-drawn item requests, and unloaded last,
// after the window is gone; a file cut off or built for another machine is
// refused before the system loader sees it.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/marquee_plugin.h"
#include "app/menu_commands.h"
#include "app/run_application.h"
#include "app/window_config.h"
#include "app/window_host.h"
#include "platform/fake/fake_platform.h"
#include "platform/library.h"
#include "plugins/marquee.h"
#include "tests/app/app_test_fixture.h"

namespace {

// The fixture library logs addresses as text, so expected lines are built with %p to match them.
std::string Pointer(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

class PlugInTest : public apptest::AppFixture {
 protected:
  // Puts one of the fixture libraries where the program looks for the plug-in.
  void InstallPlugIn(const char* library) {
    // The paths are relative, so they lie in the scratch folder that SetUp entered. Install before
    // StartUp, which is when the program looks for the plug-in.
    std::filesystem::create_directories("data");
    std::filesystem::copy_file(library, "data/Marquee.dll",
                               std::filesystem::copy_options::overwrite_existing);
  }

  // The calls the plug-in saw, one per line, in order.
  std::vector<std::string> PlugInCalls() const {
    std::vector<std::string> lines;
    // A missing log reads as empty and gives no lines. The log is read afresh at each call and
    // still holds the start-up calls, so later calls are found by their index.
    std::istringstream in(ReadFile("marquee_calls.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Use only after StartUp, since the line holds the window's handle. The line also records that
  // the window was not visible yet and that no item was checked.
  std::string InitializeLine() const {
    return "Initialize " + Pointer(Window()) + " 0 204 151 visible=0 checked=0";
  }
};

TEST_F(PlugInTest, BoundPlugInIsSetUpOnTheHiddenWindowBeforeTheMenuCommands) {
  InstallPlugIn(MARQUEE_FIXTURE_FULL);
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(PlugInCalls(), (std::vector<std::string>{"SetTextMaxBytes 50", InitializeLine()}));
  for (const std::string& line : fake::Fake().debugLines)
    EXPECT_NE(line, "not found Marquee.dll\n");
  const WindowHost& host = GetWindowHost();
  // Without a plug-in there are three handlers. The two item handlers come in at 2 and 3, ahead of
  // WM_COMMAND, which moves to 4.
  ASSERT_EQ(host.count, 5);
  EXPECT_EQ(host.handlers[2].message, platform::WM_MEASUREITEM);
  EXPECT_EQ(host.handlers[2].handler, &OnMeasureItem);
  EXPECT_EQ(host.handlers[3].message, platform::WM_DRAWITEM);
  EXPECT_EQ(host.handlers[3].handler, &OnDrawItem);
  EXPECT_EQ(host.handlers[4].message, platform::WM_COMMAND);
  // Its own item at the end of the menu bar, numbered just above the program's commands.
  EXPECT_EQ(MainWindow().ownerDrawnItems, std::vector<int32_t>{204});
}

// Checks the address in the plug-in's log against the record sent, so a handler that passed on a
// copy would fail.
TEST_F(PlugInTest, OwnerDrawnRequestsAreForwardedOnceWithTheSameRecord) {
  InstallPlugIn(MARQUEE_FIXTURE_FULL);
  ASSERT_TRUE(StartUp());
  // Drops the platform calls of the start-up, so the check at the end sees only what the two
  // messages caused.
  fake::Fake().calls.clear();

  // The size starts as 0 by 0; the 120 by 19 checked below is filled in by the plug-in.
  MqMeasureItem measure{204, 0, 0};
  EXPECT_EQ(Send(platform::WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure)), 0);
  EXPECT_EQ(measure.width, 120u);
  EXPECT_EQ(measure.height, 19u);
  uint32_t pixels[4] = {};
  MqDrawItem draw{204, MQ_ITEM_SELECTED, pixels, 2, 2, 8};
  EXPECT_EQ(Send(platform::WM_DRAWITEM, 0, reinterpret_cast<intptr_t>(&draw)), 0);

  const std::vector<std::string> calls = PlugInCalls();
  // Two calls from the start-up, then one for each request.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2], "InitMenuItem " + Pointer(&measure));
  EXPECT_EQ(calls[3], "DrawMenuItem " + Pointer(&draw));
  EXPECT_TRUE(fake::Fake().calls.empty()) << "no default processing";
}

// A plug-in is bound whole or not at all: with one entry missing, the library is released, the
// checked pointers are null and no item or handler is added.
TEST_F(PlugInTest, PlugInWithoutOneEntryPointIsReleasedAndNeverCalled) {
  InstallPlugIn(MARQUEE_FIXTURE_FOUR);
  ASSERT_TRUE(StartUp());
  // Loaded, released at once: nothing but the unloading.
  EXPECT_EQ(PlugInCalls(), std::vector<std::string>{"Unload"});
  EXPECT_EQ(fake::Fake().debugLines.at(0), "not found Marquee.dll\n");
  const MarqueePlugin& plugin = GetMarqueePlugin();
  EXPECT_EQ(plugin.library, nullptr);
  EXPECT_EQ(plugin.initialize, nullptr);
  EXPECT_EQ(plugin.cleanup, nullptr);
  EXPECT_EQ(plugin.initMenuItem, nullptr);
  EXPECT_EQ(plugin.setTextMaxBytes, nullptr);
  EXPECT_EQ(GetWindowHost().count, 3);
  EXPECT_TRUE(MainWindow().ownerDrawnItems.empty());

  MqMeasureItem measure{204, 0, 0};
  fake::Fake().calls.clear();
  Send(platform::WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure));
  // 44 is WM_MEASUREITEM in decimal. With no handler registered, the message falls through to the
  // default processing.
  EXPECT_EQ(fake::Fake().calls, std::vector<std::string>{"DefaultWindowProcedure 44"});
  // The handlers themselves refuse while no plug-in is bound.
  EXPECT_FALSE(
      OnMeasureItem(Window(), platform::WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure)));
  // Sent with no record at all: the handler has to refuse before it reads lParam.
  EXPECT_FALSE(OnDrawItem(Window(), platform::WM_DRAWITEM, 0, 0));
  // Unloading with nothing bound does nothing, so the log keeps its single Unload line.
  UnloadMarqueePlugin(GetMarqueePlugin());
  EXPECT_EQ(PlugInCalls(), std::vector<std::string>{"Unload"});
}

// The start-up still succeeds; the game runs without the extra menu item.
TEST_F(PlugInTest, FileThatIsNoLibraryCountsAsMissing) {
  WriteFile("data/Marquee.dll", "not a shared library");
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(fake::Fake().debugLines.at(0), "not found Marquee.dll\n");
  EXPECT_EQ(GetMarqueePlugin().library, nullptr);
  EXPECT_EQ(GetWindowHost().count, 3);
}

TEST_F(PlugInTest, CleanupComesAfterTheWindowIsDestroyedAndTheLibraryGoesLast) {
  InstallPlugIn(MARQUEE_FIXTURE_FULL);
  // Set before RunApplication, which does not return until the run has ended.
  EscapeAfterFrame(1);
  AppState& app = GetAppState();
  EXPECT_TRUE(RunApplication(app, BuildWindowConfig(platform::Rect{0, 0, 640, 480})));
  const std::vector<std::string> calls = PlugInCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "SetTextMaxBytes 50");
  // rfind from position 0 tests how the line starts. The handle in the middle is not compared, as
  // the window is gone by now.
  EXPECT_EQ(calls[1].rfind("Initialize ", 0), 0u);
  EXPECT_NE(calls[1].find(" 0 204 151 visible=0 checked=0"), std::string::npos) << calls[1];
  // The plug-in itself notes whether the window was already destroyed when Cleanup was called.
  EXPECT_EQ(calls[2], "Cleanup destroyed=1");
  EXPECT_EQ(calls[3], "Unload");
  EXPECT_EQ(GetMarqueePlugin().library, nullptr);
}

// The example plug-in's bytes, and where its parts lie in them.
struct ExampleLibrary {
  std::string bytes;
  Elf64_Ehdr header{};
  std::vector<Elf64_Phdr> segments;

  ExampleLibrary() {
    std::ifstream in(MARQUEE_EXAMPLE, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // For a missing or very short file the header stays zero and the list empty, which the check
    // on the number of segments then catches.
    if (bytes.size() < sizeof header) return;
    std::memcpy(&header, bytes.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr segment;
      // Copied out and not cast in place, because a string's bytes need not be aligned for the
      // structure. The offsets are used as they stand, so this reads the complete example only,
      // never a cut copy.
      std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
      segments.push_back(segment);
    }
  }
  // The loaded segment that ends last in the file.
  const Elf64_Phdr& LastLoadedSegment() const {
    // Picks the loaded segment with the highest file offset. Segments without bytes in the file
    // are passed over, as cutting the file cannot shorten them. The file must have at least one
    // that qualifies.
    const Elf64_Phdr* last = nullptr;
    for (const Elf64_Phdr& segment : segments)
      if (segment.p_type == PT_LOAD && segment.p_filesz > 0 &&
          (last == nullptr || segment.p_offset > last->p_offset))
        last = &segment;
    return *last;
  }
};

bool IsWhole(const std::string& bytes) {
  return platform::IsWholeSharedObject(reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size());
}

// Needs no fixture, since the check works on bytes in memory and touches no program state.
TEST(PlugInFileCheck, OnlyAWholeSharedObjectForThisMachinePasses) {
  const ExampleLibrary example;
  // With two headers or more, the cut at one header plus 10 bytes falls inside the table and not
  // behind it.
  ASSERT_GE(example.segments.size(), 2u) << MARQUEE_EXAMPLE;
  ASSERT_EQ(example.header.e_phentsize, sizeof(Elf64_Phdr));
  EXPECT_TRUE(IsWhole(example.bytes)) << "the example as built";

  const Elf64_Phdr& last = example.LastLoadedSegment();
  // With the table at 64 and seven headers of 56 bytes, this is 64 + 392 = 456.
  const size_t tableEnd = example.header.e_phoff + example.segments.size() * sizeof(Elf64_Phdr);
  struct Cut {
    const char* where;
    size_t size;
  };
  const Cut cuts[] = {
      {"empty", 0},
      {"inside the ELF header", sizeof(Elf64_Ehdr) / 2},
      {"just after the ELF header", sizeof(Elf64_Ehdr)},
      {"inside the program headers", example.header.e_phoff + sizeof(Elf64_Phdr) + 10},
      {"just after the program headers", tableEnd},
      {"at 3000 bytes", 3000},
      {"inside the last loaded segment", last.p_offset + last.p_filesz / 2},
      {"one byte short of the last loaded segment", last.p_offset + last.p_filesz - 1},
  };
  for (const Cut& cut : cuts) {
    // Makes sure that each cut really shortens the file; otherwise a refusal would prove nothing.
    ASSERT_LT(cut.size, example.bytes.size()) << cut.where;
    EXPECT_FALSE(IsWhole(example.bytes.substr(0, cut.size))) << cut.where;
  }
  // Everything the segments need, without the section headers after them,
  // is still a library the loader can map.
  EXPECT_TRUE(IsWhole(example.bytes.substr(0, last.p_offset + last.p_filesz)));

  // A file of the right size with one field changed.
  struct Edit {
    const char* what;
    size_t offset;
    uint16_t value;
    // How many bytes of value are written, 1 or 2. The low byte comes first on the little-endian
    // machines used here, so width 1 writes the low byte.
    size_t width;
  };
  // Picks a machine the example was not built for, whichever one the tests run on.
  const uint16_t otherMachine = example.header.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
  // The high-byte row catches a check that compares only the low byte of e_machine. The last row
  // sets the fourth byte of e_phoff to 0x7F, which puts the table at 0x7F000000 or beyond, far
  // behind the end of the file.
  const Edit edits[] = {
      {"another machine", offsetof(Elf64_Ehdr, e_machine), otherMachine, 2},
      {"a machine that differs in its high byte", offsetof(Elf64_Ehdr, e_machine),
       static_cast<uint16_t>(example.header.e_machine ^ 0x100), 2},
      {"32-bit class", EI_CLASS, ELFCLASS32, 1},
      {"big-endian", EI_DATA, ELFDATA2MSB, 1},
      {"an executable", offsetof(Elf64_Ehdr, e_type), ET_EXEC, 2},
      {"no ELF magic", 1, 'X', 1},
      {"program headers past the end", offsetof(Elf64_Ehdr, e_phoff) + 3, 0x7F, 1},
  };
  for (const Edit& edit : edits) {
    std::string bytes = example.bytes;
    std::memcpy(&bytes[edit.offset], &edit.value, edit.width);
    ASSERT_EQ(bytes.size(), example.bytes.size());
    EXPECT_FALSE(IsWhole(bytes)) << edit.what;
  }
}

TEST_F(PlugInTest, CutOffPlugInIsRefusedAndTheGameStarts) {
  const ExampleLibrary example;
  // The example has to be longer than the cut, or the file written below would be whole.
  ASSERT_GT(example.bytes.size(), 3000u);
  // The system loader would map the segments past this file's end.
  WriteFile("data/Marquee.dll", example.bytes.substr(0, 3000));
  ASSERT_TRUE(StartUp());
  EXPECT_EQ(fake::Fake().debugLines.at(0), "not found Marquee.dll\n");
  EXPECT_EQ(GetMarqueePlugin().library, nullptr);
  EXPECT_EQ(GetWindowHost().count, 3);
  EXPECT_TRUE(MainWindow().ownerDrawnItems.empty());

  // Whole again, the same file loads.
  WriteFile("data/Marquee.dll", example.bytes);
  platform::LibraryHandle library = platform::LoadSharedLibrary("data/Marquee.dll");
  EXPECT_NE(library, nullptr);
  EXPECT_NE(platform::FindLibraryEntry(library, "MQ_Initialize"), nullptr);
  // This handle was never put into the plug-in's own state, so the fixture's reset would not
  // release it.
  platform::ReleaseSharedLibrary(library);
}

}  // namespace
