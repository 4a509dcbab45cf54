/*
 * Runs the resource loader against an engine with an in-memory store: templates are looked up by
 * name and copied into a scene, and the sound of a copy is followed until it ends. The static
 * calls take no engine, yet their effects show up in the one the fixture built.
 */
#include "platform/services/resources.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/services/application.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

struct ResourcesTest : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  // Declared after engine because members are initialised in order and the scene comes from it.
  Scene& scene = engine.newScene("Test");
};

TEST_F(ResourcesTest, InstantiatingASoundTemplateGivesAPlayingSoundObject) {
  GameObject* beep = Resources::instantiate(scene, "Audio Clip - Sample Beep", {3, 0, 4}, Quat::identity());
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->transform().parent(), nullptr) << "a top-level copy";
  EXPECT_EQ(beep->transform().position(), (Vec3{3, 0, 4}));
  auto* source = beep->getComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(source->clip);
  EXPECT_EQ(source->clip.name(), "sample_beep");
  EXPECT_NEAR(source->clip->length(), 0.25, 1e-3);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(engine.module<AudioSystem>().sources().size(), 1u);

  // A second copy plays on its own; the template itself never plays.
  GameObject* again = Resources::instantiate(scene, "Audio Clip - Sample Beep");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, beep);
  EXPECT_EQ(engine.module<AudioSystem>().sources().size(), 2u);
  auto* tmpl = Resources::load("Audio Clip - Sample Beep");
  ASSERT_NE(tmpl, nullptr);
  // The template has an AudioSource of its own, which must stay silent and out of the two counted
  // above.
  EXPECT_FALSE(tmpl->root().getComponent<AudioSource>()->isPlaying());

  // A step advances 0.02 s, so 15 steps pass the clip's 0.25 s.
  for (int i = 0; i < 15; ++i) engine.step();  // 0.3 s: the beep is over
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(ResourcesTest, MissingTemplatesGiveNullAndOneLine) {
  LogCapture log;
  EXPECT_EQ(Resources::instantiate(scene, "Audio Clip - Nothing Here"), nullptr);
  // Counted before the load calls below, so that their log lines cannot mix in.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].message.find("Audio Clip - Nothing Here"), std::string::npos);
  EXPECT_EQ(Resources::load("../outside"), nullptr);
  // A failed instantiate must leave no half-built object in the scene.
  EXPECT_EQ(scene.objectCount(), 0u);
  EXPECT_EQ(Resources::loadAsset<AudioClip>("no such sound"), nullptr);
  ASSERT_NE(Resources::loadAsset<AudioClip>("sample_beep"), nullptr);
}

TEST_F(ResourcesTest, ApplicationFacade) {
  EXPECT_FALSE(Application::isMobilePlatform());
  EXPECT_FALSE(engine.quitRequested());
  Application::quit();
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), 0);
}

}  // namespace
}  // namespace racer
