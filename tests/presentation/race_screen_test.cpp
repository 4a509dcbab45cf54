// The race screen's moving parts on the shipped HUD and camera templates: the rear-view
// mirror (riding on the player's car, shown where the quality level and the view allow it),
// the overhead view, the start signal, and what the screen shows from the load to the results.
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
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "presentation/countdown_label.h"
#include "presentation/overhead_view.h"
#include "presentation/race_hud_phases.h"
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

TEST_F(RaceScreen, TheStartSignalCountsWithTheBeepsThenShowsGoForAMoment) {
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
  // The countdown sound beeps at 2, 4/3 and 2/3 s before the start: each number shows from
  // its beep to the next, nothing before the first.
  const Step steps[] = {{3.6f, true, nullptr}, {3.0f, true, nullptr}, {2.01f, true, nullptr},
                        {2.0f, true, "3"},     {1.34f, true, "3"},    {1.33f, true, "2"},
                        {0.67f, true, "2"},    {0.66f, true, "1"},    {0.01f, true, "1"}};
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

struct RacePhases : RaceScreen {
  RaceManager* manager = nullptr;
  RaceHudPhases* phases = nullptr;
  GameObject* curtain = nullptr;
  GameObject* banner = nullptr;
  GameObject* place = nullptr;
  GameObject* wrongWay = nullptr;
  GameObject* results = nullptr;

  // A race manager that does nothing of its own: the test sets its state as the race would.
  RacePhases() {
    GameObject& managerObject = scene.createObject("Race Scene Manager");
    manager = &managerObject.addComponent<RaceManager>();
    manager->setEnabled(false);
    manager->racerInfo.resize(4);
    manager->readyTimer = manager->countDown = true;
    phases = scene.findComponents<RaceHudPhases>(true).front();
    curtain = scene.findIncludingInactive("Start Curtain");
    banner = scene.findIncludingInactive("Finish Banner");
    place = scene.findIncludingInactive("Position Text");
    wrongWay = scene.findIncludingInactive("Wrong Way");
    results = scene.findIncludingInactive("Race Complete Window");
    RaceSceneReference& ui = manager->managerReference;
    ui.playerPositionText = place->getComponent<Text>();
    ui.wrongWayWarning = wrongWay;
    ui.raceCompleteWindow = results;
  }
  void race() {
    manager->gameStarted = true;
    spawnPlayer();
    frames(20);
    manager->readyTimer = manager->countDown = false;
    manager->countUp = true;
    frames(1);
  }
};

TEST_F(RacePhases, NothingShowsUntilTheRaceIsSetUpAndTheCameraRidesTheCar) {
  frames(2);
  EXPECT_EQ(phases->phase(), RacePhase::Setup);
  EXPECT_TRUE(curtain->activeInHierarchy());
  EXPECT_EQ(curtain->getComponent<UiImage>()->color.a, 1.0f);
  // The curtain is the last thing drawn, over the whole screen.
  const Transform& hud = *curtain->transform().parent();
  EXPECT_EQ(hud.child(hud.childCount() - 1), &curtain->transform());
  const Rect covers = *UiSystem::get().screenRect(*curtain);
  EXPECT_TRUE(covers.contains({0, 0}) && covers.contains({1279, 719}));

  manager->gameStarted = true;  // set up, but no car for the camera yet
  frames(3);
  EXPECT_EQ(phases->phase(), RacePhase::Setup);
  EXPECT_TRUE(curtain->activeInHierarchy());

  spawnPlayer();
  frames(2);
  EXPECT_EQ(phases->phase(), RacePhase::Countdown);
  frames(20);  // it fades out, then goes
  EXPECT_FALSE(curtain->activeSelf());
  EXPECT_TRUE(place->activeSelf());
}

TEST_F(RacePhases, AtTheFinishABannerThenTheResultsWithNoLivePlaceOrWrongWayBehind) {
  race();
  EXPECT_EQ(phases->phase(), RacePhase::Racing);
  wrongWay->setActive(true);  // the race manager raises the warning while racing
  frames(1);
  EXPECT_TRUE(wrongWay->activeSelf());
  EXPECT_FALSE(banner->activeSelf());

  // The player's finish, as the race manager marks it: place frozen, results opened.
  RacerInfo& player = manager->racerInfo[0];
  player.finishedRace = true;
  player.finalStanding = 2;
  results->setActive(true);
  frames(1);
  EXPECT_EQ(phases->phase(), RacePhase::Finished);
  EXPECT_TRUE(banner->activeSelf());
  EXPECT_EQ(scene.findIncludingInactive("Finish Place Text")->getComponent<Text>()->text, "2nd place");
  EXPECT_FALSE(results->activeSelf());  // waits for the banner
  EXPECT_FALSE(place->activeSelf());
  EXPECT_FALSE(wrongWay->activeSelf());

  // The car drives on under its computer driver, the wrong way for a while: the manager
  // keeps raising the warning; it never shows.
  bool resultsShown = false;
  for (int i = 0; i < 200 && !resultsShown; ++i) {
    wrongWay->setActive(true);
    frames(1);
    EXPECT_FALSE(wrongWay->activeSelf());
    resultsShown = results->activeSelf();
    if (!resultsShown) EXPECT_TRUE(banner->activeSelf());
  }
  EXPECT_TRUE(resultsShown);
  EXPECT_FALSE(banner->activeSelf());
  for (int i = 0; i < 10; ++i) {
    wrongWay->setActive(true);
    frames(1);
  }
  EXPECT_TRUE(results->activeSelf());
  EXPECT_FALSE(wrongWay->activeSelf());
  EXPECT_FALSE(place->activeSelf());
}

TEST(RaceHudPhasesRules, PlacesReadAsOrdinals) {
  const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},     {4, "4th"},
                                               {11, "11th"}, {12, "12th"}, {13, "13th"},   {21, "21st"},
                                               {22, "22nd"}, {111, "111th"}, {0, ""}, {-1, ""}};
  for (const auto& [place, text] : cases) EXPECT_EQ(placeOrdinal(place), text) << place;
}

TEST(RaceHudPhasesRules, TheScreenWaitsForBothTheRaceAndTheCamera) {
  struct Case {
    RaceMoment moment;
    RacePhase phase;
  };
  const Case cases[] = {
      {{false, false, false, false}, RacePhase::Setup},
      {{true, false, false, false}, RacePhase::Setup},  // set up, camera still off the car
      {{false, true, false, false}, RacePhase::Setup},  // camera on, standings not yet filled
      {{true, true, false, false}, RacePhase::Countdown},
      {{true, true, true, false}, RacePhase::Racing},
      {{true, true, true, true}, RacePhase::Finished},
  };
  for (const Case& c : cases) EXPECT_EQ(racePhaseOf(c.moment), c.phase);
}

}  // namespace
}  // namespace racer
