#include "platform/physics/wheel_collider.h"

#include "platform/math/mathf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/core/bits.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(WheelCollider)

namespace {

constexpr int kLayoutRefreshSteps = 50;

// Bumped whenever a wheel joins or leaves a world, so that every wheel redoes its
// share of the car's mass.
uint64_t gLayoutGeneration = 1;

bool finiteVec(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool sameBits(float a, float b) {
  return bitCast<uint32_t>(a) == bitCast<uint32_t>(b);
}

bool sameBits(const Vec3& a, const Vec3& b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// The wheels on `body`'s object and below it, in a list kept between calls so that the
// periodic look-ups allocate nothing once it has grown. Valid until the next call.
const std::vector<WheelCollider*>& wheelsBelow(const RigidBody& body) {
  static std::vector<WheelCollider*> list;
  list.clear();
  body.gameObject().appendComponentsInChildren(list);
  return list;
}

}  // namespace

// ---- Lifetime -------------------------------------------------------------------------------

void WheelCollider::onCreate() {
  joinWorld();
}
void WheelCollider::onActivated() {
  joinWorld();
}
void WheelCollider::onDeactivated() {
  leaveWorld();
}
void WheelCollider::onDestroy() {
  leaveWorld();
}

void WheelCollider::joinWorld() {
  if (registered_ || !gameObject().activeInHierarchy()) return;
  world_ = &PhysicsWorld::get(scene());
  world_->vehicleWheels(gameObject().getComponentInParent<RigidBody>()).add(*this);
  registered_ = true;
  ++gLayoutGeneration;
}

void WheelCollider::leaveWorld() {
  if (!registered_) return;
  // The world may already be gone when the scene is torn down; never create one here.
  if (vehicle_) vehicle_->remove(*this);
  vehicle_ = nullptr;
  registered_ = false;
  world_ = nullptr;
  grounded_ = false;
  hit_ = WheelHit{};
  ++gLayoutGeneration;
}

RigidBody* WheelCollider::attachedRigidbody() const {
  return body_.get();
}

RigidBody* WheelCollider::findBody() {
  RigidBody* body = body_.get();
  // Looked up again now and then too, in case the wheel was moved to another car.
  if (!body || stepsSinceLayout_ >= kLayoutRefreshSteps) {
    body = gameObject().getComponentInParent<RigidBody>();
    if (body != body_.get()) {
      body_ = body;
      layoutGeneration_ = 0;
    }
  }
  return body;
}

WheelModelSettings WheelCollider::modelSettings() const {
  WheelModelSettings s;
  s.radius = radius;
  s.mass = mass;
  s.dampingRate = wheelDampingRate;
  s.rollingResistance = rollingResistance;
  s.forward = forwardFriction;
  s.sideways = sidewaysFriction;
  return s;
}

// ---- Sprung mass ----------------------------------------------------------------------------

void WheelCollider::refreshSprungMass(RigidBody& body, VehicleWheels::Layout& shared) {
  const float bodyMass = std::isfinite(body.mass) && body.mass > 0.0f ? body.mass : 0.0f;
  if (layoutGeneration_ == gLayoutGeneration && layoutBodyMass_ == bodyMass &&
      layoutCenterOfMass_ == body.centerOfMass && stepsSinceLayout_ < kLayoutRefreshSteps) {
    ++stepsSinceLayout_;
    return;
  }
  layoutGeneration_ = gLayoutGeneration;
  layoutBodyMass_ = bodyMass;
  layoutCenterOfMass_ = body.centerOfMass;
  stepsSinceLayout_ = 0;

  constexpr int kMaxGroupWheels = VehicleWheels::kBatchWheels;
  if (shared.open && shared.body == &body && shared.generation == gLayoutGeneration &&
      sameBits(shared.bodyMass, bodyMass) && sameBits(shared.centerOfMass, body.centerOfMass)) {
    for (int i = 0; i < shared.count; ++i) {
      if (shared.wheels[i] != this) continue;
      sprungMass_ = bodyMass * shared.shares[i];
      return;
    }
  }

  // Every active wheel on this body, in body space.
  const Transform& bodyFrame = body.transform();
  std::array<Vec3, kMaxGroupWheels> points;
  std::array<const WheelCollider*, kMaxGroupWheels> wheels;
  int count = 0, self = -1;
  bool selfOnBody = false;  // this wheel passes the same test as its siblings
  for (WheelCollider* w : wheelsBelow(body)) {
    const bool onBody =
        w->registered_ && w->gameObject().getComponentInParent<RigidBody>() == &body;
    if (!(w == this || onBody)) continue;
    if (count == kMaxGroupWheels) break;
    if (w == this) {
      self = count;
      selfOnBody = onBody;
    }
    wheels[count] = w;
    points[count++] = bodyFrame.inverseTransformPoint(w->transform().transformPoint(w->center));
  }
  if (self < 0) {  // not found below its body (reparented oddly): carry an even share
    sprungMass_ = bodyMass / float(std::max(count, 1));
    return;
  }
  std::array<float, kMaxGroupWheels> shares{};
  WheelModel::distributeSprungMass(points.data(), count, body.centerOfMass, shares.data());
  sprungMass_ = bodyMass * shares[self];
  if (!selfOnBody) return;  // the siblings would not count this wheel: theirs differ
  // Every sibling in the list would find this same list and these same shares.
  shared.body = &body;
  shared.generation = gLayoutGeneration;
  shared.bodyMass = bodyMass;
  shared.centerOfMass = body.centerOfMass;
  shared.count = count;
  shared.wheels = wheels;
  shared.shares = shares;
}

// ---- Step (run by the car's VehicleWheels) -----------------------------------------------

bool WheelCollider::prepare(const PhysicsWorld& world, float dt, float g,
                            VehicleWheels::Layout& shared) {
  RigidBody* body = findBody();
  if (!body || !(dt > 0.0f)) {
    grounded_ = false;
    hit_ = WheelHit{};
    return false;
  }
  refreshSprungMass(*body, shared);

  settings_ = modelSettings();
  const WheelDrive drive{motorTorque, brakeTorque};
  const Transform& frame = transform();
  const Quat rotation = frame.rotation();
  refreshFrame(frame);
  const Vec3 up = upWorld_;
  const float r = std::max(radius, 0.01f);
  const float travel =
      std::isfinite(suspensionDistance) ? std::max(suspensionDistance, 0.0f) : 0.0f;
  const Vec3 top = centerWorld_ + up * travel;

  RaycastHit ray;
  const float reach = travel + r;
  bool hitGround = finiteVec(top) &&
                   world.raycast(top, -up, reach, ray, body, /*hitTriggers=*/false) &&
                   std::isfinite(ray.distance) && finiteVec(ray.point);
  // A surface too steep to stand on (a wall under a car on its side) is no ground.
  if (hitGround && maxGroundAngle < 90.0f &&
      ray.normal.y < std::cos(std::max(maxGroundAngle, 0.0f) * mathf::kDeg2Rad) * ray.normal.length())
    hitGround = false;
  // Bullet's ray casts against convex shapes now and then miss a surface they plainly
  // reach. A wheel that stood on the ground last step keeps to that ground's plane for
  // one step rather than dropping its load for a frame.
  const bool recalled =
      !hitGround && grounded_ && !recalledLastStep_ && recallContact(top, up, reach, ray);
  recalledLastStep_ = recalled;
  hitGround = hitGround || recalled;
  if (!hitGround) {
    grounded_ = false;
    compression_ = 0.0f;
    hit_ = WheelHit{};
    model_.stepAirborne(settings_, drive, dt);
    return false;
  }

  // Contact.
  Vec3 normal = ray.normal.normalized();
  if (Vec3::dot(normal, up) < 0.05f) normal = up;  // edge-on or back-facing hits: trust the car
  RigidBody* ground = ray.rigidbody != body ? ray.rigidbody : nullptr;
  const Vec3 groundVelocity = ground ? ground->getPointVelocity(ray.point) : Vec3::zero();
  Vec3 patchVelocity = body->getPointVelocity(ray.point) - groundVelocity;
  if (!finiteVec(patchVelocity)) patchVelocity = Vec3::zero();

  // Suspension. The compression speed comes from how fast the car closes on the ground
  // plane, not from differences of ray lengths: ray casts against convex shapes are only
  // good to a few millimetres, which the damper would turn into load noise.
  const float distance = std::max(ray.distance, 0.0f);
  compression_ = std::clamp(travel + r - distance, 0.0f, travel);
  const bool bottomed = distance <= r;
  const float closing = -Vec3::dot(patchVelocity, normal) / std::max(Vec3::dot(up, normal), 0.2f);
  const float compressionSpeed = std::isfinite(closing) ? closing : 0.0f;
  float load = WheelModel::suspensionForce(suspensionSpring, travel, compression_, compressionSpeed,
                                           sprungMass_, g, dt);
  if (bottomed && compressionSpeed > 0.0f) {
    // End of the travel: the bump stop takes out what is left of the closing speed.
    load += sprungMass_ * compressionSpeed / dt;
  }

  // Ground frame, written straight into the stage (no copy through the stack).
  StepStage& st = stage_;
  st.body = body;
  st.ground = ground;
  st.collider = ray.collider;
  st.point = ray.point;
  st.up = up;
  st.normal = normal;
  const Vec3 heading = rotation * steerForward();
  st.forward = Vec3::projectOnPlane(heading, normal).normalized();
  if (st.forward == Vec3::zero())
    st.forward = Vec3::cross(rotation * Vec3::right(), normal).normalized();
  st.sideways = Vec3::cross(normal, st.forward);

  // Tyre input.
  st.drive = drive;
  st.contact.load = load;
  st.contact.longSpeed = Vec3::dot(patchVelocity, st.forward);
  st.contact.latSpeed = Vec3::dot(patchVelocity, st.sideways);
  st.contact.effectiveMass = sprungMass_ > 0.0f ? sprungMass_ : std::max(body->mass * 0.25f, 1.0f);
  return true;
}

void WheelCollider::applyTyre(const StepStage& st, const WheelStepResult& tyre) {
  const float load = st.contact.load;
  const Vec3 force =
      st.up * load + st.forward * tyre.forwardForce + st.sideways * tyre.sidewaysForce;
  const float lift = std::isfinite(forceAppPointDistance) ? forceAppPointDistance : 0.0f;
  if (finiteVec(force)) {
    st.body->addForceAtPosition(force, st.point + st.up * lift);
    if (st.ground) st.ground->addForceAtPosition(-force, st.point);
  }

  grounded_ = true;
  lastCollider_ = st.collider;
  lastGround_ = st.ground;
  hit_.collider = st.collider;
  hit_.point = st.point;
  hit_.normal = st.normal;
  hit_.forwardDir = st.forward;
  hit_.sidewaysDir = st.sideways;
  hit_.force = load;
  hit_.forwardSlip = tyre.forwardSlip;
  hit_.sidewaysSlip = tyre.sidewaysSlip;
}

bool WheelCollider::recallContact(const Vec3& top, const Vec3& up, float reach,
                                  RaycastHit& ray) const {
  Collider* collider = lastCollider_.get();
  if (!collider || !collider->inWorld()) return false;  // the ground is gone: let go
  const float facing = Vec3::dot(up, hit_.normal);
  if (!(facing > 0.05f)) return false;
  const float distance = Vec3::dot(top - hit_.point, hit_.normal) / facing;
  if (!(distance >= 0.0f && distance <= reach)) return false;
  ray.collider = collider;
  ray.rigidbody = lastGround_.get();
  ray.normal = hit_.normal;
  ray.distance = distance;
  ray.point = top - up * distance;
  return true;
}

// ---- Queries --------------------------------------------------------------------------------

bool WheelCollider::getGroundHit(WheelHit& hit) const {
  if (!grounded_) {
    hit = WheelHit{};
    return false;
  }
  hit = hit_;
  return true;
}

const WheelHit& WheelCollider::groundHit() const {
  static const WheelHit kInTheAir{};
  return grounded_ ? hit_ : kInTheAir;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& frame = transform();
  const Quat carRotation = frame.rotation();
  refreshFrame(frame);
  position = centerWorld_ + upWorld_ * compression_;
  // The axle is a unit axis: the half-turn form skips its length (same bits).
  rotation = carRotation * steerRotation() *
             Quat::angleAxis(Quat::HalfTurn::of(model_.spinAngle()), Vec3::right());
}

// The drive code asks for the wheel's pose before the physics step and the step asks for the
// same centre, up and steer again, with the car unmoved: all are kept until they change.

void WheelCollider::cacheFrame(const Transform& frame) const {
  centerWorld_ = frame.transformPoint(center);
  upWorld_ = frame.rotation() * Vec3::up();
  centerLocal_ = center;
  frameVersion_ = frame.version();
  frameCached_ = true;
}

void WheelCollider::cacheSteer(float angle) const {
  steerCache_ = Quat::angleAxis(Quat::HalfTurn::of(angle), Vec3::up());
  steerForward_ = steerCache_ * Vec3::forward();
  steerCacheBits_ = bitCast<uint32_t>(angle);
}

}  // namespace racer
