#pragma once
// MeshRenderer: draws the MeshFilter's mesh of its object with one material per
// sub-mesh (the last material serves any further sub-meshes; none draws grey).
//
// Scene file: {"type": "MeshRenderer", "materials": ["CarPaint", "Glass"],
//              "castShadows": true, "receiveShadows": true, "minimumDetail": 0}
// minimumDetail: drawn only at this scenery detail and above (0 every quality level,
// 1 Medium and up, 2 High only; see RenderSettings::detail).
// The materials are shared by name: a colour the garage sets on "CarPaint" shows on every
// renderer that uses it. material(i) instead gives this renderer its own copy of material i
// (for scrolling texture offsets that must not move other objects).
#include <memory>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/render/material.h"
#include "platform/scene/behaviour.h"

namespace racer {

class MeshRenderer : public Behaviour {
 public:
  std::vector<AssetRef<Material>> materials;  ///< one per sub-mesh
  bool castShadows = true;                    ///< drawn into the sun's shadow map
  bool receiveShadows = true;                 ///< darkened by other objects' shadows
  int minimumDetail = 0;                      ///< lowest scenery detail that draws it (0..2)

  /// Material i as assigned (shared, or this renderer's copy once material(i) made one);
  /// null when i is past the list.
  Material* sharedMaterial(size_t i) const;
  /// This renderer's own copy of material i, made on first use from the shared one (or from
  /// a default material when slot i is empty; the list grows to i + 1).
  Material& material(size_t i);
  /// True when slot i holds this renderer's own copy.
  bool hasOwnCopy(size_t i) const;

  void onCreate() override;

  template <class V>
  void reflect(V& v) {
    v("materials", materials)("castShadows", castShadows)("receiveShadows", receiveShadows)(
        "minimumDetail", minimumDetail);
  }
  RACER_REFLECT()

 private:
  std::vector<std::unique_ptr<Material>> copies_;  // indexed like materials; null = shared
};

}  // namespace racer
