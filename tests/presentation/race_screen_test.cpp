// The race screen's moving parts on the shipped HUD and camera templates: the rear-view
// mirror (riding on the player's car, shown where the quality level and the view allow it),
// the overhead view, and the start signal.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/services/quality_settings.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "presentation/countdown_label.h"
#include "presentation/overhead_view.h"
#include "presentation/rear_view_mirror.h"
#include "presentation/race_camera.h"
#include "race/race_manager.h"

namespace racer {
namespace {

struct RaceScreen : ::testing::Test {
  StandardEngine engine{[] {
    registerGameTypes();
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Race Screen");
  GameObject* rig = nullptr;

  RaceScreen() {
    UiSystem::get().setScreenSize({1280, 720});
    scene.instantiate(*engine.assets().get<ObjectTemplate>("Race HUD"), Vec3::zero(), Quat::identity());
    rig = &scene.instantiate(*engine.assets().get<ObjectTemplate>("Race Camera"), Vec3::zero(), Quat::identity());
  }
  GameObject& spawnPlayer() {
    GameObject& car = scene.createObject("Player");
    car.setTag("Player");
    car.transform().setPosition({10, 0, 20});
    car.addComponent<RigidBody>().useGravity = false;
    return car;
  }
  void quality(const char* level) {
    auto& q = engine.module<QualitySettings>();
    q.setLevel(q.indexOf(level));
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(RaceScreen, TheMirrorRidesThePlayersCarAndShowsWhereQualityAndViewAllow) {
  GameObject& mirrorCameraObject = *scene.findIncludingInactive("Rear Mirror Camera");
  auto& mirror = *mirrorCameraObject.getComponent<RearViewMirror>();
  Camera& camera = *mirrorCameraObject.getComponent<Camera>();
  GameObject& frame = *scene.findIncludingInactive("Rear View Mirror");
  quality("Medium");
  frames(2);
  EXPECT_FALSE(mirror.showing());  // no car yet
  EXPECT_FALSE(camera.enabled());
  EXPECT_FALSE(frame.activeSelf());

  GameObject& car = spawnPlayer();
  frames(3);
  EXPECT_EQ(mirrorCameraObject.transform().parentObject(), &car);
  EXPECT_EQ(mirrorCameraObject.transform().localPosition(), mirror.mountPosition);
  EXPECT_LT(mirrorCameraObject.transform().forward().z, -0.99f);  // looking back
  EXPECT_TRUE(mirror.showing());
  EXPECT_TRUE(camera.enabled());
  EXPECT_TRUE(frame.activeSelf());
  // The texture follows the glass on screen, at a fraction of its pixels.
  const Rect glass = *UiSystem::get().screenRect(*scene.find("Rear View Mirror Glass"));
  const Texture& texture = *engine.assets().get<Texture>(camera.targetTexture);
  EXPECT_EQ(texture.width(), int(std::lround(glass.width * mirror.resolutionScale)));
  EXPECT_EQ(texture.height(), int(std::lround(glass.height * mirror.resolutionScale)));

  struct Case {
    const char* level;
    bool helmet, hideInHelmet, overhead, shows;
  };
  const Case cases[] = {
      {"Low", false, false, false, false},    // no texture cameras on Low
      {"High", false, false, false, true},
      {"Medium", true, false, false, true},   // a mirror belongs in the helmet view too
      {"Medium", true, true, false, false},   // unless the scene says otherwise
      {"Medium", false, false, true, false},  // nothing to mirror looking down
  };
  auto& carCamera = *rig->getComponent<RaceCamera>();
  auto& overhead = *rig->getComponent<OverheadView>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << (c.helmet ? " helmet" : "") << (c.overhead ? " overhead" : ""));
    quality(c.level);
    mirror.hideInHelmetView = c.hideInHelmet;
    carCamera.cameraType = c.helmet ? RaceCamera::CameraType::HelmetCamera : RaceCamera::CameraType::CarCamera;
    if (overhead.on() != c.overhead) overhead.toggleView();
    frames(1);
    EXPECT_EQ(mirror.showing(), c.shows);
    EXPECT_EQ(camera.enabled(), c.shows);
    EXPECT_EQ(frame.activeSelf(), c.shows);
  }
}

TEST_F(RaceScreen, TheOverheadViewWaitsForTheCarThenLooksDownOnItInsteadOfTheChaseCamera) {
  auto& overhead = *rig->getComponent<OverheadView>();
  Camera& top = *overhead.overheadCamera.get();
  Camera& chase = *rig->getComponent<RaceCamera>()->carCamera.get();
  frames(1);
  UiSystem::get().click(*scene.find("Top View Button"));
  EXPECT_FALSE(overhead.on());  // no car to look down on yet
  GameObject& car = spawnPlayer();
  frames(2);
  UiSystem::get().click(*scene.find("Top View Button"));
  frames(2);
  EXPECT_TRUE(overhead.on());
  EXPECT_TRUE(top.gameObject().activeInHierarchy());
  EXPECT_FALSE(chase.enabled());
  EXPECT_EQ(Camera::main(scene), &top);
  const Vec3 above = top.transform().position() - car.transform().position();
  EXPECT_NEAR(above.x, 0.0f, 1e-3f);
  EXPECT_GT(above.y, 10.0f);
  EXPECT_LT(top.transform().forward().y, -0.99f);
  overhead.toggleView();
  EXPECT_FALSE(top.gameObject().activeInHierarchy());
  EXPECT_TRUE(chase.enabled());
}

TEST_F(RaceScreen, TheStartSignalCountsTheLastSecondsThenShowsGoForAMoment) {
  GameObject& managerObject = scene.createObject("Race Scene Manager");
  auto& manager = managerObject.addComponent<RaceManager>();
  manager.setEnabled(false);  // only its countdown state is read
  manager.readyTimer = manager.countDown = true;
  GameObject& count = *scene.findIncludingInactive("Countdown Text");
  GameObject& go = *scene.findIncludingInactive("Go Text");
  struct Step {
    float timeLeft;
    bool counting;
    const char* shows;  // the count's text, or null while it is hidden
  };
  const Step steps[] = {{3.6f, true, nullptr}, {3.0f, true, "3"}, {2.01f, true, "3"}, {1.2f, true, "2"},
                        {0.3f, true, "1"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.timeLeft);
    manager.gameTime = s.timeLeft;
    frames(1);
    EXPECT_EQ(count.activeSelf(), s.shows != nullptr);
    if (s.shows) EXPECT_EQ(count.getComponent<Text>()->text, s.shows);
    EXPECT_FALSE(go.activeSelf());
  }
  manager.readyTimer = manager.countDown = false;  // the cars are released
  manager.countUp = true;
  frames(1);
  EXPECT_FALSE(count.activeSelf());
  EXPECT_TRUE(go.activeSelf());
  frames(48);  // about a second
  EXPECT_TRUE(go.activeSelf());
  frames(4);
  EXPECT_FALSE(go.activeSelf());  // switched itself off, and stays off
  frames(60);
  EXPECT_FALSE(go.activeSelf());
}

}  // namespace
}  // namespace racer
