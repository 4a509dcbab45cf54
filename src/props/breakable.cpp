#include "props/breakable.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(BreakableProp)

void BreakableProp::onCollisionEnter(const Collision& collision) {
  hit(collision.relativeVelocity.length());
}

bool BreakableProp::hit(float impactSpeed) {
  if (broken_ || !(impactSpeed > magnitudeCol)) return false;
  broken_ = true;
  Scene& s = scene();
  Transform& t = transform();
  const Vec3 centre = t.position();
  const Quat rotation = t.rotation();
  const Vec3 scale = t.localScale();
  s.destroy(gameObject());
  if (const ObjectTemplate* tmpl = brokenObject.get()) {
    GameObject& pieces = s.instantiate(*tmpl, centre, rotation);
    pieces.transform().setLocalScale(scale);
  } else {
    Log::error("props", "Break on '" + gameObject().name() + "' has no broken version to show");
  }
  // Push the bodies in reach, each once: only colliders whose own object carries the body
  // count (a collider on a child of a body is part of that body's shape, not a body).
  if (radius <= 0.0f) return true;
  std::vector<RigidBody*> pushed;
  for (Collider* c : PhysicsWorld::get(s).overlapSphere(centre, radius)) {
    RigidBody* body = c->gameObject().getComponent<RigidBody>();
    if (!body || std::find(pushed.begin(), pushed.end(), body) != pushed.end()) continue;
    pushed.push_back(body);
    body->addExplosionForce(power * impactSpeed, centre, radius, upwards);
  }
  return true;
}

}  // namespace racer
