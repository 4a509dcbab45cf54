#include "platform/physics/vehicle_wheels.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/physics/wheel_model.h"

namespace racer {

namespace {
constexpr float kDefaultGravity = 9.81f;  // m/s^2, when the world's is unusable
}  // namespace

VehicleWheels::VehicleWheels(PhysicsWorld& world, RigidBody* body) : world_(world), body_(body) {}

VehicleWheels::~VehicleWheels() {
  for (const Ref<WheelCollider>& ref : wheels_)  // the world goes before its wheels
    if (WheelCollider* w = ref.get(); w && w->vehicle_ == this) w->vehicle_ = nullptr;
}

RigidBody* VehicleWheels::body() const {
  return body_.get();
}

WheelCollider* VehicleWheels::wheel(int i) const {
  return wheels_[size_t(i)].get();
}

void VehicleWheels::add(WheelCollider& wheel) {
  for (const Ref<WheelCollider>& w : wheels_)
    if (w.get() == &wheel) return;
  wheels_.push_back(&wheel);
  wheel.vehicle_ = this;
}

void VehicleWheels::remove(WheelCollider& wheel) {
  std::erase_if(wheels_, [&](const Ref<WheelCollider>& w) { return w.get() == &wheel; });
  if (wheel.vehicle_ == this) wheel.vehicle_ = nullptr;
}

void VehicleWheels::regroup() {
  for (size_t i = 0; i < wheels_.size();) {
    WheelCollider* w = wheels_[i].get();
    RigidBody* found = w ? w->body_.get() : nullptr;
    if (w && !(found && found != body_.get())) {
      ++i;
      continue;
    }
    wheels_.erase(wheels_.begin() + std::ptrdiff_t(i));
    if (!w) continue;  // destroyed
    w->vehicle_ = nullptr;
    world_.vehicleWheels(found).add(*w);
  }
}

// The tyre substeps of one wheel are a long chain of dependent arithmetic; those of the
// wheels of one car are independent and run much faster side by side. So every wheel is
// prepared first (nothing a wheel prepares reads the forces the others add), the grounded
// ones' tyres run as batches, and the forces go to the bodies in the wheels' order.
void VehicleWheels::prePhysicsStep(float dt) {
  const float gravity = world_.gravity().length();
  const float g = std::isfinite(gravity) ? gravity : kDefaultGravity;

  WheelCollider* grounded[kBatchWheels];
  int count = 0;
  layout_.body = nullptr;  // only a layout this step's preparation records is shared
  layout_.open = true;
  for (const Ref<WheelCollider>& ref : wheels_) {
    WheelCollider* w = ref.get();
    if (!w || !w->prepare(world_, dt, g, layout_)) continue;
    if (count == kBatchWheels) {
      // More grounded wheels than one batch: the full batch goes first, in order.
      stepBatch(grounded, count, dt);
      count = 0;
    }
    grounded[count++] = w;
  }
  layout_.open = false;
  stepBatch(grounded, count, dt);
}

void VehicleWheels::stepBatch(WheelCollider* const* wheels, int count, float dt) {
  if (count == 0) return;
  if (count == 1) {
    WheelCollider& w = *wheels[0];
    w.applyTyre(w.stage_, w.model_.stepGrounded(w.settings_, w.stage_.drive, w.stage_.contact, dt));
    return;
  }
  WheelStepJob jobs[kBatchWheels];
  for (int i = 0; i < count; ++i) {
    WheelCollider& w = *wheels[i];
    jobs[i] = {&w.model_, &w.settings_, w.stage_.drive, w.stage_.contact, {}};
  }
  WheelModel::stepGroundedBatch(jobs, count, dt);
  for (int i = 0; i < count; ++i) wheels[i]->applyTyre(wheels[i]->stage_, jobs[i].result);
}

}  // namespace racer
