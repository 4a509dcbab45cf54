// Self-righting: a car stuck on its side or roof is put back on its wheels after the wait,
// lifted 1 m with its heading kept; a car still moving is left alone.
#include <optional>

#include "drive_test_support.h"
#include "platform/time/time.h"
#include "vehicle/car_self_righting.h"

namespace racer::test {
namespace {

struct CarSelfRightingTest : DriveWorld {};

TEST_F(CarSelfRightingTest, StuckCarsAreRightedAfterTheWaitAndMovingOnesAreNot) {
  struct Case {
    const char* what;
    float rollDeg;
    float speed;  // m/s, kept constant (no gravity, no ground)
    bool righted;
  };
  const Case cases[] = {
      {"on its roof at rest", 180.0f, 0.0f, true},
      {"on its side at rest", 95.0f, 0.0f, true},
      {"on its roof, sliding slowly", 180.0f, 0.9f, true},
      {"rolling over at 1.5 m/s", 180.0f, 1.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& car = buildReferenceCar(scene, {0, 50, 0}, Quat::euler(0, 30, 0));
    RigidBody& body = *car.getComponent<RigidBody>();
    body.useGravity = false;
    body.canSleep = false;
    CarSelfRighting& righting = car.addComponent<CarSelfRighting>();
    simulate(0.5);  // upright: every frame is a good one

    const float tippedAt = Time::time();
    car.transform().setRotation(Quat::euler(0, 30, c.rollDeg));
    body.setVelocity(Vec3{c.speed, 0, 0});
    body.setAngularVelocity(Vec3::zero());
    std::optional<float> rightedAt;
    Vec3 before = car.transform().position();
    for (int frame = 0; frame < 300 && !rightedAt; ++frame) {
      before = car.transform().position();
      body.setAngularVelocity(Vec3::zero());
      engine.step();
      if (car.transform().up().y > 0.99f) rightedAt = Time::time();
    }
    EXPECT_EQ(rightedAt.has_value(), c.righted);
    if (rightedAt) {
      EXPECT_GT(*rightedAt, tippedAt + 3.0f);
      EXPECT_LE(*rightedAt, tippedAt + 3.0f + 0.021f);
      const Vec3 now = car.transform().position();
      EXPECT_NEAR(now.y - before.y, 1.0f, 1e-3f);
      const Vec3 fwd = car.transform().forward();
      EXPECT_NEAR(fwd.x, std::sin(30.0f * 3.14159265f / 180.0f), 1e-3f);
      EXPECT_NEAR(fwd.z, std::cos(30.0f * 3.14159265f / 180.0f), 1e-3f);
    } else {
      EXPECT_LT(car.transform().up().y, 0.0f);
      EXPECT_NEAR(righting.lastOkTime(), Time::time(), 1e-4f);
    }
    scene.destroyImmediate(car);
  }
}

}  // namespace
}  // namespace racer::test
