#pragma once
// Code that must act inside every physics step, right before the world is
// stepped (wheel colliders apply suspension and tyre forces here). Register
// with PhysicsWorld::addStepListener; listeners run in registration order.
namespace racer {

class PhysicsStepListener {
 public:
  virtual ~PhysicsStepListener() = default;
  /// Called once per physics step of `dt` seconds, after transforms were synced to the
  /// bodies and before the step. Forces added here act in this step.
  virtual void prePhysicsStep(float dt) = 0;
};

}  // namespace racer
