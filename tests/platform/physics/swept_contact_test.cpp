// Swept contacts: a fast body never ends a step on the far side of a thin static surface,
// whichever way it meets it, and is not held back by the surface it rides along.
#include <vector>

#include "physics_fixture.h"
#include "platform/physics/mesh_collider.h"
#include "platform/scene/game_object.h"

namespace racer::test {
namespace {

struct SweptContactTest : PhysicsTest {
  /// A one-sided wall like a track's fences: a single quad in the plane x = 0, 10 m tall.
  GameObject& makeWall() {
    GameObject& wall = scene.createObject("Fence");
    std::vector<Vec3> corners = {{0, 0, -30}, {0, 0, 30}, {0, 10, 30}, {0, 10, -30}};
    EXPECT_TRUE(wall.addComponent<MeshCollider>().setMesh(corners, {0, 1, 2, 0, 2, 3}));
    return wall;
  }
  /// A car's body: 1.86 x 0.6 x 4.4 m, 1000 kg, its centre of mass low, as the cars have it.
  GameObject& makeCar(const Vec3& position, float yaw, bool swept) {
    GameObject& car = makeBox("Car", position, {1.86f, 0.6f, 4.4f}, 1000);
    car.transform().setRotation(Quat::euler(0, yaw, 0));
    RigidBody& rb = body(car);
    rb.centerOfMass = {0, -0.45f, 0};
    rb.useGravity = false;
    rb.canSleep = false;
    rb.continuousCollision = swept;
    return car;
  }
};

TEST_F(SweptContactTest, AFastCarStaysOnItsSideOfAThinWall) {
  makeWall();
  struct Case {
    const char* what;
    float yaw;    // 90: nose first into the wall
    Vec3 velocity;
  };
  const Case cases[] = {
      {"nose first at 100 m/s", 90, {100, 0, 0}},
      {"side first at 100 m/s", 0, {100, 0, 0}},
      {"at 45 degrees, 100 m/s", 45, {70.7f, 0, 70.7f}},
      {"sliding sideways in at a shallow angle", 0, {30, 0, 95}},
      {"nose first at 200 m/s", 90, {200, 0, 0}},
      {"side first at 50 m/s", 0, {50, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& car = makeCar({-6, 3, 0}, c.yaw, true);
    simulate(0.02);
    body(car).setVelocity(c.velocity);
    simulate(0.5);
    EXPECT_LT(car.transform().position().x, 0.0f) << "the car's middle stays on the near side";
    EXPECT_LT(body(car).velocity().x, 1.0f) << "the wall stopped its way through";
    scene.destroy(car);
    simulate(0.02);
  }
}

TEST_F(SweptContactTest, WithoutSweptContactsTheCarGoesThrough) {
  // The fault the sweep is there for: side first at 100 m/s a car moves 2 m a step, more
  // than its width, and ends up beyond a wall of no thickness.
  makeWall();
  GameObject& car = makeCar({-6, 3, 0}, 0, false);
  simulate(0.02);
  body(car).setVelocity({100, 0, 0});
  simulate(0.5);
  EXPECT_GT(car.transform().position().x, 0.0f);
}

TEST_F(SweptContactTest, AFastCarDrivesOnAlongTheRoadAndTheWall) {
  // A car on its wheels rides 0.3 m above a road made of many narrow strips, some tilted up
  // a little like kerbs, its centre of mass a few centimetres from the road, scraping along a
  // wall. The sweep follows the
  // middle of the body, so neither the strips' edges nor the wall hold it back, at a racing
  // speed or faster than its length each step.
  floor.setActive(false);
  makeWall();
  GameObject& road = scene.createObject("Road");
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  for (int i = 0; i <= 100; ++i) {
    // Every other strip rises 3 cm towards the wall, as a kerb does.
    const float kerb = i % 2 == 0 ? 0.03f : 0.0f;
    vertices.push_back({-12, 0, -100 + 2.0f * float(i)});
    vertices.push_back({0, kerb, -100 + 2.0f * float(i)});
    if (i == 0) continue;
    const uint32_t a = uint32_t(2 * i - 2), b = a + 1, c = a + 3, d = a + 2;
    indices.insert(indices.end(), {a, d, c, a, c, b});
  }
  ASSERT_TRUE(road.addComponent<MeshCollider>().setMesh(vertices, indices));
  for (float speed : {30.0f, 150.0f}) {
    SCOPED_TRACE(speed);
    GameObject& car = makeCar({-0.94f, 0.6f, -90}, 0, true);
    simulate(0.02);
    body(car).setVelocity({0, 0, speed});
    simulate(0.4);
    EXPECT_NEAR(car.transform().position().z, -90 + speed * 0.4f, 0.5f);
    EXPECT_NEAR(body(car).velocity().z, speed, 1.0f);
    scene.destroy(car);
    simulate(0.02);
  }
}

TEST_F(SweptContactTest, AFallingCarLandsOnTheRoadInsteadOfGoingThrough) {
  GameObject& road = scene.createObject("Road");
  std::vector<Vec3> corners = {{-30, 20, -30}, {-30, 20, 30}, {30, 20, 30}, {30, 20, -30}};
  ASSERT_TRUE(road.addComponent<MeshCollider>().setMesh(corners, {0, 1, 2, 0, 2, 3}));
  GameObject& car = makeCar({0, 24, 0}, 0, true);
  simulate(0.02);
  body(car).setVelocity({0, -150, 0});
  simulate(0.5);
  EXPECT_GT(car.transform().position().y, 20.0f);
}

}  // namespace
}  // namespace racer::test
