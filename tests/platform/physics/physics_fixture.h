#pragma once
// Shared set-up of the physics tests: an engine with an in-memory store, an
// empty scene with a 20 m floor whose top is at y = 0, and a probe behaviour
// that counts the physics callbacks it receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"
#include "platform/startup/standard_engine.h"

namespace racer::test {

/// Counts every physics callback and remembers what came with it.
class PhysicsProbe : public Behaviour {
 public:
  int triggerEnters = 0, triggerExits = 0, collisionEnters = 0, collisionStays = 0;
  std::vector<Collider*> triggerOthers;  ///< `other` of every trigger enter
  std::vector<Collider*> exitOthers;     ///< `other` of every trigger exit
  Collision firstEnter;                  ///< the first onCollisionEnter
  Collision lastStay;
  std::function<void(const Collision&)> whenCollisionEnters;  ///< extra work in the callback

  void onTriggerEnter(Collider& other) override {
    ++triggerEnters;
    triggerOthers.push_back(&other);
  }
  void onTriggerExit(Collider& other) override {
    ++triggerExits;
    exitOthers.push_back(&other);
  }
  void onCollisionEnter(const Collision& c) override {
    if (collisionEnters++ == 0) firstEnter = c;
    if (whenCollisionEnters) whenCollisionEnters(c);
  }
  void onCollisionStay(const Collision& c) override {
    ++collisionStays;
    lastStay = c;
  }
};

inline void registerTestTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeRegistry::instance().add<PhysicsProbe>("PhysicsProbe");
}

struct PhysicsTest : ::testing::Test {
  StandardEngine engine{[] {
    registerTestTypes();
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Physics");
  GameObject& floor = makeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});

  /// Steps whole frames of 0.02 s (one physics step each).
  void simulate(double seconds) {
    for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine.step();
  }
  PhysicsWorld& world() { return PhysicsWorld::get(scene); }

  /// A box collider on a new object; with mass > 0 the object also gets a RigidBody.
  GameObject& makeBox(const std::string& name, const Vec3& pos, const Vec3& size, float mass = 0,
                      GameObject* parent = nullptr) {
    GameObject& o = scene.createObject(name, parent);
    o.transform().setPosition(pos);
    o.addComponent<BoxCollider>().size = size;
    if (mass > 0) o.addComponent<RigidBody>().mass = mass;
    return o;
  }
  GameObject& makeSphere(const std::string& name, const Vec3& pos, float radius, float mass = 0,
                         GameObject* parent = nullptr) {
    GameObject& o = scene.createObject(name, parent);
    o.transform().setPosition(pos);
    o.addComponent<SphereCollider>().radius = radius;
    if (mass > 0) o.addComponent<RigidBody>().mass = mass;
    return o;
  }
  static RigidBody& body(GameObject& o) { return *o.getComponent<RigidBody>(); }
  static PhysicsProbe& probe(GameObject& o) {
    if (auto* p = o.getComponent<PhysicsProbe>()) return *p;
    return o.addComponent<PhysicsProbe>();
  }
};

}  // namespace racer::test
