// The free-roam scene: a car to drive, and a way back to the garage.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_registry.h"
#include "platform/animation/clip_player.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"
#include "data/playable_vehicles.h"
#include "platform/store/progress_store.h"
#include "props/viewer_switch.h"
#include "presentation/race_camera.h"
#include "vehicle/car_body.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_user_control.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

// Loads the real "FreeRoam" scene and plays it through injected keys, axis overrides and direct
// calls on the viewer switch. The tests follow the car, the crate, the barn doors and the active
// camera by object name while stepping the engine. The constructor loads the scene before each
// test body, and one test loads it again for every stored car number. Time passes only through
// engine steps, so waits and time limits are counted in 0.02 s frames.
struct FreeRoam : ::testing::Test {
  // The engine member is built before this body runs, although it is declared below. Game types
  // are registered before the load, which has to create their components. The check is an EXPECT
  // because a fatal gtest assertion cannot be used in a constructor.
  FreeRoam() {
    registerGameTypes();
    Status s = engine.loadSceneNow("FreeRoam");
    EXPECT_TRUE(s) << s.message();
  }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number does not
    // lose one: 0.1 s gives 5 frames and 3 s gives 150.
    for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine.step();
  }
};

TEST_F(FreeRoam, TheCarDrivesOnTheKeyboard) {
  GameObject* car = engine.scene().find("Player");
  ASSERT_NE(car, nullptr);
  // Lets the car settle first, so that the distance measured is from driving and not from the drop
  // onto its wheels.
  run(1.0);
  Vec3 start = car->transform().position();
  Input::get().injectKeyDown(Key::UpArrow);
  run(3.0);
  Input::get().injectKeyUp(Key::UpArrow);
  engine.step();
  Vec3 end = car->transform().position();
  EXPECT_GT(Vec3::distance(start, end), 10.0f);
  // The lower bound catches a car that falls through the road, which could also cover the distance
  // above.
  EXPECT_GT(end.y, -1.0f) << "the car stays on the ground";
}

TEST_F(FreeRoam, TheCarChosenInTheGarageIsTheOneDrivenInItsOwnPaint) {
  const auto& cars = *engine.assets().get<PlayableVehicles>("PlayableVehicles");
  struct Case {
    int stored, placed;
  };
  // A car number the list does not have (a damaged save) gives car 0.
  for (const Case c : {Case{2, 2}, Case{4, 4}, Case{0, 0}, Case{99, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.stored);
    // The number must be stored before the load, because loading the scene is what places the
    // chosen car.
    engine.store().setInt("Vehicle Number", c.stored);
    ASSERT_TRUE(engine.loadSceneNow("FreeRoam"));
    Scene& scene = engine.scene();
    GameObject* car = scene.find("Player");
    ASSERT_NE(car, nullptr);
    const CarController* drive = car->getComponent<CarController>();
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->vehicleNumber, c.placed);
    // Compares pointers, so the car must use the very material in the list and not a lookalike.
    // The index is the placed number, which stays in range even for the stored 99 and -1.
    EXPECT_EQ(car->getComponent<CarBody>()->paint.get(), cars.carMaterial[size_t(c.placed)].get());
    EXPECT_EQ(scene.findComponents<CarController>().size(), 1u);  // only the chosen car
    // The links checked below are read after two frames, once the scene's objects have had time to
    // connect to the placed car.
    engine.step();
    engine.step();
    // The door sensor rides on it, the viewer switch drives it, the camera follows it.
    EXPECT_EQ(scene.find("Player Sensor")->transform().parentObject(), car);
    EXPECT_EQ(scene.findComponents<ViewerSwitch>().front()->car.get(), car);
    EXPECT_EQ(scene.findComponents<RaceCamera>().front()->car.get(), car);
  }
}

TEST_F(FreeRoam, EscapeGoesBackToTheGarage) {
  engine.step();
  Input::get().injectKeyDown(Key::Escape);
  // The scene change is not expected at once; two frames are allowed for the key to be seen and
  // the garage to load.
  engine.step();
  engine.step();
  EXPECT_EQ(engine.activeSceneName(), "Garage");
}

TEST_F(FreeRoam, DrivingDownTheStraightBreaksTheCrateAndOpensTheBarn) {
  ClipPlayer* doors = engine.scene().find("Barn Doors")->getComponent<ClipPlayer>();
  ASSERT_NE(doors, nullptr);
  run(1.0);
  // The crate must be there at the start, or its absence later would prove nothing.
  EXPECT_NE(engine.scene().find("Crate"), nullptr);
  EXPECT_FALSE(doors->isPlaying());
  EXPECT_FLOAT_EQ(doors->normalizedTime(), 0.0f) << "shut before anyone comes";
  Input::get().injectKeyDown(Key::UpArrow);
  GameObject* car = engine.scene().find("Player");
  bool broke = false, opened = false;
  float highest = 0.0f;
  // Gives up after 750 frames, or 15 s, and stops as soon as both events have been seen.
  for (int i = 0; i < 750 && !(broke && opened); ++i) {
    engine.step();
    // Both flags latch, so the crate and the doors may react in either order and on different
    // frames. A broken crate is recognised by its name no longer being found.
    broke = broke || engine.scene().find("Crate") == nullptr;
    opened = opened || doors->normalizedTime() > 0.5f;
    // The peak is tracked on every frame, since a short jump would be over by the time the loop
    // ends.
    highest = std::max(highest, car->transform().position().y);
  }
  EXPECT_TRUE(broke) << "the crate in the car's way breaks";
  EXPECT_NE(engine.scene().find("Crate Pieces"), nullptr);
  EXPECT_TRUE(opened) << "the barn's doors open as the car comes up";
  EXPECT_LT(highest, 2.5f) << "the car rolls over the pieces; they never throw it into the air";
}

TEST_F(FreeRoam, GetOutWalkIntoTheBarnFlyAboutAndGetBackIn) {
  Scene& scene = engine.scene();
  Input& input = Input::get();
  GameObject* car = scene.find("Player");
  ViewerSwitch* viewers = scene.find("Free Roam")->getComponent<ViewerSwitch>();
  ClipPlayer* doors = scene.find("Barn Doors")->getComponent<ClipPlayer>();
  // Looks the label up on every call, so it returns the text as it stands after the latest mode
  // change.
  auto label = [&](const char* name) { return scene.find(name)->getComponent<Text>()->text; };
  run(0.5);
  EXPECT_EQ(label("Get Out Button Label"), "Get Out");

  input.injectKeyDown(Key::F);  // out of the car
  run(0.1);
  input.injectKeyUp(Key::F);
  EXPECT_EQ(viewers->mode(), ViewerSwitch::Mode::Walking);
  GameObject* walker = scene.find("Walker");
  ASSERT_NE(walker, nullptr);
  EXPECT_LT(Vec3::distance(walker->transform().position(), car->transform().position()), 3.0f);
  // The walker's view comes from a camera on its first child, which has to become the scene's main
  // camera.
  EXPECT_EQ(Camera::main(scene), scene.find("Walker")->transform().child(0)->gameObject().getComponent<Camera>());
  EXPECT_FALSE(car->getComponent<CarUserControl>()->enabled());
  // A plain find returns null for the hidden controls, and finds them again once the car is
  // driven.
  EXPECT_EQ(scene.find("Car Input"), nullptr) << "the pedals hide while walking";
  EXPECT_TRUE(input.touchMoveLook());
  EXPECT_TRUE(input.cursorLocked());
  EXPECT_EQ(label("Get Out Button Label"), "Get In");

  // The override holds the axis forward without a key, for at most 500 frames or 10 s.
  input.setAxisOverride("Vertical", 1.0f);  // walk up the road into the barn's trigger
  bool opened = false;
  for (int i = 0; i < 500 && !opened; ++i) {
    engine.step();
    opened = doors->normalizedTime() > 0.2f;
  }
  // Cleared before the mode changes again, so the forward input does not carry over into flying or
  // driving.
  input.clearAxisOverride("Vertical");
  EXPECT_TRUE(opened) << "walking up to the barn opens its doors";
  // The forward input moved the walker alone: the car is still near its starting place.
  EXPECT_LT(Vec3::distance(car->transform().position(), {0, 0.6f, 105}), 2.0f) << "the parked car stays";

  // Copied before the switch, because the main camera is a different object afterwards.
  const Vec3 view = Camera::main(scene)->transform().position();
  input.injectKeyDown(Key::G);  // the free camera takes over where the view is
  // A single frame leaves the free camera almost no time to move, so the distance check compares
  // its starting place with the old view.
  run(0.02);
  input.injectKeyUp(Key::G);
  EXPECT_EQ(viewers->mode(), ViewerSwitch::Mode::Flying);
  EXPECT_EQ(Camera::main(scene), scene.find("Free Camera")->getComponent<Camera>());
  EXPECT_LT(Vec3::distance(Camera::main(scene)->transform().position(), view), 0.5f);
  EXPECT_EQ(label("Free Camera Button Label"), "Back");
  // The mode is checked without a step in between, so the direct call has to switch it
  // immediately.
  viewers->toggleFreeCamera();  // back to walking
  EXPECT_EQ(viewers->mode(), ViewerSwitch::Mode::Walking);

  // Getting back in must undo everything getting out changed: the checks below mirror the earlier
  // ones for car control, pedals, walker, touch look, cursor lock and label.
  viewers->toggleGetOut();  // back in: the car drives again
  run(0.1);
  EXPECT_EQ(viewers->mode(), ViewerSwitch::Mode::Driving);
  EXPECT_TRUE(car->getComponent<CarUserControl>()->enabled());
  EXPECT_NE(scene.find("Car Input"), nullptr);
  EXPECT_EQ(scene.find("Walker"), nullptr);
  EXPECT_FALSE(input.touchMoveLook());
  EXPECT_FALSE(input.cursorLocked());
  EXPECT_EQ(label("Get Out Button Label"), "Get Out");
}

}  // namespace
}  // namespace racer
