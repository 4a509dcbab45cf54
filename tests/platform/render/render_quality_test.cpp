#include <gtest/gtest.h>

#include "platform/render/render_quality.h"
#include "platform/render/renderer.h"
#include "platform/services/quality_settings.h"
#include "platform/startup/standard_engine.h"
#include "platform/window/window.h"

namespace racer {
namespace {

struct QualityFixture : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  // Taken from engine, so it must stay declared after it: members are initialised in declaration
  // order.
  QualitySettings& quality = engine.module<QualitySettings>();
};

TEST_F(QualityFixture, HeadlessRunsHaveNoWindowOrRenderer) {
  EXPECT_EQ(engine.findModule<Window>(), nullptr);
  EXPECT_EQ(engine.findModule<Renderer>(), nullptr);
}

TEST_F(QualityFixture, LevelChangesReachTheRenderSettings) {
  RenderQuality rq;
  ASSERT_TRUE(rq.attachTo(engine));
  struct Case {
    const char* level;
    float scale;
    bool shadows;
    int mapSize;
    int msaa;
    bool soft, mirrors;
    int detail;
  };
  const Case cases[] = {
      {"Low", 0.75f, false, 1024, 0, false, false, 0},
      {"High", 1.0f, true, 2048, 4, true, true, 2},
      {"Medium", 1.0f, true, 1024, 0, false, false, 1},
      {"Low", 0.75f, false, 1024, 0, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    const int before = rq.version();
    quality.setLevel(quality.indexOf(c.level), /*applyExpensiveChanges=*/true);
    EXPECT_GT(rq.version(), before);
    EXPECT_FLOAT_EQ(rq.settings().resolutionScale, c.scale);
    EXPECT_EQ(rq.settings().shadows, c.shadows);
    EXPECT_EQ(rq.settings().shadowMapSize, c.mapSize);
    EXPECT_EQ(rq.settings().msaaSamples, c.msaa);
    EXPECT_EQ(rq.settings().softShadows, c.soft);
    EXPECT_EQ(rq.settings().planarReflections, c.mirrors);
    EXPECT_EQ(rq.settings().detail, c.detail);
  }
}

TEST_F(QualityFixture, HeadlessTheCurrentSettingsFollowTheQualityLevel) {
  // What a component asks through its scene's context (the engine, seen as a SceneContext).
  const SceneContext& program = engine;
  for (const char* level : {"High", "Low", "Medium"}) {
    SCOPED_TRACE(level);
    quality.setLevel(quality.indexOf(level), /*applyExpensiveChanges=*/true);
    EXPECT_EQ(RenderQuality::current(program),
              RenderQuality::preset(level, quality.indexOf(level), quality.levelCount()));
  }
}

TEST_F(QualityFixture, AFirstRunStartsAtTheHighestLevelThatKeepsUp) {
  // Each level's frame costs more passes than the one below it.
  const double low = RenderQuality::framePasses(RenderQuality::preset("Low", 0, 3));
  const double medium = RenderQuality::framePasses(RenderQuality::preset("Medium", 1, 3));
  const double high = RenderQuality::framePasses(RenderQuality::preset("High", 2, 3));
  ASSERT_LT(low, medium);
  ASSERT_LT(medium, high);
  const double budget = 1000.0 / 60.0;
  struct Case {
    double passMs;
    const char* level;
  } cases[] = {{0.0, "High"},
               {budget / high, "High"},
               {budget / high * 1.01, "Medium"},
               {budget / medium, "Medium"},
               {budget / low, "Low"},
               {500.0, "Low"},
               {-1.0, "Low"}};  // nothing measured
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passMs);
    EXPECT_EQ(quality.names()[size_t(RenderQuality::firstRunLevel(c.passMs, quality))], c.level);
  }
  // Levels of other names go by their position; a single level is the only choice.
  QualitySettings four{{{"Fastest", "Fast", "Good", "Beautiful"}, 1}};
  EXPECT_EQ(RenderQuality::firstRunLevel(0.0, four), 3);
  EXPECT_EQ(RenderQuality::firstRunLevel(budget / medium, four), 2);
  QualitySettings one{{{"Only"}, 0}};
  EXPECT_EQ(RenderQuality::firstRunLevel(0.0, one), 0);
}

TEST_F(QualityFixture, AttachingAppliesTheCurrentLevel) {
  quality.setLevel(quality.indexOf("High"));
  RenderQuality rq;
  rq.attach(quality);
  EXPECT_EQ(rq.settings(), RenderQuality::preset("High", 2, 3));
}

// Stepping the level with the settings panel's buttons defers anti-aliasing; the rest
// changes at once, and the next expensive change brings MSAA along.
TEST_F(QualityFixture, AntiAliasingWaitsForAnExpensiveChange) {
  quality.setLevel(quality.indexOf("Medium"));
  RenderQuality rq;
  rq.attach(quality);
  quality.increaseLevel();  // to High, cheap changes only
  EXPECT_EQ(rq.settings().shadowMapSize, 2048);
  EXPECT_EQ(rq.settings().msaaSamples, 0);
  quality.setLevel(quality.currentLevel(), true);  // no change of level: nothing to hear
  // Going down and up again makes two real level changes, both expensive, so High's four samples
  // finally arrive.
  quality.decreaseLevel(true);
  quality.increaseLevel(true);
  EXPECT_EQ(rq.settings().msaaSamples, 4);
}

TEST_F(QualityFixture, OtherLevelNamesUseTheirPosition) {
  // Names without a preset go by index and count: first of five acts as Low, the middle as Medium,
  // the last as High, and a sole level as Medium.
  EXPECT_EQ(RenderQuality::preset("Fastest", 0, 5), RenderQuality::preset("Low", 0, 3));
  EXPECT_EQ(RenderQuality::preset("Good", 2, 5), RenderQuality::preset("Medium", 1, 3));
  EXPECT_EQ(RenderQuality::preset("Fantastic", 4, 5), RenderQuality::preset("High", 2, 3));
  EXPECT_EQ(RenderQuality::preset("Only", 0, 1), RenderQuality::preset("Medium", 1, 3));
}

TEST_F(QualityFixture, ADestroyedListenerIsNeverCalled) {
  {
    RenderQuality rq;
    rq.attach(quality);
  }
  quality.setLevel(0);  // would touch the destroyed object if it were still listening
  quality.setLevel(2);
  SUCCEED();
}

}  // namespace
}  // namespace racer
