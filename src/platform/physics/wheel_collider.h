#pragma once
// WheelCollider: a ray-cast wheel with a spring-damper suspension and a slip
// based tyre, for cars built on a RigidBody.
//
// Put it on a child object of the car (the car's root carries the RigidBody,
// found with getComponentInParent<RigidBody>()). The wheel's object gives the
// wheel frame: +Y is the suspension axis (the car's up), +Z its forward, +X its
// axle. The drive code sets motorTorque, brakeTorque and steerAngle every step;
// visible wheel meshes follow getWorldPose().
//
// Each physics step, before the rigid bodies integrate (prePhysicsStep):
//  1. Suspension. A ray goes down the wheel's -up from the top of the travel (the wheel
//     centre at full extension, `center`, plus suspensionDistance along up) over
//     suspensionDistance + radius, ignoring the car's own body and triggers. No hit: the
//     wheel is in the air (only its spin changes), and so is a wheel whose hit is steeper
//     than maxGroundAngle from level; a wheel that was on the ground the step before keeps
//     to that ground's plane for one missed cast (ray casts against convex shapes
//     occasionally miss). A hit gives the compression
//     x = suspensionDistance + radius - hitDistance, clamped to [0, suspensionDistance].
//     Suspension force = spring * (x - targetPosition * suspensionDistance)
//     + sprungMass * |gravity| (the preload that rests the car at targetPosition)
//     + damper * dx/dt, never pulling (>= 0). It acts along the wheel's up. Hitting the end
//     of the travel while still compressing adds a bump stop that takes out the
//     compression speed within the step.
//  2. Ground frame. forward = the wheel's forward turned by steerAngle about its up,
//     projected onto the ground plane (the hit normal); sideways = normal x forward (the
//     wheel's right). The patch velocity is the car body's point velocity at the contact
//     point minus the ground body's, if the ground moves.
//  3. Tyre. WheelModel (wheel_model.h) turns the suspension force (the load), the patch
//     velocity and the drive inputs into the spin and the mean tyre forces over the
//     step, sub-stepped. The slips are defined there:
//       forwardSlip  = (omega * radius - v_forward) / max(|v_forward|, 1 m/s)   (> 0 wheelspin,
//                      < 0 braking; a locked wheel at speed reads -1)
//       sidewaysSlip = atan(v_sideways / max(|v_forward|, 1 m/s))  (radians, > 0 sliding right)
//     The tyre pushes on the car with the wheel's sprung mass (its share of the car's mass,
//     from the wheel positions about the centre of mass).
//  4. Forces. Suspension and tyre forces are applied together to the car's body at the
//     force application point (forceAppPointDistance above the contact point along the
//     wheel's up); the ground body, if it is dynamic, gets the opposite at the contact.
//
// The wheels of a car are stepped together, by the car's VehicleWheels (vehicle_wheels.h):
// a wheel joins its body's when it becomes active in a world and leaves when it stops.
//
// The forces wake the body every step: a car standing on its wheels never sleeps, and
// holds still through the tyres' static grip instead.
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/core/bits.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/vehicle_wheels.h"
#include "platform/physics/wheel_friction_curve.h"
#include "platform/physics/wheel_model.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/transform.h"

namespace racer {

class Collider;
class RigidBody;

/// The contact of a grounded wheel.
struct WheelHit {
  Collider* collider = nullptr;  ///< what the wheel stands on
  Vec3 point;                    ///< contact point (world)
  Vec3 normal;                   ///< ground normal (world, unit); zero when not grounded
  Vec3 forwardDir;               ///< rolling direction on the ground plane (unit)
  Vec3 sidewaysDir;              ///< the wheel's right on the ground plane (unit)
  float force = 0.0f;            ///< suspension force (N)
  float forwardSlip = 0.0f;      ///< longitudinal slip ratio (see the header comment)
  float sidewaysSlip = 0.0f;     ///< slip angle (rad)
};

class WheelCollider : public Component {
 public:
  // ---- Settings ---------------------------------------------------------------------------
  float radius = 0.5f;                 ///< tyre radius (m, > 0)
  float mass = 20.0f;                  ///< wheel mass (kg, > 0); spin inertia = mass * radius^2 / 2
  float wheelDampingRate = 0.25f;      ///< viscous drag on the spin (N*m per rad/s, >= 0)
  float rollingResistance = 0.015f;    ///< rolling resistance torque / (load * radius) (0..0.1);
                                       ///< also what keeps a parked, unbraked car still
  float suspensionDistance = 0.3f;     ///< suspension travel (m, >= 0)
  float forceAppPointDistance = 0.0f;  ///< where the forces act, above the contact point along
                                       ///< the wheel's up (m, 0 = contact point .. radius = centre)
  Vec3 center;                         ///< wheel centre at full extension (m, this object's space)
  SuspensionSpring suspensionSpring;   ///< spring, damper and rest position
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};    ///< grip along forward
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};  ///< grip along sideways
  /// Steepest ground the tyre stands on (deg from level, 0..90; 90 = any). A steeper surface
  /// under the wheel (a wall beside a car on its side) carries no load and gives no grip.
  float maxGroundAngle = 90.0f;

  // ---- Inputs (set by the drive code each step; not saved) --------------------------------
  float motorTorque = 0.0f;  ///< N*m, + drives forward
  float brakeTorque = 0.0f;  ///< N*m, >= 0; any value up to FLT_MAX locks the wheel cleanly
  float steerAngle = 0.0f;   ///< degrees, + turns right (a yaw about the wheel's up)

  template <class V>
  void reflect(V& v) {
    v("radius", radius)("mass", mass)("wheelDampingRate", wheelDampingRate)(
        "rollingResistance", rollingResistance)("suspensionDistance", suspensionDistance)(
        "forceAppPointDistance", forceAppPointDistance)("center", center)(
        "suspensionSpring", suspensionSpring)("forwardFriction", forwardFriction)(
        "sidewaysFriction", sidewaysFriction)("maxGroundAngle", maxGroundAngle);
  }
  RACER_REFLECT()

  // ---- Outputs ----------------------------------------------------------------------------
  /// Spin in revolutions per minute, + forward.
  float rpm() const { return model_.rpm(); }
  /// True when the last physics step found ground under the wheel.
  bool isGrounded() const { return grounded_; }
  /// The contact of the last physics step; false (and a zero normal) in the air.
  bool getGroundHit(WheelHit& hit) const;
  /// The same contact without a copy: an empty WheelHit (zero normal) in the air.
  const WheelHit& groundHit() const;
  /// Wheel centre at the current compression, and car rotation x steer yaw x spin about
  /// the axle: where to draw the wheel.
  void getWorldPose(Vec3& position, Quat& rotation) const;
  /// The wheel's share of the car's mass (kg), from the wheel layout about the centre of mass.
  float sprungMass() const { return sprungMass_; }
  /// Suspension compression of the last step (m, 0 = fully extended .. suspensionDistance).
  float suspensionCompression() const { return compression_; }
  /// The body this wheel pushes on (null until one is found).
  RigidBody* attachedRigidbody() const;
  /// The tyre and spin state.
  const WheelModel& model() const { return model_; }
  /// The step this wheel belongs to while active in a world (null otherwise).
  const VehicleWheels* vehicle() const { return vehicle_; }

  // ---- Engine hooks -----------------------------------------------------------------------
  void onCreate() override;
  void onDestroy() override;
  void onActivated() override;
  void onDeactivated() override;

 private:
  friend class VehicleWheels;

  // A grounded step between its preparation and its forces.
  struct StepStage {
    RigidBody* body = nullptr;
    RigidBody* ground = nullptr;  // the ground's body when it is another one
    Collider* collider = nullptr;
    Vec3 point, up, normal, forward, sideways;
    WheelDrive drive;
    WheelContact contact;
  };

  void joinWorld();
  void leaveWorld();
  RigidBody* findBody();
  void refreshSprungMass(RigidBody& body, VehicleWheels::Layout& shared);
  WheelModelSettings modelSettings() const;
  bool recallContact(const Vec3& top, const Vec3& up, float reach, RaycastHit& ray) const;
  /// Ray cast, suspension and ground frame into stage_; true when grounded with a tyre step
  /// to run (in the air the spin is stepped here). g: the world's gravity magnitude (m/s^2).
  /// shared: the car's layout of this step, see refreshSprungMass.
  bool prepare(const PhysicsWorld& world, float dt, float g, VehicleWheels::Layout& shared);
  /// Forces and contact of a grounded step from its tyre result.
  void applyTyre(const StepStage& stage, const WheelStepResult& tyre);
  /// Brings centerWorld_ (`center` in world space) and upWorld_ (the wheel's up, the
  /// suspension axis, in world space) up to date; frame is this object's transform.
  void refreshFrame(const Transform& frame) const {
    if (!frameCached_ || frame.version() != frameVersion_ ||
        bitCast<std::array<uint32_t, 3>>(center) !=
            bitCast<std::array<uint32_t, 3>>(centerLocal_))
      cacheFrame(frame);
  }
  void cacheFrame(const Transform& frame) const;
  /// The steer yaw about the wheel's up.
  const Quat& steerRotation() const {
    refreshSteer();
    return steerCache_;
  }
  /// The wheel's forward turned by the steer yaw (in this object's space).
  const Vec3& steerForward() const {
    refreshSteer();
    return steerForward_;
  }
  /// Works the steer yaw out again when steerAngle changed since the last time.
  void refreshSteer() const {
    const float angle = std::isfinite(steerAngle) ? steerAngle : 0.0f;
    if (bitCast<uint32_t>(angle) != steerCacheBits_) cacheSteer(angle);
  }
  void cacheSteer(float angle) const;

  WheelModel model_;
  Ref<RigidBody> body_;
  bool registered_ = false;
  bool grounded_ = false;
  bool recalledLastStep_ = false;
  WheelHit hit_;
  Ref<Collider> lastCollider_;
  Ref<RigidBody> lastGround_;
  float compression_ = 0.0f;
  float sprungMass_ = 0.0f;
  // When the sprung mass was last worked out, and from what.
  uint64_t layoutGeneration_ = 0;
  float layoutBodyMass_ = -1.0f;
  Vec3 layoutCenterOfMass_;
  int stepsSinceLayout_ = 0;
  PhysicsWorld* world_ = nullptr;  // the world joined while registered_
  WheelModelSettings settings_;    // modelSettings() of the current step
  StepStage stage_;
  VehicleWheels* vehicle_ = nullptr;  // owned by world_, which keeps it while this is in it
  // World centre and up, kept for the transform version and local centre they were worked
  // out for.
  mutable bool frameCached_ = false;
  mutable uint32_t frameVersion_ = 0;
  mutable Vec3 centerLocal_;
  mutable Vec3 centerWorld_;
  mutable Vec3 upWorld_;
  // Steer yaw and the forward it turns to, kept for the angle (its bits) they were worked
  // out for; a NaN to begin with, which no finite angle matches.
  mutable uint32_t steerCacheBits_ = 0x7fc00000u;
  mutable Quat steerCache_;
  mutable Vec3 steerForward_;
};

}  // namespace racer
