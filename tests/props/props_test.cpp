// Scene props: the door on its clip player, breaking and the push, scrolling textures.
#include <gtest/gtest.h>

#include <memory>

#include "game/game_registry.h"
#include "platform/animation/clip_player.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/object_template.h"
#include "platform/startup/standard_engine.h"
#include "props/breakable.h"
#include "props/door.h"
#include "props/scroll_uv.h"

namespace racer {
namespace {

// The expected values below are worked out from the frame time. At the default 0.02 s, 50 frames
// make one second, so another default would shift the door's fractions.
Engine::Config config(double frameTime = 0.02) {
  Engine::Config c;
  c.inMemoryStore = true;
  c.frameTime = frameTime;
  return c;
}

// Members are built in the order they are declared, and the constructor body runs after them. The
// engine therefore has to stay above `scene`, which is a reference obtained from it, and the game
// types are registered once both exist.
struct PropScene : ::testing::Test {
  PropScene() { registerGameTypes(); }
  StandardEngine engine{config()};
  Scene& scene = engine.newScene("Props");
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

// ---- Door ----------------------------------------------------------------------------------

struct DoorScene : PropScene {
  // Plain pointers to objects in the engine's scene. The fixture owns none of them.
  Door* door = nullptr;
  ClipPlayer* player = nullptr;
  Collider* walker = nullptr;
  Collider* stranger = nullptr;

  DoorScene() {
    auto clip = std::make_unique<AnimationClip>();
    clip->length = 1.0f;
    ClipCurve swing;
    swing.path = "Leaf";
    // One second of linear movement from x = 0 to x = 1.
    swing.keys = {{0.0f, {0, 0, 0, 0}, Interpolation::Linear}, {1.0f, {1, 0, 0, 0}, Interpolation::Linear}};
    clip->curves.push_back(swing);
    AnimationClip* c = engine.assets().add("Test Door Open", std::move(clip));

    GameObject& d = scene.createObject("Door");
    scene.createObject("Leaf", &d);
    d.addComponent<BoxCollider>().isTrigger = true;
    player = &d.addComponent<ClipPlayer>();
    player->clip.set(c);
    // The clip must stay idle until a trigger starts it; otherwise the check that a stranger
    // leaves the door shut would find it already playing.
    player->playOnStart = false;
    door = &d.addComponent<Door>();
    // At twice the speed the one-second clip takes 0.5 s, or 25 frames, so the 40-frame runs in
    // the tests are sure to reach an end.
    door->animSpeed = 2.0f;

    GameObject& w = scene.createObject("Walker");
    w.setTag("Player");
    walker = &w.addComponent<BoxCollider>();
    GameObject& s = scene.createObject("Stranger");
    s.setTag("Car");
    stranger = &s.addComponent<BoxCollider>();
    // One frame runs before each test, which then expects the door to have found the clip player
    // on its own object.
    frames(1);
  }
};

TEST_F(DoorScene, OpensForThePlayerAndClosesFromWhereItIs) {
  ASSERT_EQ(door->player(), player);
  EXPECT_EQ(door->clipName(), "Test Door Open");

  // The trigger callbacks are called directly, so the test decides exactly between which frames
  // the walker enters and leaves.
  door->onTriggerEnter(*walker);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_FLOAT_EQ(player->speed, 2.0f);
  frames(10);  // 0.2 s at twice the speed: 40 % open
  const float partOpen = player->normalizedTime();
  EXPECT_NEAR(partOpen, 0.4f, 1e-4f);

  door->onTriggerExit(*walker);  // still opening: closes from the current pose
  EXPECT_FLOAT_EQ(player->speed, -2.0f);
  EXPECT_FLOAT_EQ(player->normalizedTime(), partOpen);
  // 5 frames are 0.1 s, which at speed -2 takes 0.2 off the 0.4 reached before.
  frames(5);
  EXPECT_NEAR(player->normalizedTime(), 0.2f, 1e-4f);

  door->onTriggerEnter(*walker);  // entering while it closes starts the opening over
  EXPECT_FLOAT_EQ(player->normalizedTime(), 0.0f);
  EXPECT_FLOAT_EQ(player->speed, 2.0f);
  frames(40);  // well past the end: stops fully open
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(player->normalizedTime(), 1.0f);

  door->onTriggerExit(*walker);  // finished: closes from fully open
  EXPECT_FLOAT_EQ(player->normalizedTime(), 1.0f);
  // 40 frames at speed -2 would cover 1.6 clip lengths, so the time has to stop at 0 and not run
  // below it.
  frames(40);
  EXPECT_FLOAT_EQ(player->normalizedTime(), 0.0f);
  EXPECT_NEAR(scene.find("Leaf")->transform().localPosition().x, 0.0f, 1e-5f) << "closed again";
}

TEST_F(DoorScene, OtherTagsNeitherOpenNorClose) {
  door->onTriggerEnter(*stranger);
  EXPECT_FALSE(player->isPlaying());
  door->onTriggerEnter(*walker);
  frames(10);
  door->onTriggerExit(*stranger);
  // Closing would have turned the speed to -2, as the walker's exit does in the test above.
  EXPECT_FLOAT_EQ(player->speed, 2.0f) << "a car leaving does not close the door on the player";
}

// ---- Break ---------------------------------------------------------------------------------

struct BreakScene : PropScene {
  BreakableProp* crate = nullptr;

  BreakScene() {
    // The template has no children because the tests look only at its root: that it appears, and
    // with which pose.
    auto tmpl = ObjectTemplate::fromJson(&engine.assets(), "Test Pieces",
                                         {{"name", "Test Pieces"}, {"children", nlohmann::json::array()}});
    EXPECT_TRUE(tmpl) << tmpl.message();
    engine.assets().add("Test Pieces", std::move(*tmpl));

    GameObject& c = scene.createObject("Crate");
    // Position, rotation and scale all differ from their defaults, so pieces that failed to take
    // over any one of them from the crate would be noticed.
    c.transform().setPosition({0, 0.5f, 0});
    c.transform().setRotation(Quat::euler(0, 30, 0));
    c.transform().setLocalScale({2, 2, 2});
    c.addComponent<BoxCollider>();
    crate = &c.addComponent<BreakableProp>();
    crate->brokenObject.set(engine.assets().get<ObjectTemplate>("Test Pieces"));
    crate->magnitudeCol = 4.0f;
    crate->radius = 5.0f;
    crate->power = 100.0f;
    // With no upward part and the crate and bodies at the same height, the push on the near body
    // runs along x.
    crate->upwards = 0.0f;
  }
};

TEST_F(BreakScene, BreaksOnlyAboveTheImpactSpeedThenShowsItsPiecesInItsPlace) {
  // The limit is exclusive: a hit at exactly 4.0 does not break the crate, while 4.01 does.
  for (float speed : {0.0f, 3.9f, 4.0f}) EXPECT_FALSE(crate->hit(speed)) << speed;
  frames(1);
  EXPECT_NE(scene.find("Crate"), nullptr) << "hits at or below magnitudeCol leave it whole";
  EXPECT_TRUE(crate->hit(4.01f));
  // No frame has run since the breaking hit, so the crate itself must remember that it is broken;
  // a second hit, however hard, must not count.
  EXPECT_FALSE(crate->hit(50.0f)) << "it breaks once";
  frames(1);
  EXPECT_EQ(scene.find("Crate"), nullptr);
  GameObject* pieces = scene.find("Test Pieces");
  ASSERT_NE(pieces, nullptr);
  EXPECT_NEAR(Vec3::distance(pieces->transform().position(), {0, 0.5f, 0}), 0.0f, 1e-5f);
  EXPECT_NEAR(pieces->transform().rotation().eulerAngles().y, 30.0f, 1e-3f);
  EXPECT_EQ(pieces->transform().localScale(), (Vec3{2, 2, 2}));
}

TEST_F(BreakScene, PushesBodiesOnTheirOwnCollidersOnly) {
  // Near: body and collider on one object. Far: body on the parent, collider on a child.
  GameObject& near = scene.createObject("Near");
  // 2 m from the crate and well inside the radius of 5, on the +x side, so the push must give a
  // positive x velocity.
  near.transform().setPosition({2, 0.5f, 0});
  near.addComponent<BoxCollider>();
  RigidBody& nearBody = near.addComponent<RigidBody>();
  // Without gravity the push is what can set these bodies moving. A falling body would fail the
  // zero-velocity checks on the other two.
  nearBody.useGravity = false;
  GameObject& far = scene.createObject("Far");
  // As close as the near body, so distance cannot explain why it stays still. What differs is that
  // its collider sits on a child without a body.
  far.transform().setPosition({-2, 0.5f, 0});
  RigidBody& farBody = far.addComponent<RigidBody>();
  farBody.useGravity = false;
  GameObject& farShape = scene.createObject("Far Shape", &far);
  farShape.addComponent<BoxCollider>();
  GameObject& beyond = scene.createObject("Beyond");
  // 9 m away along z, outside the radius of 5, with body and collider on one object like the near
  // one.
  beyond.transform().setPosition({0, 0.5f, 9});
  beyond.addComponent<BoxCollider>();
  RigidBody& beyondBody = beyond.addComponent<RigidBody>();
  beyondBody.useGravity = false;
  frames(1);

  ASSERT_TRUE(crate->hit(10.0f));
  frames(2);
  EXPECT_GT(nearBody.velocity().x, 0.1f) << "pushed away from the crate";
  EXPECT_NEAR(farBody.velocity().length(), 0.0f, 1e-4f);
  EXPECT_NEAR(beyondBody.velocity().length(), 0.0f, 1e-4f) << "out of reach";
}

// ---- ScrollUV ------------------------------------------------------------------------------

struct ScrollScene : ::testing::Test {
  ScrollScene() { registerGameTypes(); }
  // Frames of 0.25 s make the offsets exact: 0.5 × 0.25 = 0.125 a frame.
  StandardEngine engine{config(0.25)};
  Scene& scene = engine.newScene("Scroll");
  Material* shared = engine.assets().add("Test Water", std::make_unique<Material>());

  // Puts the one shared material in slot 0 of each renderer made here, so that a write to it would
  // show on the others too.
  MeshRenderer& renderer(const char* name) {
    GameObject& o = scene.createObject(name);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.materials.resize(1);
    r.materials[0].set(shared);
    return r;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(ScrollScene, ReachesOneThenWrapsOnItsOwnCopy) {
  MeshRenderer& water = renderer("Water");
  MeshRenderer& still = renderer("Still Water");
  ScrollUv& scroll = water.gameObject().addComponent<ScrollUv>();
  scroll.uvAnimationRate = {0.5f, 0.0f};
  // 8 × 0.125 = 1.0 exactly. The ninth frame gives 1.125, which is past 1 and wraps to 0.125: the
  // wrap takes off 1 and keeps the rest.
  frames(8);  // 2 s
  EXPECT_FLOAT_EQ(scroll.uvOffset().x, 1.0f) << "reaching 1 is not yet past it";
  EXPECT_FLOAT_EQ(water.material(0).textureOffset("_MainTex").x, 1.0f);
  frames(1);
  EXPECT_FLOAT_EQ(scroll.uvOffset().x, 0.125f);
  EXPECT_TRUE(water.hasOwnCopy(0));
  EXPECT_FALSE(still.hasOwnCopy(0));
  EXPECT_EQ(shared->textureOffset("_MainTex"), Vec2::zero()) << "the shared material stays still";
}

TEST_F(ScrollScene, NegativeRatesAreNotWrappedAndOtherPropertiesCanScroll) {
  MeshRenderer& belt = renderer("Belt");
  ScrollUv& scroll = belt.gameObject().addComponent<ScrollUv>();
  scroll.uvAnimationRate = {-0.5f, 1.0f};
  scroll.textureName = "_BumpMap";
  frames(12);
  // 12 × -0.5 × 0.25 = -1.5: the offset keeps falling, since the wrap looks only at values above
  // 1.
  EXPECT_FLOAT_EQ(scroll.uvOffset().x, -1.5f);
  EXPECT_FLOAT_EQ(scroll.uvOffset().y, 1.0f);  // 12 × 0.25 = 3: wrapped at 1.25 and 1.25 again
  EXPECT_EQ(belt.material(0).textureOffset("_MainTex"), Vec2::zero());
  EXPECT_FLOAT_EQ(belt.material(0).textureOffset("_BumpMap").x, -1.5f);
}

TEST_F(ScrollScene, ADisabledRendererKeepsItsLastOffset) {
  MeshRenderer& sign = renderer("Sign");
  ScrollUv& scroll = sign.gameObject().addComponent<ScrollUv>();
  scroll.uvAnimationRate = {0.5f, 0.0f};
  frames(2);
  sign.setEnabled(false);
  // The offset keeps counting while the renderer is off, 5 × 0.125 = 0.625, but the material stays
  // at the 0.25 written before. The first frame after enabling writes 6 × 0.125 = 0.75, so the
  // texture jumps and does not resume from 0.25.
  frames(3);
  EXPECT_FLOAT_EQ(sign.material(0).textureOffset("_MainTex").x, 0.25f);
  EXPECT_FLOAT_EQ(scroll.uvOffset().x, 0.625f);
  sign.setEnabled(true);
  frames(1);
  EXPECT_FLOAT_EQ(sign.material(0).textureOffset("_MainTex").x, 0.75f);
}

TEST_F(ScrollScene, AMaterialPastTheListIsReportedNotMade) {
  MeshRenderer& sign = renderer("Sign");
  ScrollUv& scroll = sign.gameObject().addComponent<ScrollUv>();
  // Index 3 lies past a list of one material. Two frames must neither fail nor grow the list to
  // fit.
  scroll.materialIndex = 3;
  frames(2);
  EXPECT_EQ(sign.materials.size(), 1u);
}

}  // namespace
}  // namespace racer
