// The quality level a run starts at: the command line's for that run, else the saved one;
// a measured first-run level is saved only where no level is saved yet.
#include <gtest/gtest.h>

#include "app/startup_quality.h"
#include "game/game_registry.h"
#include "platform/startup/standard_engine.h"
#include "platform/services/quality_settings.h"
#include "platform/store/progress_store.h"

namespace racer {
namespace {

struct StartupQualityTest : ::testing::Test {
  StandardEngine engine{[] {
    registerGameTypes();
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  QualitySettings& quality = *engine.findModule<QualitySettings>();
};

TEST_F(StartupQualityTest, TheCommandLineThenTheSavedLevel) {
  struct Case {
    const char* requested;
    int saved;  // -1: none
    int level;
  } cases[] = {{"", -1, 1},  {"", 2, 2},        {"", 0, 0},       {"high", 0, 2},
               {"Low", 2, 0}, {"1", -1, 1},      {"", 7, 2}};  // a saved level past the top: the top
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.requested << "' saved " << c.saved);
    engine.store().deleteAll();
    if (c.saved >= 0) engine.store().setInt("Quality", c.saved);
    quality.setLevel(1);
    auto started = applyStartupQuality(engine, c.requested);
    ASSERT_TRUE(started) << started.message();
    EXPECT_EQ(quality.currentLevel(), c.level);
    // Nothing is measured headless, and the command line's level is never saved.
    EXPECT_FALSE(started.value().saveAfterFirstFrame);
    saveFirstRunQuality(engine, started.value());
    EXPECT_EQ(engine.store().getInt("Quality", -1), c.saved);
  }
}

TEST_F(StartupQualityTest, ALevelThatIsNotThereIsRefusedWithTheChoices) {
  for (const char* bad : {"Ultra", "3", "-1", "high2"}) {
    SCOPED_TRACE(bad);
    auto started = applyStartupQuality(engine, bad);
    ASSERT_FALSE(started);
    EXPECT_NE(started.message().find(std::string("'") + bad + "'"), std::string::npos) << started.message();
    EXPECT_NE(started.message().find("Low, Medium, High"), std::string::npos) << started.message();
  }
}

TEST_F(StartupQualityTest, AMeasuredLevelIsSavedOnlyOverNothing) {
  StartupQuality measured;
  measured.level = 2;
  measured.saveAfterFirstFrame = 2;
  saveFirstRunQuality(engine, measured);
  EXPECT_EQ(engine.store().getInt("Quality", -1), 2);
  // The player chose another level during the first frame: theirs stays.
  engine.store().setInt("Quality", 0);
  saveFirstRunQuality(engine, measured);
  EXPECT_EQ(engine.store().getInt("Quality", -1), 0);
}

}  // namespace
}  // namespace racer
