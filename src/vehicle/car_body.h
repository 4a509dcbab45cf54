#pragma once
// CarBody: a car's visible body, built from the shape numbers authored in its template when
// the car is created. It adds a "Body Shell" child (paint, glass, head and tail lights),
// a tyre and rim under each of the car's wheel mesh objects (which the drive model spins
// and steers) and a brake calliper under each wheel collider object (which stays still).
// The meshes of one shape are built once per process and shared by every copy of the car.
//
// Template: {"type": "CarBody", "shape": {"length": 4.3, "width": 1.85, ...},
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
  std::array<Ref<GameObject>, 4> wheelMeshes;     ///< visible wheels (spun by the drive model)
  std::array<Ref<GameObject>, 4> wheelColliders;  ///< wheel anchors (callipers ride here)

  template <class V>
  void reflect(V& v) {
    v("shape", shape)("paint", paint)("glass", glass)("rim", rim)("brake", brake)("tyre", tyre)(
        "headlights", headlights)("taillights", taillights)("wheelMeshes", wheelMeshes)(
        "wheelColliders", wheelColliders);
  }
  RACER_REFLECT()

  void onCreate() override;

  /// Objects the last build made (tests).
  int builtParts() const { return built_; }

 private:
  int built_ = 0;
};

}  // namespace racer

