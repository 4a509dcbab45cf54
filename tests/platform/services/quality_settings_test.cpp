/*
 * Checks the quality levels from two sides: how the current level moves and who hears of it, and
 * how the list of levels is read from a JSON file. The fixture tests drive a settings object built
 * in memory and compare its level with the changes a listener collected. The file tests write
 * small JSON files to a temporary directory, load them with fromFile, and expect one log line and
 * the built-in levels where the text is bad.
 */
#include "platform/services/quality_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "platform/core/log.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

struct Change {
  int level;
  bool expensive;
};

struct QualityTest : ::testing::Test {
  // Four levels starting at index 1, so there is one step down and two up before an end is hit.
  QualitySettings quality{{{"Fastest", "Fast", "Good", "Beautiful"}, 1}};
  std::vector<Change> changes;
  void SetUp() override {
    quality.onChanged([this](int level, bool expensive) { changes.push_back({level, expensive}); });
  }
};

TEST_F(QualityTest, StepsUpAndDownAndStopsAtTheEnds) {
  EXPECT_EQ(quality.levelCount(), 4);
  EXPECT_EQ(quality.currentLevel(), 1);
  quality.decreaseLevel();
  EXPECT_EQ(quality.currentLevel(), 0);
  quality.decreaseLevel();  // already the lowest
  EXPECT_EQ(quality.currentLevel(), 0);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(changes[0].expensive) << "stepping defaults to cheap changes";

  // Six steps from level 0 give three changes, to 1, 2 and 3; with the earlier step down that
  // makes four.
  for (int i = 0; i < 6; ++i) quality.increaseLevel(true);
  EXPECT_EQ(quality.currentLevel(), 3);
  EXPECT_EQ(quality.currentName(), "Beautiful");
  ASSERT_EQ(changes.size(), 4u) << "one change per real step, none at the top";
  EXPECT_EQ(changes.back().level, 3);
  EXPECT_TRUE(changes.back().expensive);
}

TEST_F(QualityTest, SetLevelClampsAndListenersCanLeave) {
  // The four levels have indexes 0 to 3, so 99 becomes 3 and -5 becomes 0.
  quality.setLevel(99);
  EXPECT_EQ(quality.currentLevel(), 3);
  EXPECT_TRUE(changes.back().expensive) << "setLevel defaults to applying everything";
  quality.setLevel(-5, false);
  EXPECT_EQ(quality.currentLevel(), 0);
  quality.setLevel(0);
  EXPECT_EQ(changes.size(), 2u) << "no change, no call";

  int other = 0;
  // The fixture's listener stays registered, so removing this one by its id must not silence it:
  // level 2 reaches both, level 1 just the fixture's.
  int id = quality.onChanged([&](int, bool) { ++other; });
  quality.setLevel(2);
  quality.removeListener(id);
  quality.setLevel(1);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(changes.size(), 4u);
  EXPECT_EQ(quality.indexOf("Good"), 2);
  EXPECT_EQ(quality.indexOf("Ultra"), -1);
}

TEST(QualityFile, TheShippedFileAndTheEngineModule) {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  auto& q = engine.module<QualitySettings>();
  EXPECT_EQ(q.names(), (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(q.currentLevel(), 1);
}

TEST(QualityFile, BrokenFilesFallBackToTheBuiltInLevels) {
  std::random_device rd;
  // The process id and a random number keep runs at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() /
             ("racer-quality-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  } cases[] = {
      {"not JSON", "{\"levels\": [", "line"},
      {"not an object", "[\"Low\"]", "/: expected an object"},
      {"no levels", "{\"default\": 0}", "/levels: missing"},
      {"levels not a list", "{\"levels\": \"Low\"}", "/levels: expected an array"},
      {"no levels at all", "{\"levels\": []}", "at least one level"},
      {"a number as a name", "{\"levels\": [\"Low\", 2]}", "/levels/1: expected a string"},
      {"a name twice", "{\"levels\": [\"Low\", \"Low\"]}", "/levels/1: level 'Low' is listed twice"},
      {"default too high", "{\"levels\": [\"Low\"], \"default\": 1}", "/default: level 1 is out of range"},
      {"unknown default", "{\"levels\": [\"Low\"], \"default\": \"Ultra\"}", "no level named 'Ultra'"},
      {"misspelt key", "{\"level\": [\"Low\"]}", "/level: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = dir / "quality.json";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // fromFile reads it; opening also empties the file left by the previous case.
    std::ofstream(file) << c.text;
    LogCapture log;
    auto q = QualitySettings::fromFile(file);
    EXPECT_EQ(q->names(), QualitySettings::builtInLevels().names);
    EXPECT_EQ(q->currentLevel(), QualitySettings::builtInLevels().defaultLevel);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].message.find(file.string()), std::string::npos) << log.lines()[0].message;
    EXPECT_NE(log.lines()[0].message.find(c.message), std::string::npos) << log.lines()[0].message;
  }
  // A good file with a default given by name.
  std::ofstream(dir / "named.json") << R"({"levels": ["Low", "Mid", "High", "Ultra"], "default": "High"})";
  auto q = QualitySettings::fromFile(dir / "named.json");
  EXPECT_EQ(q->levelCount(), 4);
  // The name resolves to its place in the list: "High" is index 2.
  EXPECT_EQ(q->currentLevel(), 2);
  // A missing file: built-in levels too.
  auto missing = QualitySettings::fromFile(dir / "absent.json");
  EXPECT_EQ(missing->levelCount(), 3);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace racer
