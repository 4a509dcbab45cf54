#pragma once
// VehicleWheels: the physics step of the wheels of one car body.
//
// Every WheelCollider that is active in a world belongs to the VehicleWheels of the
// RigidBody above it (PhysicsWorld::vehicleWheels); wheels that have no body yet share one
// with no body, and move to their body's as soon as they find it. A VehicleWheels is the
// step listener: each physics step it
//   1. prepares every wheel (ray cast, suspension, ground frame; a wheel in the air only
//      has its spin stepped), working the car's wheel layout out once for all of them,
//   2. runs the tyres of the grounded wheels side by side (WheelModel::stepGroundedBatch,
//      the same result as stepping each alone),
//   3. applies each grounded wheel's forces, in the order the wheels joined.
// The forces reach the body in that order every step, so a car drives the same bits
// whichever of its wheels was created first. A wheel that leaves and comes back joins at
// the end. A VehicleWheels with no wheels left is dropped after the step.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/vec3.h"
#include "platform/physics/physics_step_listener.h"
#include "platform/scene/ref.h"

namespace racer {

class PhysicsWorld;
class RigidBody;
class WheelCollider;

class VehicleWheels final : public PhysicsStepListener {
 public:
  static constexpr int kBatchWheels = 16;  ///< tyres run side by side at most

  /// The wheel layout of the car as the first wheel to redo its sprung mass in a step
  /// worked it out; the others take their shares from it instead of redoing it.
  struct Layout {
    bool open = false;  // only while this car's wheels are being prepared
    const RigidBody* body = nullptr;  // null: nothing recorded this step
    uint64_t generation = 0;
    float bodyMass = 0.0f;
    Vec3 centerOfMass;
    int count = 0;
    std::array<const WheelCollider*, kBatchWheels> wheels{};
    std::array<float, kBatchWheels> shares{};
  };

  VehicleWheels(PhysicsWorld& world, RigidBody* body);
  ~VehicleWheels() override;
  VehicleWheels(const VehicleWheels&) = delete;
  VehicleWheels& operator=(const VehicleWheels&) = delete;

  /// The body the wheels push on; null for the wheels still looking for one.
  RigidBody* body() const;
  /// The wheels, in the order they joined (destroyed ones read null until the next step).
  int wheelCount() const { return int(wheels_.size()); }
  WheelCollider* wheel(int i) const;
  bool empty() const { return wheels_.empty(); }

  void add(WheelCollider& wheel);
  void remove(WheelCollider& wheel);
  /// Moves each wheel that found another body than this one to that body's VehicleWheels.
  /// Called by the world after the step listeners, never during them.
  void regroup();

  Layout& layout() { return layout_; }

  void prePhysicsStep(float dt) override;

 private:
  void stepBatch(WheelCollider* const* wheels, int count, float dt);

  PhysicsWorld& world_;
  Ref<RigidBody> body_;
  std::vector<Ref<WheelCollider>> wheels_;
  Layout layout_;
};

}  // namespace racer
