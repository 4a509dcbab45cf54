// The player's input on the "Player Car" template: the smoothed axes reach move()
// as (h, v, v, 0) — steering, throttle, brake or reverse, never the handbrake.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/text.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_user_control.h"
#include "support/test_track.h"

namespace racer {
namespace {

// Drives an instantiated "Player Car" through the input axes and reads the outcome from its
// controller and wheel colliders. The constructor registers the types, lays a floor and dashboard,
// places the car and lets it settle for a second. Each test then sets both axes with hold(),
// advances the engine and checks steering, torques, gear label or speed.
struct CarUserControlTest : ::testing::Test {
  CarUserControlTest() {
    registerGameTypes();
    buildTiledFloor(scene, -50.0f, 50.0f, -50.0f, 50.0f);
    // The dashboard objects go in before the car, so they already exist when its start-up runs in
    // the first step.
    buildDashboard(scene);
    auto* tmpl = engine.assets().get<ObjectTemplate>("Player Car");
    EXPECT_NE(tmpl, nullptr);
    car = &scene.instantiate(*tmpl, {0.0f, 0.7f, 0.0f}, Quat::identity());
    controller = car->getComponent<CarController>();
    body = car->getComponent<RigidBody>();
    simulate(1.0);  // settle on the springs with the throttle released
  }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Input Test");
  GameObject* car = nullptr;
  CarController* controller = nullptr;
  RigidBody* body = nullptr;

  void simulate(double seconds) {
    // A step stands for 0.02 s. Adding 0.5 rounds to the nearest count, so a quotient a hair under
    // a whole number does not lose a step: 0.5 s gives 25 steps.
    for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine.step();
  }
  // The overrides stay in force over later steps, so one call followed by simulate() keeps a pedal
  // down. Both axes are written on each call, which clears whatever the previous call held.
  void hold(float horizontal, float vertical) {
    Input::get().setAxisOverride("Horizontal", horizontal);
    Input::get().setAxisOverride("Vertical", vertical);
  }
  WheelCollider* wheel(int slot) { return controller->wheelColliders[size_t(slot)].get(); }
  std::string gearLabel() const { return controller->gearLabel(); }
};

TEST_F(CarUserControlTest, FullLeftWithoutThrottleOnlySteers) {
  hold(-1.0f, 0.0f);
  engine.step();
  // At a standstill the whole steering range is available.
  EXPECT_NEAR(controller->currentSteerAngle(), -controller->maximumSteerAngle, 0.01f);
  // Slots 0 and 1 are the steered wheels, and both take the controller's angle unchanged.
  EXPECT_FLOAT_EQ(wheel(0)->steerAngle, controller->currentSteerAngle());
  EXPECT_FLOAT_EQ(wheel(1)->steerAngle, controller->currentSteerAngle());
  EXPECT_FLOAT_EQ(controller->accelInput(), 0.0f);
  EXPECT_FLOAT_EQ(controller->brakeInput(), 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(wheel(i)->motorTorque, 0.0f) << i;
}

TEST_F(CarUserControlTest, PullingBackFromStandstillReverses) {
  hold(0.0f, -1.0f);
  engine.step();
  EXPECT_FLOAT_EQ(controller->brakeInput(), 1.0f);
  EXPECT_TRUE(controller->reversing);
  for (int i = 0; i < 4; ++i) {
    // Each wheel gets the full reverse torque, not a quarter of it, and the brakes must be off
    // although brakeInput() is 1: the same pedal value means reverse at a standstill.
    EXPECT_FLOAT_EQ(wheel(i)->motorTorque, -controller->reverseTorque) << i;
    EXPECT_FLOAT_EQ(wheel(i)->brakeTorque, 0.0f) << i;
  }
  EXPECT_EQ(gearLabel(), "R");
  simulate(2.0);
  EXPECT_LT(Vec3::dot(body->velocity(), car->transform().forward()), -1.0f);  // going backwards
}

TEST_F(CarUserControlTest, PullingBackAtSpeedBrakesUntilFiveMph) {
  hold(0.0f, 1.0f);
  simulate(3.0);
  ASSERT_GT(controller->currentSpeed(), 20.0f);
  // gearNum() counts from zero and the label from one, so gear number 0 reads "1".
  EXPECT_EQ(gearLabel(), std::to_string(controller->gearNum() + 1));
  hold(0.0f, -1.0f);
  bool reversedAbove5 = false;
  // The cap of 300 steps allows 6 s of braking. If the car has not slowed by then, the last check
  // fails instead of the loop running on.
  for (int i = 0; i < 300 && controller->currentSpeed() > 5.5f; ++i) {
    engine.step();
    if (controller->reversing) reversedAbove5 = true;
    EXPECT_FLOAT_EQ(wheel(0)->brakeTorque, controller->brakeTorque * controller->brakeInput());
  }
  EXPECT_FALSE(reversedAbove5);
  EXPECT_LE(controller->currentSpeed(), 5.5f);
}

TEST_F(CarUserControlTest, DisabledInputSendsNothing) {
  // The car has already had its settling second with neutral axes, so zero readings below mean
  // that the full axes held next never reached the controller.
  car->getComponent<CarUserControl>()->setEnabled(false);
  hold(1.0f, 1.0f);
  simulate(0.5);
  EXPECT_FLOAT_EQ(controller->accelInput(), 0.0f);
  EXPECT_FLOAT_EQ(controller->currentSteerAngle(), 0.0f);
}

}  // namespace
}  // namespace racer
