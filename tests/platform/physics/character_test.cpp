// The character mover: falling, walking, walls, slopes of the floor, steps.
#include "physics_fixture.h"
#include "platform/physics/character_controller.h"
#include "platform/scene/game_object.h"

namespace racer::test {
namespace {

/// Walks its character with simpleMove every physics step.
class Walker : public Behaviour {
 public:
  // In m/s; stays in force until a test assigns another value, so a walker keeps pushing against
  // whatever stops it.
  Vec3 velocity;
  void onFixedUpdate() override { getComponent<CharacterController>()->simpleMove(velocity); }
};

struct CharacterTest : PhysicsTest {
  CharacterTest() {
    // The fixture is constructed anew for each test while the type registry is shared, so the
    // static flag lets only the first construction add the type.
    static bool registered = false;
    if (!registered) TypeRegistry::instance().add<Walker>("Walker");
    registered = true;
  }
  /// A 2 m capsule whose object stands at its feet.
  GameObject& makeCharacter(const Vec3& feet) {
    GameObject& o = scene.createObject("Walker");
    o.transform().setPosition(feet);
    // The centre sits 1 m above the object's origin, half the capsule's height, so position().y
    // reads as the height of the feet.
    o.addComponent<CharacterController>().center = {0, 1, 0};
    o.addComponent<Walker>();
    return o;
  }
  static CharacterController& cc(GameObject& o) { return *o.getComponent<CharacterController>(); }
  static Walker& walker(GameObject& o) { return *o.getComponent<Walker>(); }
};

TEST_F(CharacterTest, FallsOntoTheFloorAndStaysGrounded) {
  GameObject& man = makeCharacter({0, 3, 0});
  simulate(0.2);
  // Free fall covers only about 0.2 m in 0.2 s and reaches roughly 2 m/s, so it is still well
  // above the floor.
  EXPECT_FALSE(cc(man).isGrounded());
  EXPECT_LT(cc(man).verticalSpeed(), -1.0f) << "falls ever faster";
  simulate(1.5);
  EXPECT_TRUE(cc(man).isGrounded());
  EXPECT_NEAR(man.transform().position().y, 0.0f, 0.03f);
  EXPECT_EQ(cc(man).verticalSpeed(), 0.0f);
  // Stepping singly checks the grounded flag after every step; one longer simulate would show only
  // the last state.
  for (int i = 0; i < 20; ++i) {
    engine.step();
    EXPECT_TRUE(cc(man).isGrounded()) << "no flicker while standing";
  }
}

TEST_F(CharacterTest, WalksAndStopsAtAWall) {
  makeBox("Wall", {3, 1, 0}, {1, 2, 10});  // face at x = 2.5
  GameObject& man = makeCharacter({0, 0.05f, 0});
  simulate(0.3);
  walker(man).velocity = {2, 0, 0};
  simulate(0.5);
  // 2 m/s for 0.5 s gives 1 m, still short of the wall, which stops the centre at x = 2.
  EXPECT_NEAR(man.transform().position().x, 1.0f, 0.06f);
  EXPECT_TRUE(cc(man).isGrounded());
  simulate(2);
  EXPECT_NEAR(man.transform().position().x, 2.5f - 0.5f, 0.04f) << "stops one radius from the face";
  EXPECT_TRUE(cc(man).collisionFlags() & CharacterController::Sides);
  EXPECT_NEAR(man.transform().position().y, 0.0f, 0.03f) << "walls never lift it";

  // Walking into the wall at an angle slides along it.
  walker(man).velocity = {2, 0, 2};
  // Measured from here because only the z part of the velocity can still move it: 2 m/s for 0.5 s
  // is 1 m.
  const float z0 = man.transform().position().z;
  simulate(0.5);
  EXPECT_NEAR(man.transform().position().z - z0, 1.0f, 0.06f);
  EXPECT_LT(man.transform().position().x, 2.5f - 0.5f + 0.01f);
}

TEST_F(CharacterTest, ClimbsLowStepsButNotHighOnes) {
  makeBox("Kerb", {2, 0.1f, 0}, {1, 0.2f, 4});      // 0.2 m: walked over
  makeBox("Block", {2, 0.5f, 6}, {1, 1, 4});         // 1 m: stops it
  GameObject& low = makeCharacter({0, 0.05f, 0});
  // The lanes are 6 m apart: the kerb covers z -2 to 2 and the block 4 to 8, so each walker meets
  // only its own obstacle.
  GameObject& high = makeCharacter({0, 0.05f, 6});
  simulate(0.3);
  walker(low).velocity = {2, 0, 0};
  walker(high).velocity = {2, 0, 0};
  // Two metres of walking ends near the middle of the kerb, which spans x 1.5 to 2.5.
  simulate(1.0);
  EXPECT_GT(low.transform().position().x, 1.8f);
  EXPECT_NEAR(low.transform().position().y, 0.2f, 0.04f) << "standing on the kerb";
  simulate(1.5);
  EXPECT_GT(low.transform().position().x, 4.0f);
  EXPECT_NEAR(low.transform().position().y, 0.0f, 0.04f) << "and down again on the far side";
  EXPECT_TRUE(cc(low).isGrounded());
  EXPECT_NEAR(high.transform().position().x, 1.5f - 0.5f, 0.04f);
}

TEST_F(CharacterTest, DynamicBodiesBumpIntoTheCapsule) {
  GameObject& man = makeCharacter({0, 0.05f, 0});
  GameObject& ball = makeSphere("Ball", {-5, 1, 0}, 0.3f, 1);
  body(ball).useGravity = false;
  simulate(0.1);
  body(ball).setVelocity({5, 0, 0});
  // Unhindered, the ball would travel 7.5 m to x = 2.5; touching the capsule puts its centre near
  // x = -0.8.
  simulate(1.5);
  EXPECT_LT(ball.transform().position().x, -0.5f) << "it did not pass through";
  EXPECT_NEAR(man.transform().position().x, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace racer::test
