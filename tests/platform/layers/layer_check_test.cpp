// The engine's layers: on the real tree no engine file includes game code or a folder above its
// own in the order that docs/architecture.md gives; on small trees, each kind of break is named.
#include "layer_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/test_names.h"

namespace racer::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which parseLayerOrder then refuses because
// it has no marker line.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each entry starts with a line break, so the list stands below the failure message it is appended
// to.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "\n  " + l;
  return out;
}

TEST(EngineLayers, NoEngineFileIncludesGameCodeOrAFolderAboveItsOwn) {
  // RACER_SOURCE_DIR must name the folder that holds both docs/ and src/.
  const fs::path root = RACER_SOURCE_DIR;
  std::string error;
  auto order = parseLayerOrder(readFile(root / "docs/architecture.md"), error);
  // Has to be an ASSERT: the next line dereferences the order.
  ASSERT_TRUE(order) << "docs/architecture.md: " << error;
  const auto breaks = checkLayers(root / "src", *order);
  EXPECT_TRUE(breaks.empty()) << breaks.size() << " include(s) break the engine's layers "
                              << "(docs/architecture.md, \"Engine layers\"):" << joined(breaks);
}

// Runs on the real tree, so a new call of the global engine in a game folder fails here with its
// file and line.
TEST(GameCode, ReachesTheEngineThroughItsScene) {
  const auto calls = checkGameCode(fs::path(RACER_SOURCE_DIR) / "src");
  EXPECT_TRUE(calls.empty()) << calls.size() << " call(s) of the global engine in game code:"
                             << joined(calls);
}

TEST(GameCode, NamesEachCallOfTheGlobalEngine) {
  // The process id keeps test runs that go on at the same time apart. The remove_all below clears
  // what an earlier run with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("racer_game_code_" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Three calls must be found among these files. The others stand in a comment, behind a '.', or
  // in app/ and platform/, which are not searched.
  const struct {
    const char* file;
    const char* text;
  } files[] = {
      {"race/a.cpp",
       "auto& s = engine().store();\n"                 // a call
       "// engine().store() in a comment\n"
       "auto& t = scene().engine();\n"                 // a member of that name
       "Engine& e = Engine::instance();\n"},           // the instance itself
      {"vehicle/b.h", "void f() { x(engine().assets()); }  // and engine() again\n"},
      {"app/main.cpp", "engine().run();\n"},              // the program that runs it
      {"platform/engine/engine.h", "engine().step();\n"},  // the engine itself
  };
  for (const auto& f : files) {
    fs::create_directories((root / f.file).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // check reads it.
    std::ofstream(root / f.file) << f.text;
  }
  const auto calls = checkGameCode(root);
  fs::remove_all(root);
  const std::vector<std::string> expected = {
      "src/race/a.cpp:1: calls the global engine() (use context() or scene().assets())",
      "src/race/a.cpp:4: calls the global Engine::instance() (use context() or scene().assets())",
      "src/vehicle/b.h:1: calls the global engine() (use context() or scene().assets())",
  };
  EXPECT_EQ(calls, expected) << joined(calls);
}

// A small tree: game folders race/ and app/, engine folders on three layers.
constexpr const char* kDoc = R"(# Architecture
<!-- engine layers -->
```
render/                the top
input/  audio/         one layer
  a line that only describes
core/
```
)";

// One file to add to the tree that SetUp makes, and what checkLayers must then say.
struct TreeCase {
  const char* what;
  const char* file;      ///< under src/
  const char* contents;
  const char* expected;  ///< the one break reported, or "" for none
};

// Builds a new tree for each case, so a file written by one case cannot change the result of
// another. TearDown removes it even when an ASSERT ended the test early.
class SmallTree : public ::testing::TestWithParam<TreeCase> {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("racer_layers_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // These files make every folder that kDoc names, since a missing one would be reported too.
    // Each includes only a standard header and core/, the bottom layer, so the tree has no breaks
    // before the case adds its file.
    for (const char* f : {"platform/render/renderer.cpp", "platform/input/input.h",
                          "platform/audio/audio.h", "platform/core/log.h", "race/race.h",
                          "app/main.cpp"})
      write(f, "#include <vector>\n#include \"platform/core/log.h\"\n");
  }
  void TearDown() override { fs::remove_all(root_); }
  // Creates the folders on the way and replaces a file that is already there.
  void write(const std::string& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }
  // Takes the place of src/: checkLayers gets it as its root, and the reported paths start with
  // "src/" whatever this folder is called.
  fs::path root_;
};

TEST_P(SmallTree, NamesTheBreak) {
  const TreeCase& c = GetParam();
  write(c.file, c.contents);
  std::string error;
  auto order = parseLayerOrder(kDoc, error);
  ASSERT_TRUE(order) << error;
  const auto breaks = checkLayers(root_, *order);
  if (*c.expected == '\0') {
    EXPECT_TRUE(breaks.empty()) << joined(breaks);
  } else {
    // Exactly one break is allowed, so a case also fails when its file sets off a second report.
    // The ASSERT guards the access to breaks[0].
    ASSERT_EQ(breaks.size(), 1u) << joined(breaks);
    EXPECT_EQ(breaks[0], c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Includes, SmallTree,
    ::testing::Values(
        TreeCase{"down", "platform/render/camera.cpp",
                 "#include \"platform/input/input.h\"\n#include \"platform/core/log.h\"\n", ""},
        TreeCase{"own folder and libraries", "platform/input/keys.cpp",
                 "#include \"keys.h\"\n#include <nlohmann/json.hpp>\n"
                 "#include \"platform/input/input.h\"\n// #include \"race/race.h\" in a comment\n",
                 ""},
        TreeCase{"game code", "platform/input/keys.cpp", "\n#include \"race/race.h\"\n",
                 "src/platform/input/keys.cpp:2: includes game code \"race/race.h\""},
        TreeCase{"app", "platform/core/log.cpp", "#include <app/main.h>\n",
                 "src/platform/core/log.cpp:1: includes game code \"app/main.h\""},
        TreeCase{"up", "platform/core/log.cpp", "#include \"platform/render/renderer.h\"\n",
                 "src/platform/core/log.cpp:1: core/ includes render/, which stands above it"},
        TreeCase{"same layer", "platform/audio/mixer.cpp", "  #  include \"platform/input/input.h\"\n",
                 "src/platform/audio/mixer.cpp:1: audio/ includes input/, of its own layer"},
        TreeCase{"leaves its folder", "platform/input/keys.cpp", "#include \"../core/log.h\"\n",
                 "src/platform/input/keys.cpp:1: \"../core/log.h\" leaves its folder (include "
                 "\"platform/...\")"},
        TreeCase{"folder not in the order", "platform/net/socket.h", "\n",
                 "src/platform/net/: not in the layer order of docs/architecture.md"}),
    NameByText{});

// The block in kDoc has three lines that start with folders, so three layers, numbered from the
// bottom: core 0, input and audio 1, render 2. The indented line adds no layer, and race, which is
// not listed, gives -1.
TEST(EngineLayers, TheOrderIsReadTopFirstAndBadListsAreRefused) {
  std::string error;
  auto order = parseLayerOrder(kDoc, error);
  ASSERT_TRUE(order) << error;
  ASSERT_EQ(order->layers.size(), 3u);
  EXPECT_EQ(order->layerOf("core"), 0);
  EXPECT_EQ(order->layerOf("audio"), 1);
  EXPECT_EQ(order->layerOf("input"), 1);
  EXPECT_EQ(order->layerOf("render"), 2);
  EXPECT_EQ(order->layerOf("race"), -1);

  // Each text fails at a later stage of the parser: no marker, no block after it, a block without
  // folders, and a folder that stands in two layers.
  const struct {
    const char* doc;
    const char* error;
  } bad[] = {
      {"# Architecture\n```\ncore/\n```\n", "there is no line \"<!-- engine layers -->\""},
      {"<!-- engine layers -->\nno list\n", "no list of folders (a ``` block) follows \"<!-- engine layers -->\""},
      {"<!-- engine layers -->\n```\n  words only\n```\n",
       "the list after \"<!-- engine layers -->\" names no folders"},
      {"<!-- engine layers -->\n```\ncore/\nui/ core/\n```\n", "folder core/ is named twice"},
  };
  for (const auto& b : bad) {
    // Cleared so that the message of the case before cannot pass for this one.
    error.clear();
    EXPECT_FALSE(parseLayerOrder(b.doc, error)) << b.doc;
    EXPECT_EQ(error, b.error) << b.doc;
  }
}

TEST(EngineLayers, AFolderNamedInTheOrderMustExist) {
  const fs::path root = fs::temp_directory_path() / ("racer_layers_stale_" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Only core/ is created, and it stays empty: a folder without source files still counts as
  // existing. That leaves ui/ as the one name without a folder.
  fs::create_directories(root / "platform/core");
  std::string error;
  auto order = parseLayerOrder("<!-- engine layers -->\n```\nui/\ncore/\n```\n", error);
  ASSERT_TRUE(order) << error;
  const auto breaks = checkLayers(root, *order);
  // Comes before the ASSERT, which would leave the test on failure and the tree on disk. The
  // breaks are plain text and do not need the files any more.
  fs::remove_all(root);
  ASSERT_EQ(breaks.size(), 1u) << joined(breaks);
  EXPECT_EQ(breaks[0], "src/platform/ui/: in the layer order but there is no such folder");
}

}  // namespace
}  // namespace racer::test
