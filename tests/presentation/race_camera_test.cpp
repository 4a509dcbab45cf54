// The race camera rig on a floating test car (no gravity, velocity set by the test): the
// reversing look-back, the speed zoom, the sideways sway, the view switch and the
// interior objects of the helmet view.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "presentation/race_camera.h"

namespace racer {
namespace {

// Puts a camera rig on a car that moves as the test dictates, then checks the rig's public state
// and the two cameras after fixed engine steps. A test calls build() for a fresh scene, steps so
// the rig can set itself up, changes velocity, input or view, and mostly steps again before
// checking. The options choose between keyboard and touch play and fill the list of objects tied
// to the helmet view. Input is reached through a global accessor, apart from the scene that
// build() replaces.
struct RigOptions {
  bool touchControls = false;  // a "Car Input" object in the scene
  // The rig puts the player arrow into slot 2 of a filled list, hence the minimum of three.
  int interiorEntries = 0;     // 0 or >= 3
};

// The pointers stay null until build() runs, and a second build() points them at the new scene's
// objects.
struct CarCameraTest : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene* scene = nullptr;
  GameObject* car = nullptr;
  RigidBody* body = nullptr;
  RaceCamera* rig = nullptr;
  Camera* chase = nullptr;
  Camera* helmet = nullptr;
  GameObject* playerArrow = nullptr;
  std::vector<GameObject*> interior;

  CarCameraTest() { registerGameTypes(); }

  void build(RigOptions o = {}) {
    scene = &engine.newScene("Camera Test");
    // The list holds raw pointers to the previous scene's objects, so it must not outlive a
    // rebuild.
    interior.clear();
    car = &scene->createObject("Player");
    body = &car->addComponent<RigidBody>();
    body->useGravity = false;
    GameObject& rigObject = scene->createObject("Race Camera", car);
    rig = &rigObject.addComponent<RaceCamera>();
    GameObject& chaseObject = scene->createObject("Chase Camera", &rigObject);
    chase = &chaseObject.addComponent<Camera>();
    GameObject& helmetObject = scene->createObject("Helmet Camera", car);
    helmet = &helmetObject.addComponent<Camera>();
    // The helmet view starts switched off, matching the chase view the rig starts in.
    helmetObject.setActive(false);
    rig->carCamera = chase;
    rig->helmetCamera = helmet;
    rig->distance = 6.0f;
    rig->height = 2.0f;
    rig->zoomRatio = 2.0f;
    rig->defaultFov = 55.0f;
    rig->max = 0.5f;
    rig->minPivotMoveSpeed = 2.0f;
    rig->maxPivotMoveSpeed = 6.0f;
    rig->pivotMoveSpeed = 2.0f;
    playerArrow = &scene->createObject("Player Arrow");
    for (int i = 0; i < o.interiorEntries; ++i) {
      interior.push_back(&scene->createObject("Interior " + std::to_string(i)));
      rig->interiorCameraComponents.push_back(Ref<GameObject>(interior.back()));
    }
    if (o.touchControls) scene->createObject("Car Input");
    GameObject& button = scene->createObject("Camera Switch Button");
    button.addComponent<RectTransform>();
    button.addComponent<EventTrigger>();
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.step();
  }
  // Hardware axes come from the pad's left stick (pads report stick-down as positive).
  void deviceVertical(float v) { Input::get().setPadAxis(PadAxis::LeftY, -v); }
  void deviceHorizontal(float h) { Input::get().setPadAxis(PadAxis::LeftX, h); }
  // Takes the shorter way round the circle, so 210 and -150 degrees count as the same yaw.
  float yawGap(float a, float b) { return std::fabs(mathf::deltaAngle(a, b)); }
};

TEST_F(CarCameraTest, LooksBackOnlyWhenReversingFasterThanHalfAMetrePerSecondAtFullInput) {
  struct Case {
    const char* what;
    bool touch;
    float vz;            // car's forward speed (m/s)
    float device, virt;  // "Vertical": hardware and on-screen
    bool lookBack;
  };
  const Case cases[] = {
      {"keyboard full reverse, fast", false, -3.0f, -1.0f, 0.0f, true},
      {"keyboard, almost full", false, -3.0f, -0.99f, 0.0f, false},
      {"slow reverse", false, -0.4f, -1.0f, 0.0f, false},
      {"driving forward", false, 5.0f, -1.0f, 0.0f, false},
      {"on-screen brake without touch play", false, -3.0f, 0.0f, -1.0f, false},
      {"touch play, on-screen brake", true, -3.0f, 0.0f, -1.0f, true},
      {"touch play, almost full", true, -3.0f, 0.0f, -0.99f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Touch play depends on whether the scene has a "Car Input" object, so a case needs its own
    // scene and a step before the rig's mobile flag can be checked.
    build({c.touch, 0});
    // At yaw 30, looking back means 30 + 180 = 210, so neither expected answer lies along a world
    // axis.
    car->transform().setRotation(Quat::euler(0.0f, 30.0f, 0.0f));
    step();
    ASSERT_EQ(rig->mobile, c.touch);
    deviceVertical(c.device);
    // Both input sources are written in every case, zero included, so no value carries over from
    // the case before.
    Input::get().setVirtualAxis("Vertical", c.virt);
    body->setVelocity(car->transform().forward() * c.vz);
    step();
    EXPECT_LT(yawGap(rig->wantedYaw(), c.lookBack ? 210.0f : 30.0f), 0.01f) << rig->wantedYaw();
  }
}

TEST_F(CarCameraTest, FieldOfViewIsTheDefaultAtRestAndGrowsLinearlyWithSpeed) {
  build();
  step();
  for (float speed : {0.0f, 10.0f, 20.0f, 40.0f}) {
    // The factors 0.6 and 0.8 make a vector of length 1, so the total speed is exactly the loop
    // value. At 40 m/s the view widens by 40 × 2 × 0.02 = 1.6, to 56.6 degrees.
    body->setVelocity({speed * 0.6f, 0.0f, speed * 0.8f});  // any direction counts
    step();
    EXPECT_NEAR(chase->fieldOfView, 55.0f + speed * 2.0f * 0.02f, 1e-4f) << speed;
  }
}

TEST_F(CarCameraTest, SwaysAgainstTheHardwareSteeringAndDriftsBack) {
  build();
  step();
  deviceHorizontal(1.0f);  // steering right
  step(30);
  // Full right steering gives minus the rig's max of 0.5; the pivot then moves towards that side
  // over several steps, so its check is looser.
  EXPECT_FLOAT_EQ(rig->value, -0.5f);
  EXPECT_LT(rig->targetPivotPosition.x, -0.3f);
  EXPECT_FLOAT_EQ(chase->transform().localPosition().x, rig->targetPivotPosition.x);
  deviceHorizontal(-1.0f);  // steering left
  // Twice the earlier steps, because the pivot must first come back from the other side.
  step(60);
  EXPECT_GT(rig->targetPivotPosition.x, 0.3f);
  deviceHorizontal(0.0f);
  const float before = rig->pivotMoveSpeed;
  step(200);
  EXPECT_GT(rig->pivotMoveSpeed, before);
  EXPECT_NEAR(rig->targetPivotPosition.x, 0.0f, 0.01f);
}

TEST_F(CarCameraTest, TouchPlaySwaysOnTheHardwareAxisOnly) {
  build({true, 0});
  step();
  ASSERT_TRUE(rig->mobile);
  // Unlike the look-back, which accepts the on-screen brake in touch play, the sway must ignore
  // the on-screen axis altogether.
  Input::get().setVirtualAxis("Horizontal", 1.0f);  // the on-screen wheel alone
  step(30);
  EXPECT_FLOAT_EQ(rig->targetPivotPosition.x, 0.0f);
  deviceHorizontal(1.0f);
  step(30);
  EXPECT_LT(rig->targetPivotPosition.x, -0.3f);
}

TEST_F(CarCameraTest, ChaseRigTrailsBehindAndAboveTheCar) {
  build();
  // Turned away from the default heading so that "behind" is -X: a distance of 6 and a height of 2
  // should settle at (-6, 2, 0). An offset fixed in world space would fail.
  car->transform().setRotation(Quat::euler(0.0f, 90.0f, 0.0f));  // facing +X
  for (int i = 0; i < 300; ++i) step();
  const Vec3 p = rig->transform().position();
  EXPECT_EQ(rig->transform().parent(), nullptr);  // top-level in the chase view
  EXPECT_NEAR(p.x, -6.0f, 0.05f);
  EXPECT_NEAR(p.z, 0.0f, 0.05f);
  EXPECT_NEAR(p.y, 2.0f, 0.05f);
  const Vec3 toCar = (car->transform().position() - p).normalized();
  // A dot product above 0.999 allows an aiming error of about 2.5 degrees.
  EXPECT_GT(Vec3::dot(rig->transform().forward(), toCar), 0.999f);
}

TEST_F(CarCameraTest, HoldingTheSwitchKeyTogglesOnce) {
  build();
  step();
  Input::get().injectKeyDown(Key::C);
  // An even number of steps: toggling on every one of them would end back in the chase view and
  // fail the next check.
  step(10);
  EXPECT_EQ(rig->cameraType, RaceCamera::CameraType::HelmetCamera);
  EXPECT_TRUE(helmet->gameObject().activeSelf());
  EXPECT_FALSE(chase->gameObject().activeSelf());
  EXPECT_EQ(rig->transform().parentObject(), car);  // rides with the car, on its origin
  EXPECT_LT((rig->transform().position() - car->transform().position()).length(), 1e-3f);
  EXPECT_GT(Vec3::dot(rig->transform().forward(), car->transform().forward()), 0.999f);
  Input::get().injectKeyUp(Key::C);
  // The release needs steps of its own before the second press, or the key would seem held
  // throughout.
  step(3);
  Input::get().injectKeyDown(Key::C);
  step(2);
  EXPECT_EQ(rig->cameraType, RaceCamera::CameraType::CarCamera);
  EXPECT_TRUE(chase->gameObject().activeSelf());
  EXPECT_FALSE(helmet->gameObject().activeSelf());
}

TEST_F(CarCameraTest, InteriorObjectsShowInTheHelmetViewAndThePlayerArrowInTheChaseView) {
  build({false, 4});
  step(2);
  EXPECT_EQ(rig->interiorCameraComponents[2].get(), playerArrow);
  EXPECT_TRUE(playerArrow->activeSelf());
  // Index 2 is left out because the arrow has taken the place of that interior object in the rig's
  // list.
  for (int i : {0, 1, 3}) EXPECT_FALSE(interior[size_t(i)]->activeSelf()) << i;
  rig->cycleCamera();
  step();
  EXPECT_FALSE(playerArrow->activeSelf());
  for (int i : {0, 1, 3}) EXPECT_TRUE(interior[size_t(i)]->activeSelf()) << i;
}

TEST_F(CarCameraTest, AnEmptyInteriorListLeavesThePlayerArrowAlone) {
  build();
  // Hidden beforehand, so a rig that switched the arrow on when returning to the chase view would
  // be caught.
  playerArrow->setActive(false);
  step();
  rig->cycleCamera();
  step(2);
  rig->cycleCamera();
  step(2);
  EXPECT_TRUE(rig->interiorCameraComponents.empty());
  EXPECT_FALSE(playerArrow->activeSelf());
}

TEST_F(CarCameraTest, OnScreenSwitchButtonCyclesTheViewInTouchPlay) {
  build({true, 0});
  step();
  GameObject* button = scene->find("Camera Switch Button");
  // The fixture adds the trigger with no entries, so the single one found here was put there by
  // the rig.
  ASSERT_EQ(button->getComponent<EventTrigger>()->triggers.size(), 1u);
  EXPECT_TRUE(UiSystem::get().click(*button));
  EXPECT_EQ(rig->cameraType, RaceCamera::CameraType::HelmetCamera);
}

TEST_F(CarCameraTest, WithoutACarTheRigDoesNothing) {
  build();
  // A rig at the top level with no authored car.
  rig->transform().setParent(nullptr, true);
  rig->transform().setPosition({3.0f, 4.0f, 5.0f});
  step();
  Input::get().injectKeyDown(Key::C);
  step(3);
  EXPECT_EQ(rig->cameraType, RaceCamera::CameraType::CarCamera);
  EXPECT_EQ(rig->transform().position(), (Vec3{3.0f, 4.0f, 5.0f}));
  // The camera's own 60 degrees, not the rig's default of 55, shows that the rig never wrote to
  // it.
  EXPECT_FLOAT_EQ(chase->fieldOfView, 60.0f);
}

}  // namespace
}  // namespace racer
