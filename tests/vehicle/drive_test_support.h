#pragma once
// A floor, a car and simulate(seconds) for the drive-model tests. The car is the
// physics layer's reference car (1000 kg box on four wheels) with a CarController
// of known, round tuning, four wheel meshes and four WheelEffects, so that a test
// can read exactly what move() wrote into the wheel colliders.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "game/game_registry.h"
#include "platform/physics/reference_car.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "presentation/car_dashboard.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel_effects.h"

namespace racer::test {

constexpr float kMphPerMps = CarController::kMphPerMps;
constexpr float kFloatMax = std::numeric_limits<float>::max();

/// Round tuning; tests change what they need before the first frame.
inline void applyTestTuning(CarController& c) {
  c.driveType = CarDriveType::FourWheelDrive;
  c.speedType = SpeedType::Mph;
  c.topSpeed = 100.0f;
  c.fullTorqueOverAllWheels = 1000.0f;
  c.reverseTorque = 300.0f;
  c.brakeTorque = 800.0f;
  c.maxHandbrakeTorque = 5.0f;  // replaced at start-up by the largest float
  c.downforce = 100.0f;
  c.revRangeBoundary = 1.0f;
  c.slipLimit = 0.3f;
  c.centreOfMassOffset = Vec3{0.0f, -0.3f, 0.0f};
  c.steerSensitivity = 0.5f;
  c.maximumSteerAngle = 30.0f;
  c.steerAngleAtMaxSpeed = 10.0f;
  c.steerHelper = 0.0f;
  c.tractionControl = 0.0f;
  c.playerCar = false;
  c.autoFindSpeedText = c.autoFindGearText = c.autoFindRpmSlider = c.autoFindDistanceMetricText =
      false;
}

struct DriveWorld : ::testing::Test {
  DriveWorld() { registerGameTypes(); }

  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Drive Test");

  void simulate(double seconds) {
    for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine.step();
  }

  void buildFloor() { buildFlatFloor(scene, 200.0f); }

  /// The dashboard objects a player's car looks up (any subset may be left out).
  void buildDashboard(bool nitroSlider = true) {
    for (const char* name : {"Speed Text", "MPH Text", "Gear Text"})
      scene.createObject(name).addComponent<Text>();
    scene.createObject("RPM Slider").addComponent<Slider>();
    if (nitroSlider) scene.createObject("Nitro Slider").addComponent<Slider>().maxValue = 100.0f;
  }

  struct Car {
    GameObject* root = nullptr;
    CarController* controller = nullptr;
    RigidBody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};
    std::array<WheelEffects*, 4> effects{};
  };

  /// A car resting on the floor at `position` (root height filled in), tuned by `tune` before
  /// its start-up. The car is created inactive and switched on after tuning, so its
  /// behaviours come alive with the tuned values.
  template <class Tune>
  Car makeCar(Tune&& tune, Vec3 position = {}, float yawDeg = 0.0f) {
    position.y = ReferenceCar::kRideHeight + 0.02f;
    Car car;
    car.root = &buildReferenceCar(scene, position, Quat::euler(0.0f, yawDeg, 0.0f));
    car.root->setActive(false);
    car.body = car.root->getComponent<RigidBody>();
    car.body->canSleep = false;
    car.controller = &car.root->addComponent<CarController>();
    applyTestTuning(*car.controller);
    car.wheels = ReferenceCar::wheels(*car.root);
    for (int i = 0; i < 4; ++i) {
      car.effects[i] = &car.wheels[i]->gameObject().addComponent<WheelEffects>();
      GameObject& mesh = scene.createObject(std::string("Wheel Mesh ") + char('0' + i), car.root);
      car.controller->wheelColliders[i] = car.wheels[i];
      car.controller->wheelEffects[i] = car.effects[i];
      car.controller->wheelMeshes[i] = &mesh;
    }
    tune(*car.controller, car);
    car.root->setActive(true);
    return car;
  }
  Car makeCar(Vec3 position = {}) {
    return makeCar([](CarController&, Car&) {}, position);
  }

  /// Gives a car (before its start-up) the dashboard that shows its read-outs.
  static CarDashboard& addDashboard(CarController& c) {
    CarDashboard& d = c.gameObject().addComponent<CarDashboard>();
    d.car = &c;
    return d;
  }

  /// Runs the start-up and lets the car settle on its springs.
  void settle(double seconds = 1.0) { simulate(seconds); }

  /// Sets the car moving at `mph` along its heading turned by `offsetDeg` about up.
  static void setSpeed(const Car& car, float mph, float offsetDeg = 0.0f) {
    const Vec3 dir = Quat::angleAxis(offsetDeg, Vec3::up()) * car.root->transform().forward();
    car.body->setVelocity(dir * (mph / kMphPerMps));
  }

  static void setMotor(const Car& car, float torque) {
    for (auto* w : car.wheels) w->motorTorque = torque;
  }
  static void setBrake(const Car& car, float torque) {
    for (auto* w : car.wheels) w->brakeTorque = torque;
  }
};

}  // namespace racer::test
