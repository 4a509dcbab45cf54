#pragma once
// BreakableProp ("Break" in scene files): a cone, crate or barrel that shatters when hit
// harder than `magnitudeCol`. The object is removed at the end of the frame, a copy of the
// prepared broken version takes its place (same position, rotation and scale), and every
// body whose own object has a collider within `radius` is pushed away from the object's
// centre, the broken pieces included, so they scatter.
//
// Scene file: {"type": "Break", "brokenObject": "Crate Broken", "magnitudeCol": 4,
//              "radius": 3, "power": 40, "upwards": 0.5}
#include "platform/assets/asset.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/object_template.h"

namespace racer {

class BreakableProp : public Behaviour {
 public:
  AssetRef<ObjectTemplate> brokenObject;  ///< the broken version that replaces the object
  float magnitudeCol = 5.0f;  ///< impact speed above which it breaks (m/s, >= 0)
  float radius = 3.0f;        ///< reach of the push (m, > 0)
  float power = 50.0f;        ///< push strength per m/s of impact speed (N per m/s)
  float upwards = 0.5f;       ///< how far below the centre the push seems to come from (m)

  template <class V>
  void reflect(V& v) {
    v("brokenObject", brokenObject)("magnitudeCol", magnitudeCol)("radius", radius)("power", power)(
        "upwards", upwards);
  }
  RACER_REFLECT()

  void onCollisionEnter(const Collision& collision) override;

  /// Breaks as a hit at `impactSpeed` (m/s) would; false when that is not above magnitudeCol
  /// or the object has already broken.
  bool hit(float impactSpeed);
  bool broken() const { return broken_; }

 private:
  bool broken_ = false;
};

}  // namespace racer
