#pragma once
// PlanarReflection: marks a flat, level surface (a showroom floor, a harbour's water) as a
// mirror. At quality levels with planar reflections (High) the renderer draws the opaque
// objects near it upside down under it, then the surface itself over them, letting
// `strength` of the image show through; at other levels the surface is drawn as usual (its
// material's gloss still reflects the sky).
//
// Scene file: {"type": "PlanarReflection", "strength": 0.35, "radius": 12, "height": 0.03}
// The mirror plane is level, `height` above the object's origin (the surface's top). It needs
// a MeshRenderer on the same object; objects whose bounds' centre lies further than `radius`
// from the object's origin (measured across the plane) are not mirrored, nor objects wholly
// under the plane. The images are not clipped at the plane: what reaches below the surface
// would show above it in the image, so mirrored things should stand on the surface or above.
#include "platform/scene/component.h"

namespace racer {

class PlanarReflection : public Component {
 public:
  float strength = 0.35f;  ///< how much of the mirror image shows through (0..1)
  float radius = 15.0f;    ///< reach of the mirror across the plane (m, > 0)
  float height = 0.0f;     ///< the plane's height above the object's origin (m)

  void onCreate() override;

  template <class V>
  void reflect(V& v) {
    v("strength", strength)("radius", radius)("height", height);
  }
  RACER_REFLECT()
};

}  // namespace racer
