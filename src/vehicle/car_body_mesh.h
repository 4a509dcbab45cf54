#pragma once
// Low-poly car bodies built from a few shape numbers: a lofted body shell with a sloped
// nose and tail, a cabin with glass all round and a painted roof, head and tail lights,
// and the wheels (tyre, rim with spokes) and brake callipers. Every car template carries
// its own numbers, so the roster looks different car by car without any mesh files.
//
// Car space: +X right, +Y up, +Z forward, the origin at the car object's origin. The body
// mesh has four sub-meshes in this order: paint, glass, headlights, tail lights. The wheel
// mesh, centred on the wheel's axle, has two: tyre, rim. The calliper mesh has one.
#include <memory>

#include "platform/render/mesh.h"

namespace racer {

struct CarBodyShape {
  float length = 4.2f;          ///< body length, bumper to bumper (m, 2.5..6)
  float width = 1.8f;           ///< body width (m, 1.2..2.6)
  float floorHeight = -0.45f;   ///< underside of the body, car space y (m, -1..0.5)
  float deckHeight = 0.6f;      ///< body side height from the floor to the deck (m, 0.2..1.5)
  float noseLength = 0.9f;      ///< length of the sloped bonnet (m, 0..length/2)
  float noseDrop = 0.25f;       ///< how far the nose tip lies below the deck (m, 0..deckHeight)
  float tailLength = 0.5f;      ///< length of the sloped boot lid (m, 0..length/2)
  float tailDrop = 0.12f;       ///< how far the tail tip lies below the deck (m, 0..deckHeight)
  float cabinLength = 2.0f;     ///< cabin footprint along the car (m, 0.5..length)
  float cabinHeight = 0.45f;    ///< cabin height above the deck (m, 0.1..1.5)
  float cabinOffset = -0.2f;    ///< cabin centre along the car, + forward (m)
  float cabinInset = 0.12f;     ///< cabin foot inset from the body side (m, 0..width/4)
  float roofInset = 0.15f;      ///< roof inset from the cabin foot on each side (m, 0..width/4)
  float windscreenRake = 0.6f;  ///< fore-aft run of the windscreen (m, 0..cabinLength/2)
  float rearRake = 0.35f;       ///< fore-aft run of the rear window (m, 0..cabinLength/2)
  float spoilerHeight = 0.0f;   ///< rear wing height above the deck (m, 0 = no wing, 0..0.6)
  float wheelRadius = 0.35f;    ///< tyre radius (m, 0.2..0.6)
  float wheelWidth = 0.26f;     ///< tyre width (m, 0.1..0.5)
  float rimRatio = 0.65f;       ///< rim radius over tyre radius (0.3..0.9)

  template <class V>
  void reflect(V& v) {
    v("length", length)("width", width)("floorHeight", floorHeight)("deckHeight", deckHeight)(
        "noseLength", noseLength)("noseDrop", noseDrop)("tailLength", tailLength)(
        "tailDrop", tailDrop)("cabinLength", cabinLength)("cabinHeight", cabinHeight)(
        "cabinOffset", cabinOffset)("cabinInset", cabinInset)("roofInset", roofInset)(
        "windscreenRake", windscreenRake)("rearRake", rearRake)("spoilerHeight", spoilerHeight)(
        "wheelRadius", wheelRadius)("wheelWidth", wheelWidth)("rimRatio", rimRatio);
  }
  bool operator==(const CarBodyShape&) const = default;
};

/// Sub-mesh indices of the body mesh.
enum CarBodyPart : int { kCarPaint = 0, kCarGlass = 1, kCarHeadlights = 2, kCarTaillights = 3 };

class CarBodyMesh {
 public:
  /// Body shell, cabin, glass and lights.
  static std::unique_ptr<Mesh> body(const CarBodyShape& shape);
  /// One wheel centred on its axle (along X): tyre and rim. `outward` is +1 for a right-hand
  /// wheel, -1 for a left-hand one: the rim face looks out of the car.
  static std::unique_ptr<Mesh> wheel(const CarBodyShape& shape, float outward);
  /// A brake calliper gripping the disc behind the rim, centred on the axle.
  static std::unique_ptr<Mesh> calliper(const CarBodyShape& shape, float outward);
};

}  // namespace racer
