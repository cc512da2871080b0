// The layer rule, checked on the #include lines of the whole source tree:
// calls go downwards only (app on top, then game, then gfx, sound and store
// side by side, then platform), with one declared exception: game/ and sound/
// may include the shell's shared state, app/app_state.h, app/input_state.h and
// app/debug_print.h. The two back ends under platform/ are included by no
// layer, and only platform/qt/, its tests, the benchmarks and the asset tools
// (programs of their own) may include a Qt or OpenAL header. OpenAL's headers
// lie on the compiler's default path, so without this check a stray one would
// compile into the core unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Where a file lies: the layer folder it belongs to, and the layer's height.
// A back end is a folder of platform/ that only its own files include.
struct Place {
  std::string folder;  // "app", "platform", "platform/qt", ...; "" outside every layer
  int height = -1;     // -1 outside every layer
  bool backEnd = false;
};

Place PlaceOf(const std::string& path) {
  struct Row {
    const char* folder;
    int height;
    bool backEnd;
  };
  // Longer folders first, so that platform/qt/ is not taken for platform/.
  static const Row kRows[] = {
      {"platform/qt", 3, true},
      {"platform/fake", 3, true},
      {"app", 8, false},
      {"game", 6, false},
      {"gfx", 4, false},
      {"sound", 4, false},
      {"store", 4, false},
      {"platform", 2, false},
      // What the platform's back ends build on: the embedded resources and
      // the plug-in's public C header.
      {"res", 0, false},
      {"plugins", 0, false},
  };
  for (const Row& row : kRows) {
    const std::string prefix = std::string(row.folder) + "/";
    if (path.rfind(prefix, 0) == 0) return {row.folder, row.height, row.backEnd};
  }
  return {};
}

// The one exception to the rule, as the design declares it.
bool IsSharedShellState(const std::string& header) {
  return header == "app/app_state.h" || header == "app/input_state.h" ||
         header == "app/debug_print.h";
}

bool IsQtHeader(const std::string& name) {
  static const std::regex kQt(R"(^(Q[A-Za-z0-9_]*(/.*)?|q[a-z0-9_]+\.h)$)");
  return std::regex_match(name, kQt);
}

bool IsOpenAlHeader(const std::string& name) {
  static const std::regex kOpenAl(
      R"(^((AL|OpenAL)/.*|(al|alc|alext|efx|efx-presets|efx-creative)\.h)$)");
  return std::regex_match(name, kOpenAl);
}

bool MayUseQtAndOpenAl(const std::string& file) {
  for (const char* prefix : {"platform/qt/", "tests/qt/", "bench/", "tools/"}) {
    if (file.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

bool IsSourceFile(const fs::path& path) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".cxx"};
  const std::string name = path.filename().string();
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".h.in") == 0) return true;
  return kExtensions.count(path.extension().string()) != 0;
}

// The project's top folders that an include may name from the tree's root.
bool NamesProjectFolder(const fs::path& root, const std::string& name) {
  const size_t slash = name.find('/');
  if (slash == std::string::npos || slash == 0) return false;
  const std::string top = name.substr(0, slash);
  return top != "." && top != ".." && fs::is_directory(root / top);
}

struct Scan {
  std::vector<std::string> files;       // scanned, relative to the root
  std::vector<std::string> violations;  // "file:line: what is wrong"
};

// The header an include names, relative to the root: a quoted name is looked
// for beside the including file first, as the compiler does.
std::string Resolve(const fs::path& root, const std::string& file, const std::string& name,
                    bool quoted) {
  if (quoted) {
    const fs::path beside = (root / file).parent_path() / name;
    if (fs::exists(beside)) {
      return fs::relative(fs::weakly_canonical(beside), fs::weakly_canonical(root))
          .generic_string();
    }
  }
  return fs::path(name).lexically_normal().generic_string();
}

void CheckLine(const fs::path& root, const std::string& file, int lineNumber,
               const std::string& name, bool quoted, Scan& scan) {
  const std::string where = file + ":" + std::to_string(lineNumber) + ": ";
  const std::string header = Resolve(root, file, name, quoted);
  if (!NamesProjectFolder(root, header)) {
    if ((IsQtHeader(name) || IsOpenAlHeader(name)) && !MayUseQtAndOpenAl(file)) {
      scan.violations.push_back(where + "includes " + name +
                                ", a Qt or OpenAL header, outside platform/qt/");
    }
    return;
  }
  const Place from = PlaceOf(file);
  if (from.height < 0) return;  // tests, benchmarks, fuzzers and tools may include any layer
  const Place to = PlaceOf(header);
  if (to.folder == from.folder) return;
  if (to.backEnd) {
    scan.violations.push_back(where + "includes " + header + ", a back end of the platform layer");
    return;
  }
  if (to.height < 0) {
    scan.violations.push_back(where + "includes " + header + ", which is outside every layer");
    return;
  }
  if ((from.folder == "game" || from.folder == "sound") && IsSharedShellState(header)) return;
  if (to.height < from.height) return;
  scan.violations.push_back(where + "includes " + header + ", which is not below " + from.folder +
                            "/");
}

// Every source file below the root; build trees and hidden folders are skipped.
Scan CheckTree(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  Scan scan;
  std::vector<fs::path> paths;
  auto it = fs::recursive_directory_iterator(root);
  for (; it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    if (it->is_directory()) {
      const std::string name = path.filename().string();
      if (name.empty() || name[0] == '.' || fs::exists(path / "CMakeCache.txt")) {
        it.disable_recursion_pending();
      }
      continue;
    }
    if (it->is_regular_file() && IsSourceFile(path)) paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    const std::string file = fs::relative(path, root).generic_string();
    scan.files.push_back(file);
    std::ifstream in(path);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
      ++lineNumber;
      std::smatch match;
      if (!std::regex_search(line, match, kInclude)) continue;
      CheckLine(root, file, lineNumber, match[2].str(), match[1].str() == "\"", scan);
    }
  }
  return scan;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(IncludeRulesTest, TheSourceTreeKeepsTheLayerRule) {
  const Scan scan = CheckTree(FLIPWELL_SOURCE_DIR);
  // The scan reached the layers and the back end, so a wrong root cannot pass.
  for (const char* file : {"game/game_flow.cpp", "sound/sound_table.cpp", "app/run_application.cpp",
                           "platform/qt/audio_openal.cpp", "tests/qt/window_qt_test.cpp"}) {
    EXPECT_NE(std::find(scan.files.begin(), scan.files.end(), file), scan.files.end()) << file;
  }
  EXPECT_TRUE(scan.violations.empty()) << Joined(scan.violations);
}

// Each include planted in a small tree of its own, beside the headers it may name.
class PlantedIncludeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(scratch_.Enter("flipwell-layers"));
    root_ = scratch_.Path();
    for (const char* header :
         {"app/app_state.h", "app/input_state.h", "app/debug_print.h", "app/window_host.h",
          "game/card_table.h", "gfx/sprite_queue.h", "sound/sound_table.h", "store/record_file.h",
          "platform/window.h", "platform/fake/fake_platform.h", "platform/qt/qt_backend.h",
          "res/embedded.h", "plugins/marquee.h", "bench/bench_game.h",
          "tests/app/app_test_fixture.h", "platform/program_info.h.in"}) {
      Write(header, "#pragma once\n");
    }
  }
  void TearDown() override { scratch_.Leave(); }
  void Write(const std::string& file, const std::string& text) const {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }
  testsupport::ScratchFolder scratch_;
  fs::path root_;
};

TEST_F(PlantedIncludeTest, EachStrayIncludeIsReportedAndEachAllowedOneIsNot) {
  struct Case {
    const char* file;
    const char* line;  // written after "#include"
    bool stray;
  };
  const Case cases[] = {
      // The exception and the layer order.
      {"game/planted.cpp", " \"app/app_state.h\"", false},
      {"game/planted.cpp", " \"app/input_state.h\"", false},
      {"sound/planted.cpp", " \"app/debug_print.h\"", false},
      {"game/planted.cpp", " \"app/window_host.h\"", true},
      {"sound/planted.cpp", " \"app/window_host.h\"", true},
      {"gfx/planted.cpp", " \"app/input_state.h\"", true},
      {"store/planted.cpp", " \"app/debug_print.h\"", true},
      {"game/planted.cpp", " \"gfx/sprite_queue.h\"", false},
      {"game/planted.h", " \"store/record_file.h\"", false},
      {"game/planted.cpp", " \"platform/program_info.h\"", false},
      {"app/planted.cpp", " \"game/card_table.h\"", false},
      {"gfx/planted.cpp", " \"sound/sound_table.h\"", true},
      {"store/planted.cpp", " \"gfx/sprite_queue.h\"", true},
      {"platform/planted.h", " \"gfx/sprite_queue.h\"", true},
      {"platform/planted.h", " \"game/card_table.h\"", true},
      {"sound/planted.cpp", " \"game/card_table.h\"", true},
      // Spelt differently, the same include.
      {"game/planted.cpp", "   \"app/window_host.h\"  // a comment", true},
      {"game/planted.cpp", " \"../app/window_host.h\"", true},
      {"game/planted.cpp", " \"card_table.h\"", false},
      {"game/planted.cpp", " <app/window_host.h>", true},
      // The back ends.
      {"game/planted.cpp", " \"platform/fake/fake_platform.h\"", true},
      {"app/planted.cpp", " \"platform/qt/qt_backend.h\"", true},
      {"platform/qt/planted.cpp", " \"platform/fake/fake_platform.h\"", true},
      {"platform/qt/planted.cpp", " \"platform/window.h\"", false},
      {"platform/qt/planted.cpp", " \"res/embedded.h\"", false},
      {"platform/fake/planted.cpp", " \"plugins/marquee.h\"", false},
      // Folders outside the layers.
      {"app/planted.cpp", " \"tests/app/app_test_fixture.h\"", true},
      {"app/planted.cpp", " \"bench/bench_game.h\"", true},
      {"app/run_application.cpp", " \"bench/bench_game.h\"", true},
      {"tests/game/planted.cpp", " \"app/window_host.h\"", false},
      {"bench/planted.cpp", " \"platform/qt/qt_backend.h\"", false},
      // Qt and OpenAL.
      {"game/planted.cpp", " <AL/al.h>", true},
      {"sound/planted.cpp", " <AL/alc.h>", true},
      {"sound/planted.cpp", " <al.h>", true},
      {"gfx/planted.cpp", " <QImage>", true},
      {"store/planted.cpp", " <QtCore/QString>", true},
      {"app/planted.cpp", " <qglobal.h>", true},
      {"platform/planted.cpp", " <QWidget>", true},
      {"tests/app/planted.cpp", " <QWidget>", true},
      {"fuzz/planted.cpp", " <AL/al.h>", true},
      {"game/planted.cpp", " \"AL/al.h\"", true},
      {"platform/qt/planted.cpp", " <QImage>", false},
      {"platform/qt/planted.cpp", " <AL/alext.h>", false},
      {"tests/qt/planted.cpp", " <QWidget>", false},
      {"bench/planted.cpp", " <QApplication>", false},
      {"tools/assetgen/src/planted.cpp", " <QPainter>", false},
      {"game/planted.cpp", " <queue>", false},
      {"game/planted.cpp", " <cstdint>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": #include" + c.line);
    Write(c.file, std::string("// planted\n#include") + c.line + "\n");
    const Scan scan = CheckTree(root_);
    if (c.stray) {
      ASSERT_EQ(scan.violations.size(), 1u) << Joined(scan.violations);
      EXPECT_EQ(scan.violations[0].rfind(std::string(c.file) + ":2: ", 0), 0u)
          << scan.violations[0];
    } else {
      EXPECT_TRUE(scan.violations.empty()) << Joined(scan.violations);
    }
    fs::remove(root_ / c.file);
  }
}

TEST_F(PlantedIncludeTest, BuildTreesAndHiddenFoldersAreNotScanned) {
  const std::string stray = "#include \"app/window_host.h\"\n";
  Write("build-any/CMakeCache.txt", "");
  Write("build-any/game/generated.cpp", stray);
  Write(".git/game/planted.cpp", stray);
  EXPECT_TRUE(CheckTree(root_).violations.empty());
  Write("game/planted.cpp", stray);
  EXPECT_EQ(CheckTree(root_).violations.size(), 1u);
}

}  // namespace
