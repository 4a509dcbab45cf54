#pragma once
// A reference car and test grounds, built in code, for tests and benchmarks of
// the physics and the wheels. The car is a plain 1000 kg box on four
// WheelColliders with no drive code: callers set the wheels' inputs directly.
//
//   "Reference Car"          RigidBody 1000 kg, centre of mass (0, -0.3, 0) (the underside
//    |                       of the body: low, as a real car's engine and floor are)
//    +- "Body"               BoxCollider 1.8 x 0.6 x 4.2 m centred on the root
//    +- "Wheel FL"  slot 0   WheelCollider at (-0.8, -0.35, +1.3), radius 0.35 m,
//    +- "Wheel FR"  slot 1                    (+0.8, -0.35, +1.3)
//    +- "Wheel RL"  slot 2                    (-0.8, -0.35, -1.3)
//    +- "Wheel RR"  slot 3                    (+0.8, -0.35, -1.3)
//   wheels: spring 35000 N/m, damper 4500 N*s/m, travel 0.2 m, forward curve
//   (0.4, 1) -> (0.8, 0.5), sideways (0.2, 1) -> (0.5, 0.75), stiffness 1.
//
// At rest the suspension sits mid-travel: the ground is kRideHeight below the root
// and the body clears it by about 0.3 m, so only the wheels touch the road.
#include <array>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace racer {

class GameObject;
class Scene;
class WheelCollider;

struct ReferenceCar {
  static constexpr float kMass = 1000.0f;        ///< kg
  static constexpr float kWheelRadius = 0.35f;   ///< m
  static constexpr float kRideHeight = 0.6f;     ///< m, root above the ground at rest
  static constexpr float kTrackHalf = 0.8f;      ///< m, wheel x offset
  static constexpr float kAxleOffset = 1.3f;     ///< m, wheel z offset (front +, rear -)
  static constexpr const char* kWheelNames[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};

  /// The four wheels of a car made by buildReferenceCar, by slot (FL, FR, RL, RR); null
  /// entries when `car` is not one.
  static std::array<WheelCollider*, 4> wheels(const GameObject& car);
};

/// Builds the reference car with its root at `position` (wheels hanging fully extended;
/// put it kRideHeight or a little more above the ground and let it settle).
GameObject& buildReferenceCar(Scene& scene, const Vec3& position,
                              const Quat& rotation = Quat::identity());

/// A static box floor `size` metres square and 1 m thick, its top at y = 0.
GameObject& buildFlatFloor(Scene& scene, float size = 200.0f);

/// A static ground mesh of about `triangles` triangles centred on the origin, its surface
/// near y = 0 with gentle swells (a few centimetres over tens of metres, so that wheels
/// work their suspension), on 2 m grid cells.
GameObject& buildTrackMesh(Scene& scene, int triangles = 100000);

/// Height of buildTrackMesh's surface at (x, z) (m), between the grid's vertices as well.
float trackMeshHeight(float x, float z);

}  // namespace racer
