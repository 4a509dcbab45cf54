#pragma once
// ScrollUv ("ScrollUV" in scene files): scrolls a texture across its renderer (water, a
// conveyor belt, a sponsor board). After the frame updates the offset advances by
// `uvAnimationRate` × frame time; a part that passes 1 wraps back by 1 (negative rates are
// not wrapped). The offset goes to texture property `textureName` of the renderer's own
// copy of material `materialIndex`, so other objects sharing the material stay still. A
// disabled renderer keeps its last offset while the offset itself keeps advancing.
//
// Scene file: {"type": "ScrollUV", "uvAnimationRate": [0.05, 0], "materialIndex": 0,
//              "textureName": "_MainTex", "_cachedRenderer": {"ref": 12}}
// `_cachedRenderer` may be left out: the renderer on the same object is taken.
#include <string>

#include "platform/math/vec2.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class MeshRenderer;

class ScrollUv : public Behaviour {
 public:
  int materialIndex = 0;                ///< which of the renderer's materials scrolls (>= 0)
  Vec2 uvAnimationRate{1.0f, 0.0f};     ///< scroll speed (texture widths per second, u and v)
  std::string textureName = "_MainTex"; ///< texture property to offset
  Ref<MeshRenderer> cachedRenderer;     ///< the renderer (the one on this object when unset)

  template <class V>
  void reflect(V& v) {
    v("materialIndex", materialIndex)("uvAnimationRate", uvAnimationRate)("textureName", textureName)(
        "_cachedRenderer", cachedRenderer);
  }
  RACER_REFLECT()

  void onStart() override;
  void onLateUpdate() override;

  /// The current offset.
  Vec2 uvOffset() const { return uvOffset_; }

 private:
  Vec2 uvOffset_;
  bool reported_ = false;
};

}  // namespace racer
