// The showcase rig: the camera's positions, zoom and selector, the simple car's brakes and
// handbrake, the centre of mass following its marker; and the Showcase scene itself.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/gui_event.h"
#include "platform/ui/ui_system.h"
#include "props/center_of_mass_changer.h"
#include "props/showcase_camera.h"
#include "props/simple_car_controller.h"
#include "props/suspension_parts.h"

namespace racer {
namespace {

// The base for the camera, car and record tests. It keeps the engine's default frame time, and the
// expected steering and easing values depend on that.
struct Showcase : ::testing::Test {
  Showcase() { registerGameTypes(); }
  // The lambda fills in the configuration before the engine is constructed from it, as a member
  // initialiser has no room for separate statements.
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Rig");
  Input& input = Input::get();
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

// ---- The camera ----------------------------------------------------------------------------

struct Camera : Showcase {
  // Puts a camera, a car to look at and one fixed point into the scene. Only the front point is
  // assigned; the rear one is left unset so that a test can select a position that has no point.
  ShowcaseCamera* cam = nullptr;
  GameObject* car = nullptr;
  GameObject* front = nullptr;
  Camera() {
    car = &scene.createObject("Car");
    car->transform().setPosition({0, 0.5f, 0});
    front = &scene.createObject("Front Point");
    // Five metres ahead of the car and turned by 180 degrees to face back, with a 10 degree pitch.
    // A camera that took only the position would fail the rotation check.
    front->transform().setPositionAndRotation({0, 1, 5}, Quat::euler(10, 180, 0));
    cam = &scene.createObject("Camera").addComponent<ShowcaseCamera>();
    cam->target = Ref<GameObject>(car);
    cam->fixCamPointFront = Ref<GameObject>(front);
  }
  Vec3 position() const { return cam->transform().position(); }
};

TEST_F(Camera, ZoomIsClampedAndTheViewEasesOutFromTheCar) {
  frames(1);
  // The first frame covers 14 % of the way from 0 to 4, which gives 0.56. The view then lies at
  // the smoothed distance, not at the requested one.
  EXPECT_NEAR(cam->smoothedDistance(), 4.0f * 0.14f, 1e-4f) << "eases from 0 towards 4";
  EXPECT_NEAR(Vec3::distance(position(), car->transform().position()), cam->smoothedDistance(), 1e-4f);
  input.setAxisOverride("Mouse ScrollWheel", 5.0f);  // far past the near limit
  frames(1);
  // `distance()` is the requested zoom and changes at once; `smoothedDistance()` follows it over
  // later frames.
  EXPECT_FLOAT_EQ(cam->distance(), 3.0f);
  input.setAxisOverride("Mouse ScrollWheel", -5.0f);
  frames(1);
  EXPECT_FLOAT_EQ(cam->distance(), 4.0f);
  // An override stays in force on every frame until it is cleared, so the zoom would go on
  // receiving scroll input during the long run below.
  input.clearAxisOverride("Mouse ScrollWheel");
  frames(200);
  EXPECT_NEAR(cam->smoothedDistance(), 4.0f, 1e-3f);
  EXPECT_NEAR(cam->pitch(), 30.0f, 1e-4f);
  // At distance 4 and 30 degrees the camera is 4 × sin 30° = 2 m above the car, comfortably over
  // the 1.5 asked for.
  EXPECT_GT(position().y, car->transform().position().y + 1.5f) << "looks down on the car from 30 degrees";
}

TEST_F(Camera, OrbitsOnlyWhileTheRightButtonIsHeldAndKeepsThePitchInRange) {
  input.setAxisOverride("Mouse X", 1.0f);
  input.setAxisOverride("Mouse Y", 30.0f);
  // Both mouse axes are already moving, but with the button up the yaw must keep its starting 45.
  frames(2);
  EXPECT_FLOAT_EQ(cam->yaw(), 45.0f);
  input.injectKeyDown(Key::Mouse1);
  frames(1);
  // One axis unit turns the camera by 4 degrees a frame: 45 + 4 = 49.
  EXPECT_FLOAT_EQ(cam->yaw(), 49.0f) << "per frame, not scaled by time";
  EXPECT_FLOAT_EQ(cam->pitch(), 0.0f) << "30 - 120, held at 0";
  input.setAxisOverride("Mouse Y", -30.0f);
  frames(1);
  // From 0 the same step upwards would reach 120, and the pitch is held at its upper limit of 70.
  EXPECT_FLOAT_EQ(cam->pitch(), 70.0f);
}

TEST_F(Camera, FixedPositionsTakeTheirPointOrStayWhenItIsUnset) {
  // Lets the free camera place the view near the car first, so that arriving at the front point is
  // a real change.
  frames(3);
  cam->setCamType(1);
  frames(1);
  EXPECT_NEAR(Vec3::distance(position(), {0, 1, 5}), 0.0f, 1e-5f);
  // A quaternion and its negative describe the same rotation, so the dot product may be close to
  // -1 as well as 1. Squaring it accepts both.
  EXPECT_GT(Quat::dot(cam->transform().rotation(), front->transform().rotation()) *
                Quat::dot(cam->transform().rotation(), front->transform().rotation()),
            1.0f - 1e-6f);
  cam->setCamType(2);  // "Rear fixed cam" has no point here
  frames(1);
  EXPECT_NEAR(Vec3::distance(position(), {0, 1, 5}), 0.0f, 1e-5f);

  cam->setCamType(5);  // "Fixed cam": stays, turns to the car as it moves
  car->transform().setPosition({6, 0.5f, 0});
  frames(1);
  EXPECT_NEAR(Vec3::distance(position(), {0, 1, 5}), 0.0f, 1e-5f);
  const Vec3 toCar = (car->transform().position() - position()).normalized();
  // A dot product above 0.9999 means the view points within about 0.8 degrees of the car.
  EXPECT_GT(Vec3::dot(cam->transform().forward(), toCar), 0.9999f);
}

TEST_F(Camera, TheSelectorShowsTheSixLabelsAndAClickPicks) {
  UiSystem& ui = UiSystem::get();
  // The interface and the input each hold a screen size of their own. Both are set alike so that
  // clicks, touches and the drawn selector share one set of coordinates.
  ui.setScreenSize({1280, 720});
  input.setScreenSize({1280, 720});
  EXPECT_EQ(ShowcaseCamera::cameraTypes(),
            (std::vector<std::string>{"Free cam", "Front fixed cam", "Rear fixed cam", "Front wheel cam",
                                      "Rear wheel cam", "Fixed cam"}));
  // Half of 1281 is cut to 640, the same as for the 1280 used here, so the clicks below can count
  // from this rectangle too.
  EXPECT_EQ(ShowcaseCamera::selectorRect(1281), (Rect{415, 10, 400, 60})) << "half the width in whole pixels";
  frames(1);
  std::vector<std::string> labels;
  for (const GuiTextureDraw& d : ui.immediateGui().draws())
    if (d.kind == GuiTextureDraw::Kind::Label) labels.push_back(d.text);
  EXPECT_EQ(labels, ShowcaseCamera::cameraTypes());

  GuiEvent click;
  click.type = GuiEventType::MouseDown;
  // The 400 × 60 grid has three columns and two rows, so a cell is about 133 wide and 30 high. 2.5
  // cells across is the third column and 45 down the second row: 1 × 3 + 2 = 5.
  click.mousePosition = {415 + 400 * 2.5f / 3, 10 + 45};  // second row, third cell
  ui.queueGuiEvent(click);
  frames(1);
  EXPECT_EQ(cam->camType(), 5);
  // The grid ends at y = 70, so a click at 75 misses it and the earlier choice must stand.
  click.mousePosition = {415 + 10, 75};  // below the grid
  ui.queueGuiEvent(click);
  frames(1);
  EXPECT_EQ(cam->camType(), 5);
  // Touches count y from the bottom of the screen. 720 - 20 is 20 from the top, or 10 inside the
  // first row, and 150 across falls in the second cell, giving type 1.
  input.injectTouch(3, {415 + 150, 720 - 20}, TouchPhase::Began);  // a tap on "Front fixed cam"
  frames(1);
  EXPECT_EQ(cam->camType(), 1);
}

// ---- The simple car ------------------------------------------------------------------------

struct SimpleCar : Showcase {
  // A car on flat ground with four wheels, driven through the input axes as a player would do it.
  SimpleCarController* car = nullptr;
  WheelCollider* wheel = nullptr;
  RigidBody* body = nullptr;
  SimpleCar() {
    GameObject& ground = scene.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.transform().setLocalScale({200, 1, 200});
    ground.addComponent<BoxCollider>();
    GameObject& root = scene.createObject("Car");
    root.transform().setPosition({0, 0.6f, 0});
    root.addComponent<BoxCollider>().size = {1.6f, 0.4f, 3.8f};
    body = &root.addComponent<RigidBody>();
    body->mass = 800;
    car = &root.addComponent<SimpleCarController>();
    car->brakingTorque = 2500;
    car->motorPower = 100;
    // The order of the loops fixes the indices used by the tests: 0 is rear left, 1 front left, 2
    // rear right and 3 front right.
    for (float x : {-0.8f, 0.8f})
      for (float z : {-1.3f, 1.3f}) {
        GameObject& w = scene.createObject("Wheel", &root);
        w.transform().setLocalPosition({x, -0.2f, z});
        WheelCollider& c = w.addComponent<WheelCollider>();
        // Set before the first frame, because the controller records the stiffness it finds at the
        // start and goes back to that value when the handbrake is released.
        c.sidewaysFriction.stiffness = 0.9f;
        ShowcaseWheel record;
        record.wheelCollider = Ref<WheelCollider>(&c);
        // All four wheels drive, the rear ones take the handbrake and the front ones steer, so one
        // car covers each combination the tests need.
        record.motor = true;
        record.handbrake = z < 0;
        record.steering = z > 0;
        car->wheels.push_back(record);
        if (!wheel) wheel = &c;  // the rear left: motor and handbrake
      }
    frames(30);  // settle on the springs
  }
};

TEST_F(SimpleCar, RollingBackwardsWhileDrivingForwardBrakesAndDrives) {
  EXPECT_FLOAT_EQ(car->wheels[0].defSidewaysStiffness, 0.9f);
  body->setVelocity({0, 0, -6});
  frames(5);
  // A precondition for the checks below: the counter-brake compares the throttle with the way the
  // wheel turns, so the wheel must really be rolling backwards by now.
  ASSERT_LT(wheel->rpm(), -20.0f);
  input.setAxisOverride("Vertical", 1.0f);
  frames(1);
  // Throttle against the roll puts the full `brakingTorque` on the wheel while the motor torque, 1
  // × 100, stays on too.
  EXPECT_FLOAT_EQ(wheel->brakeTorque, 2500.0f);
  EXPECT_FLOAT_EQ(wheel->motorTorque, 100.0f);
  input.setAxisOverride("Vertical", -1.0f);  // pushing the way it rolls: no counter-brake
  frames(1);
  EXPECT_FLOAT_EQ(wheel->brakeTorque, 0.0f);
  input.setAxisOverride("Vertical", 0.0f);
  frames(1);
  EXPECT_FLOAT_EQ(wheel->brakeTorque, 0.0f) << "no throttle, no counter-brake";
}

TEST_F(SimpleCar, TheHandbrakeHoldsAndLosesGripOnlyWhileSpaceIsHeld) {
  input.injectKeyDown(Key::Space);
  frames(1);
  // Neither 1000 nor 0.7 is set by the fixture; both come from the controller. The throttle is
  // untouched, so the torque can only be the handbrake's.
  EXPECT_FLOAT_EQ(wheel->brakeTorque, 1000.0f) << "even with no counter-brake";
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, 0.7f);
  EXPECT_FLOAT_EQ(car->wheels[1].wheelCollider->brakeTorque, 0.0f) << "a front wheel has no handbrake";
  input.injectKeyUp(Key::Space);
  frames(1);
  EXPECT_FLOAT_EQ(wheel->brakeTorque, 0.0f);
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, 0.9f) << "back to the start stiffness at once";
}

TEST_F(SimpleCar, SteeringEasesAtItsSpeedPerPhysicsStep) {
  car->steeringSpeed = 2.0f;
  car->steeringAngle = 30.0f;
  input.setAxisOverride("Horizontal", 1.0f);
  frames(5);
  // The input eases by speed × step, 2.0 × 0.02 = 0.04, so five steps make 0.2. The front wheels
  // then take 0.2 × 30 = 6 degrees.
  EXPECT_NEAR(car->smoothSteeringInput(), 0.2f, 1e-5f);
  EXPECT_NEAR(car->wheels[1].wheelCollider->steerAngle, 6.0f, 1e-4f);
  EXPECT_FLOAT_EQ(wheel->steerAngle, 0.0f) << "a rear wheel does not steer";
}

// ---- The centre of mass --------------------------------------------------------------------

TEST_F(Showcase, TheCentreOfMassFollowsItsMarkerInTheBehavioursFrame) {
  GameObject& root = scene.createObject("Car");
  root.addComponent<BoxCollider>();
  RigidBody& body = root.addComponent<RigidBody>();
  body.useGravity = false;
  GameObject& marker = scene.createObject("Marker", &root);
  marker.transform().setLocalPosition({0, -0.4f, 0.3f});
  // With the car moved and turned, the marker's world position and its position in the car's frame
  // differ. A centre of mass taken in world space would fail the check.
  root.transform().setPositionAndRotation({10, 2, 0}, Quat::euler(0, 90, 0));
  auto& changer = root.addComponent<CenterOfMassChanger>();
  changer.target = Ref<GameObject>(&marker);
  frames(1);
  EXPECT_EQ(changer.body(), &body);
  EXPECT_NEAR(Vec3::distance(body.centerOfMass, {0, -0.4f, 0.3f}), 0.0f, 1e-5f);
  // Moving the marker after the start shows that it is read again while running and not just once.
  marker.transform().setLocalPosition({0.2f, -0.4f, 0.3f});
  frames(1);
  EXPECT_NEAR(body.centerOfMass.x, 0.2f, 1e-5f);

  // On a child object the body is found above it; the marker is taken in the child's frame.
  GameObject& child = scene.createObject("Rig", &root);
  // Seen from a child 1 m up, the marker at y = -0.4 lies at -0.4 - 1 = -1.4. The other two axes
  // are unchanged.
  child.transform().setLocalPosition({0, 1, 0});
  auto& onChild = child.addComponent<CenterOfMassChanger>();
  onChild.target = Ref<GameObject>(&marker);
  // Both behaviours would otherwise write to the same body's centre of mass, and the result would
  // depend on which ran last.
  changer.setEnabled(false);
  frames(1);
  EXPECT_EQ(onChild.body(), &body);
  EXPECT_NEAR(Vec3::distance(body.centerOfMass, {0.2f, -1.4f, 0.3f}), 0.0f, 1e-5f);
}

// ---- Suspension part records ---------------------------------------------------------------

TEST_F(Showcase, SuspensionRecordsReadAndWriteBackAsTheyStand) {
  // Ids 2 and 3 belong to the car's children. A reference with just an id yields the object, and
  // one that also names a type yields that component on it. Fields left out of a record are
  // allowed.
  const nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
    {"id": 1, "name": "Car", "components": [
      {"type": "SuspensionParts",
       "frontWheels": [{"wheel": {"ref": 2}, "wheelCollider": {"ref": 2, "type": "WheelCollider"},
                        "springRestScale": [1, 0.8, 1], "travel": 0.12, "grounded": true,
                        "colliderRotation": [0, 0.7071068, 0, 0.7071068]}],
       "otherElements": {"steeringWheel": {"ref": 3}, "steeringWheelAngle": 270},
       "offroadControllerWheels": [{"steered": true, "brakeTorque": 1500}],
       "otherOffroadElements": {"tieRods": [{"ref": 3}, null]}}],
     "children": [{"id": 2, "name": "Wheel FL", "components": [{"type": "WheelCollider"}]},
                  {"id": 3, "name": "Steering Wheel"}]}]})");
  ASSERT_TRUE(scene.loadObjects(doc, "suspension.json"));
  const SuspensionParts* parts = scene.find("Car")->getComponent<SuspensionParts>();
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->frontWheels.size(), 1u);
  const FrontWheel& fl = parts->frontWheels[0];
  EXPECT_EQ(fl.wheel.get(), scene.find("Wheel FL"));
  EXPECT_EQ(fl.wheelCollider.get(), scene.find("Wheel FL")->getComponent<WheelCollider>());
  EXPECT_FLOAT_EQ(fl.travel, 0.12f);
  EXPECT_TRUE(fl.grounded);
  EXPECT_FLOAT_EQ(fl.springRestScale.y, 0.8f);
  EXPECT_EQ(parts->otherElements.steeringWheel.get(), scene.find("Steering Wheel"));
  EXPECT_FLOAT_EQ(parts->otherElements.steeringWheelAngle, 270.0f);
  EXPECT_TRUE(parts->offroadControllerWheels[0].steered);
  // The null entry must keep its place in the list as an empty reference; dropping it would move
  // later entries to other indices.
  ASSERT_EQ(parts->otherOffroadElements.tieRods.size(), 2u);
  EXPECT_FALSE(parts->otherOffroadElements.tieRods[1]);

  // Written out and read again, the records come back the same.
  const nlohmann::json written = scene.writeDocument();
  Scene& again = engine.newScene("Again");
  ASSERT_TRUE(again.loadObjects(written, "written.json"));
  EXPECT_EQ(again.writeDocument(), written);

  nlohmann::json misspelt = doc;
  // A key that no field matches must fail the load, and the message has to name it so that the
  // typing error can be found. A copy is changed to leave `doc` as it is.
  misspelt["objects"][0]["components"][0]["frontWheels"][0]["travle"] = 0.1;
  const Status bad = engine.newScene("Bad").loadObjects(misspelt, "bad.json");
  EXPECT_FALSE(bad);
  EXPECT_NE(bad.message().find("travle"), std::string::npos) << bad.message();
}

// ---- The scene -----------------------------------------------------------------------------

TEST_F(Showcase, TheSceneDrivesOnTheKeyboardAndEscapeGoesBackToTheGarage) {
  Status s = engine.loadSceneNow("Showcase");
  ASSERT_TRUE(s) << s.message();
  // Looked up through the engine because `scene` was bound to the "Rig" scene, not to the one just
  // loaded.
  GameObject* player = engine.scene().find("Player");
  ASSERT_NE(player, nullptr);
  const auto* rig = player->getComponent<SimpleCarController>();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->wheels.size(), 4u);
  // The car settles before its start position is taken, so the distance measured afterwards comes
  // from driving and not from dropping onto its springs.
  frames(50);
  const Vec3 start = player->transform().position();
  input.injectKeyDown(Key::UpArrow);
  frames(150);
  input.injectKeyUp(Key::UpArrow);
  EXPECT_GT(Vec3::distance(start, player->transform().position()), 5.0f);
  input.injectKeyDown(Key::Escape);
  // The change of scene is checked after two frames, not straight after the key press.
  frames(2);
  EXPECT_EQ(engine.activeSceneName(), "Garage");
}

}  // namespace
}  // namespace racer
