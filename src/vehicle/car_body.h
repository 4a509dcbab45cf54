#pragma once
// CarBody: a car's visible body, built from the shape numbers authored in its template when
// the car is created. It adds a "Body Shell" child (paint, glass, head and tail lights, trim,
// decals), a tyre and rim under each of the car's wheel mesh objects (which the drive model
// spins and steers) and a brake calliper under each wheel collider object, which rides up and
// down with its wheel's travel (a Suspension follower) but does not spin or steer.
// The body's wheel arches are cut round the wheel mesh objects' places as authored. The meshes
// of one shape and wheel layout are built once per process and shared by every copy of the car.
// The body is visual only: no collider, no mass.
//
// Anchors: empty child objects of the car where other parts are fitted (CarBodyAnchors gives
// the same places in code). They exist once the car's components are created, so a part's
// onStart can find them by name under the car:
//   "Seat Anchor"            the driver's hip point on the seat cushion (left-hand drive)
//   "Head Anchor"            the seated driver's eyes
//   "Steering Wheel Anchor"  centre of the wheel rim; its +Z runs down the steering column
//                            (away from the driver), the rim lies in its XY plane
//   "Dashboard Anchor"       middle of the dashboard top under the windscreen
//   "Exhaust Anchor 1", "Exhaust Anchor 2"   tail pipe mouths, +Z pointing backwards out of
//                            the pipe (the second only on twin-exhaust bodies)
//   "Wheel Arch FL" .. "Wheel Arch RR"        top of each wheel arch on the body side
//
// Template: {"type": "CarBody", "shape": {"style": "Coupe", "length": 4.3, "width": 1.85, ...},
//            "paint": "Car 0 Paint", "glass": "Car 0 Glass", "rim": "Car 0 Rim",
//            "brake": "Car 0 Brake", "wheelMeshes": [{"ref": 7}, ...],
//            "wheelColliders": [{"ref": 3}, ...]}
// Wheels are in the drive model's order: FL, FR, RL, RR (left = negative x).
#include <array>

#include "platform/assets/asset.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "vehicle/car_body_mesh.h"

namespace racer {

class GameObject;

class CarBody : public Component {
 public:
  CarBodyShape shape;              ///< the car's proportions
  AssetRef<Material> paint;        ///< body paint (shared with the garage)
  AssetRef<Material> glass;        ///< window tint (shared with the garage)
  AssetRef<Material> rim;          ///< wheel rims (shared with the garage)
  AssetRef<Material> brake;        ///< brake callipers (shared with the garage)
  AssetRef<Material> tyre;         ///< tyres; empty = "Car Tyre"
  AssetRef<Material> headlights;   ///< head lights; empty = "Car Headlight"
  AssetRef<Material> taillights;   ///< tail lights; empty = "Car Taillight"
  AssetRef<Material> trim;         ///< black plastic and linings; empty = "Car Trim"
  AssetRef<Material> decal;        ///< stripes and number roundels; empty = "Car Decal"
  std::array<Ref<GameObject>, 4> wheelMeshes;     ///< visible wheels (spun by the drive model)
  std::array<Ref<GameObject>, 4> wheelColliders;  ///< wheel anchors (callipers ride here)

  template <class V>
  void reflect(V& v) {
    v("shape", shape)("paint", paint)("glass", glass)("rim", rim)("brake", brake)("tyre", tyre)(
        "headlights", headlights)("taillights", taillights)("trim", trim)("decal", decal)(
        "wheelMeshes", wheelMeshes)("wheelColliders", wheelColliders);
  }
  RACER_REFLECT()

  void onCreate() override;

  /// Objects with meshes the last build made (tests).
  int builtParts() const { return built_; }
  /// The wheel places the body was cut round, and its fitting places (car space).
  const CarWheelLayout& wheelLayout() const { return layout_; }
  const CarBodyAnchors& anchors() const { return anchors_; }

 private:
  int built_ = 0;
  CarWheelLayout layout_;
  CarBodyAnchors anchors_;
};

}  // namespace racer

