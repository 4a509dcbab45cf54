#pragma once
// The visible suspension parts of the showcase's detailed cars, as plain records kept with
// the scene (SuspensionParts holds them): which object is which part, where each part rests,
// and the working values an animation of the suspension reads and writes. Nothing in the game
// moves these parts from the records; they are read from and written to scene files as they
// stand.
//
// Scene file: {"type": "SuspensionParts", "frontWheels": [{"wheel": {"ref": 4}, "travel": 0.12, ...}],
//              "rearWheels": [...], "otherElements": {...}, "offroadWheels": [...],
//              "offroadControllerWheels": [...], "otherOffroadElements": {...}}
// Keys are the record fields' names as below (FrontWheel in files is FrontWheel, and so on;
// `offroadControllerWheels` holds the simple off-road controller's Offroad_Wheel records).
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class WheelCollider;

/// One front corner of a sports car.
struct FrontWheel {
  Ref<GameObject> knuckleTarget, steeringDummy, camberPlate, driveShaft, driveShaftTarget, driveShaftDuster;
  Ref<GameObject> tieRod, tieRodEnd, steeringRackDuster, spring, absorberDuster, absorberCap;
  Ref<GameObject> wishbone, wishboneTarget, wheel;
  Ref<WheelCollider> wheelCollider;
  Vec3 driveShaftRestPosition, tieRodRestPosition, springRestPosition, absorberRestPosition;  ///< local (m)
  Vec3 springRestScale{1, 1, 1}, dusterRestScale{1, 1, 1};
  float springHeight = 0.0f;   ///< m
  float springWidth = 0.0f;    ///< m
  float dusterHeight = 0.0f;   ///< m
  float dusterWidth = 0.0f;    ///< m
  float travel = 0.0f;         ///< suspension travel (m)
  float compression = 0.0f;    ///< 0..1
  float angularVelocity = 0.0f;  ///< wheel spin (degrees/s)
  float startTime = 0.0f;      ///< s
  float tieRodOffset = 0.0f;   ///< m
  bool grounded = false;
  bool slowMoving = false;
  Vec3 colliderPosition;       ///< the collider's last pose (world, m)
  Quat colliderRotation;
  Vec3 groundContact;          ///< last contact point (world, m)

  template <class V>
  void reflect(V& v) {
    v("knuckleTarget", knuckleTarget)("steeringDummy", steeringDummy)("camberPlate", camberPlate)(
        "driveShaft", driveShaft)("driveShaftTarget", driveShaftTarget)("driveShaftDuster", driveShaftDuster)(
        "tieRod", tieRod)("tieRodEnd", tieRodEnd)("steeringRackDuster", steeringRackDuster)("spring", spring)(
        "absorberDuster", absorberDuster)("absorberCap", absorberCap)("wishbone", wishbone)(
        "wishboneTarget", wishboneTarget)("wheel", wheel)("wheelCollider", wheelCollider)(
        "driveShaftRestPosition", driveShaftRestPosition)("tieRodRestPosition", tieRodRestPosition)(
        "springRestPosition", springRestPosition)("absorberRestPosition", absorberRestPosition)(
        "springRestScale", springRestScale)("dusterRestScale", dusterRestScale)("springHeight", springHeight)(
        "springWidth", springWidth)("dusterHeight", dusterHeight)("dusterWidth", dusterWidth)("travel", travel)(
        "compression", compression)("angularVelocity", angularVelocity)("startTime", startTime)(
        "tieRodOffset", tieRodOffset)("grounded", grounded)("slowMoving", slowMoving)(
        "colliderPosition", colliderPosition)("colliderRotation", colliderRotation)("groundContact", groundContact);
  }
};

/// One rear corner of a sports car.
struct RearWheel {
  Ref<GameObject> camberPlate, brakeDisc, driveShaft, driveShaftTarget, innerJoint, outerJoint;
  Ref<GameObject> spring, absorber, absorberCap, absorberTarget, camberAxle, wishbone, wishboneTarget, wheel;
  Ref<WheelCollider> wheelCollider;
  Vec3 driveShaftRestPosition, springRestPosition, absorberRestPosition;  ///< local (m)
  Vec3 springRestScale{1, 1, 1};
  float springHeight = 0.0f;     ///< m
  float travel = 0.0f;           ///< m
  float delta = 0.0f;            ///< m
  float angularVelocity = 0.0f;  ///< degrees/s
  float compression = 0.0f;      ///< 0..1
  float startTime = 0.0f;        ///< s
  bool grounded = false;
  bool slowMoving = false;
  Vec3 colliderPosition;
  Quat colliderRotation;
  Vec3 groundContact;

  template <class V>
  void reflect(V& v) {
    v("camberPlate", camberPlate)("brakeDisc", brakeDisc)("driveShaft", driveShaft)(
        "driveShaftTarget", driveShaftTarget)("innerJoint", innerJoint)("outerJoint", outerJoint)("spring", spring)(
        "absorber", absorber)("absorberCap", absorberCap)("absorberTarget", absorberTarget)("camberAxle", camberAxle)(
        "wishbone", wishbone)("wishboneTarget", wishboneTarget)("wheel", wheel)("wheelCollider", wheelCollider)(
        "driveShaftRestPosition", driveShaftRestPosition)("springRestPosition", springRestPosition)(
        "absorberRestPosition", absorberRestPosition)("springRestScale", springRestScale)(
        "springHeight", springHeight)("travel", travel)("delta", delta)("angularVelocity", angularVelocity)(
        "compression", compression)("startTime", startTime)("grounded", grounded)("slowMoving", slowMoving)(
        "colliderPosition", colliderPosition)("colliderRotation", colliderRotation)("groundContact", groundContact);
  }
};

/// The sports car's shared parts.
struct OtherElements {
  Ref<GameObject> swayBarLeft, swayBarRight, swayBarBridge, steeringRackCentre;
  Ref<GameObject> frontSubframe, rearSubframe, steeringWheel, steeringCoupling, steeringShaft;
  Ref<GameObject> rearDriveShaftLeft, rearDriveShaftRight, cardanStart, cardanBridge, cardanEnd;
  Vec3 swayBarRestPosition, steeringRackRestPosition, cardanRestPosition;  ///< local (m)
  Vec3 swayBarRestScale{1, 1, 1};
  Quat steeringWheelRestRotation, cardanRestRotation;
  float swayBarWidth = 0.0f;           ///< m
  float steeringWheelAngle = 0.0f;     ///< degrees
  float steeringCouplingAngle = 0.0f;  ///< degrees

  template <class V>
  void reflect(V& v) {
    v("swayBarLeft", swayBarLeft)("swayBarRight", swayBarRight)("swayBarBridge", swayBarBridge)(
        "steeringRackCentre", steeringRackCentre)("frontSubframe", frontSubframe)("rearSubframe", rearSubframe)(
        "steeringWheel", steeringWheel)("steeringCoupling", steeringCoupling)("steeringShaft", steeringShaft)(
        "rearDriveShaftLeft", rearDriveShaftLeft)("rearDriveShaftRight", rearDriveShaftRight)(
        "cardanStart", cardanStart)("cardanBridge", cardanBridge)("cardanEnd", cardanEnd)(
        "swayBarRestPosition", swayBarRestPosition)("steeringRackRestPosition", steeringRackRestPosition)(
        "cardanRestPosition", cardanRestPosition)("swayBarRestScale", swayBarRestScale)(
        "steeringWheelRestRotation", steeringWheelRestRotation)("cardanRestRotation", cardanRestRotation)(
        "swayBarWidth", swayBarWidth)("steeringWheelAngle", steeringWheelAngle)(
        "steeringCouplingAngle", steeringCouplingAngle);
  }
};

/// One wheel of an off-road car.
struct OffroadWheel {
  Ref<WheelCollider> wheelCollider;
  Ref<GameObject> steeringJoint1, steeringJoint2, wheel, arm1, arm2, upperAbsorber, lowerAbsorber, spring, knuckle;
  Vec3 colliderPosition;
  Quat colliderRotation;
  float angularVelocity = 0.0f;  ///< degrees/s
  Vec3 upperAbsorberRestPosition, colliderRestPosition;  ///< local (m)

  template <class V>
  void reflect(V& v) {
    v("wheelCollider", wheelCollider)("steeringJoint1", steeringJoint1)("steeringJoint2", steeringJoint2)(
        "wheel", wheel)("arm1", arm1)("arm2", arm2)("upperAbsorber", upperAbsorber)("lowerAbsorber", lowerAbsorber)(
        "spring", spring)("knuckle", knuckle)("colliderPosition", colliderPosition)(
        "colliderRotation", colliderRotation)("angularVelocity", angularVelocity)(
        "upperAbsorberRestPosition", upperAbsorberRestPosition)("colliderRestPosition", colliderRestPosition);
  }
};

/// One wheel of the simple off-road car controller ("Offroad_Wheel").
struct OffroadControllerWheel {
  Ref<WheelCollider> wheelCollider;
  bool steered = false;
  float brakeTorque = 0.0f;  ///< N·m

  template <class V>
  void reflect(V& v) {
    v("wheelCollider", wheelCollider)("steered", steered)("brakeTorque", brakeTorque);
  }
};

/// The off-road car's shared parts: cardan pieces, steering, tie rods and axles.
struct OtherOffroadElements {
  std::vector<Ref<GameObject>> frontCardan, rearCardan, rearRearCardan;  ///< four pieces each
  Ref<GameObject> steeringWheel, steeringRod, steeringShaft1, steeringShaft2;
  std::vector<Ref<GameObject>> tieRods;  ///< four
  /// Left, middle and right parts of each axle.
  std::vector<Ref<GameObject>> frontAxle, centreAxle, rearAxle, rearRearAxle;
  Ref<GameObject> steering;
  Vec3 frontAxleRestPosition, rearAxleRestPosition, steeringRestPosition, centreRestPosition,
      steeringWheelRestPosition;  ///< local (m)

  template <class V>
  void reflect(V& v) {
    v("frontCardan", frontCardan)("rearCardan", rearCardan)("rearRearCardan", rearRearCardan)(
        "steeringWheel", steeringWheel)("steeringRod", steeringRod)("steeringShaft1", steeringShaft1)(
        "steeringShaft2", steeringShaft2)("tieRods", tieRods)("frontAxle", frontAxle)("centreAxle", centreAxle)(
        "rearAxle", rearAxle)("rearRearAxle", rearRearAxle)("steering", steering)(
        "frontAxleRestPosition", frontAxleRestPosition)("rearAxleRestPosition", rearAxleRestPosition)(
        "steeringRestPosition", steeringRestPosition)("centreRestPosition", centreRestPosition)(
        "steeringWheelRestPosition", steeringWheelRestPosition);
  }
};

/// Holds a car's suspension part records in the scene.
class SuspensionParts : public Component {
 public:
  std::vector<FrontWheel> frontWheels;
  std::vector<RearWheel> rearWheels;
  OtherElements otherElements;
  std::vector<OffroadWheel> offroadWheels;
  std::vector<OffroadControllerWheel> offroadControllerWheels;
  OtherOffroadElements otherOffroadElements;

  template <class V>
  void reflect(V& v) {
    v("frontWheels", frontWheels)("rearWheels", rearWheels)("otherElements", otherElements)(
        "offroadWheels", offroadWheels)("offroadControllerWheels", offroadControllerWheels)(
        "otherOffroadElements", otherOffroadElements);
  }
  RACER_REFLECT()
};

}  // namespace racer
