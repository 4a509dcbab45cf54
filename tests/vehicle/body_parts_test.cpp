// Body details: a mudguard turns with the front wheels about its own vertical axis; a
// suspension part follows its wheel's travel; a fitted part sits on its body anchor.
#include "drive_test_support.h"
#include "vehicle/anchor_mount.h"
#include "vehicle/mudguard.h"
#include "vehicle/suspension.h"

namespace racer::test {
namespace {

struct BodyPartsTest : DriveWorld {};

TEST_F(BodyPartsTest, MudguardTurnsBySteerAngleAboutItsOwnVerticalAxis) {
  buildFloor();
  // Tilted start pose, so turning about the car's up would give a different answer.
  const Quat start = Quat::euler(15.0f, 5.0f, -10.0f);
  Mudguard* guard = nullptr;
  Car car = makeCar([&](CarController&, Car& c) {
    GameObject& part = scene.createObject("Mudguard FL", c.root);
    part.transform().setLocalRotation(start);
    guard = &part.addComponent<Mudguard>();
    guard->carController = c.controller;
  });
  settle(0.2);
  struct Case {
    float steering;  // input; 30 deg at full lock at standstill
    float angle;     // expected steer angle (deg)
  };
  for (const Case c : {Case{-2.0f / 3.0f, -20.0f}, Case{0.5f, 15.0f}, Case{0.0f, 0.0f}}) {
    car.controller->move(c.steering, 0.0f, 0.0f, 0.0f);
    const float steer = car.controller->currentSteerAngle();
    ASSERT_NEAR(steer, c.angle, 0.05f);  // the car creeps a little on its springs
    engine.step();
    const Quat expected = start * Quat::euler(0.0f, steer, 0.0f);
    EXPECT_LT(Quat::angle(guard->transform().localRotation(), expected), 0.01f) << c.angle;
  }
  EXPECT_LT(Quat::angle(guard->transform().localRotation(), start), 0.01f);
}

TEST_F(BodyPartsTest, SuspensionPartFollowsItsWheelsTravel) {
  GameObject& car = scene.createObject("Car");
  GameObject& wheel = scene.createObject("Wheel Mesh", &car);
  wheel.transform().setLocalPosition({0.8f, -0.35f, 1.3f});
  GameObject& calliper = scene.createObject("Calliper", &car);
  calliper.transform().setLocalPosition({0.7f, -0.3f, 1.2f});
  calliper.addComponent<Suspension>().wheel = &wheel;
  engine.step();
  wheel.transform().setLocalPosition({0.8f, -0.25f, 1.3f});  // 10 cm of bump
  engine.step();
  EXPECT_LT((calliper.transform().localPosition() - Vec3{0.7f, -0.2f, 1.2f}).length(), 1e-5f);
}

TEST_F(BodyPartsTest, AnchorMountPutsAPartOnItsAnchorKeepingItsPlaceInTheTree) {
  GameObject& car = scene.createObject("Car");
  car.transform().setPositionAndRotation({5, 1, -3}, Quat::euler(0, 40, 0));
  GameObject& anchor = scene.createObject("Steering Wheel Anchor", &car);
  anchor.transform().setLocalPosition({-0.4f, 0.3f, 0.2f});
  anchor.transform().setLocalRotation(Quat::euler(25, 0, 0));  // tilted with the column
  GameObject& group = scene.createObject("Cockpit", &car);
  auto part = [&](const char* name, bool carAxes, const char* anchorName = "Steering Wheel Anchor") {
    GameObject& o = scene.createObject(name, &group);
    o.transform().setLocalPosition({0, 0.1f, 0.2f});
    o.transform().setLocalRotation(Quat::euler(10, 0, 0));
    auto& m = o.addComponent<AnchorMount>();
    m.anchor = anchorName;
    m.alignWithCar = carAxes;
    return &o;
  };
  GameObject* wheel = part("Wheel", false);
  GameObject* gauges = part("Gauges", true);
  GameObject* kept = part("Kept", false, "Roof Anchor");
  GameObject* hidden = part("Hidden", false, "Exhaust Anchor 2");
  hidden->getComponent<AnchorMount>()->hideWithoutAnchor = true;
  engine.step();
  const Transform& a = anchor.transform();
  // In the anchor's axes: the offset runs along the tilted column, the rotation adds to it.
  EXPECT_LT((wheel->transform().position() - a.transformPoint({0, 0.1f, 0.2f})).length(), 1e-5f);
  EXPECT_LT(Quat::angle(wheel->transform().rotation(), a.rotation() * Quat::euler(10, 0, 0)), 0.01f);
  // In the car's axes: only the anchor's place counts.
  const Quat carAxes = car.transform().rotation();
  EXPECT_LT((gauges->transform().position() - (a.position() + carAxes * Vec3{0, 0.1f, 0.2f})).length(), 1e-5f);
  EXPECT_LT(Quat::angle(gauges->transform().rotation(), carAxes * Quat::euler(10, 0, 0)), 0.01f);
  // Both stay in their group; a body without the anchor keeps the authored pose or hides it.
  EXPECT_EQ(wheel->transform().parentObject(), &group);
  EXPECT_EQ(kept->transform().localPosition(), (Vec3{0, 0.1f, 0.2f}));
  EXPECT_TRUE(kept->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
}

}  // namespace
}  // namespace racer::test
