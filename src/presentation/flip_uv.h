#pragma once
// FlipUv ("FlipUV" in scene files): mirrors a camera's picture left to right, as a rear-view
// mirror shows the road. It sits on the camera's object; around that camera's drawing:
//   before it culls   the camera's matrices go back to the ones its settings give, then the
//                     projection becomes projection × scale(-1, 1, 1) (applied afresh each
//                     frame, so the mirror never compounds and the settings stay as they are);
//   before it renders back-face culling is inverted (the mirror reverses the winding);
//   after it rendered normal culling again.
// Without a camera it logs one warning and does nothing. `_material` is carried, not used.
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class Camera;

class FlipUv : public Behaviour {
 public:
  Ref<Camera> camera;    ///< the mirrored camera ("_camera")
  std::string material;  ///< authored, not used ("_material")

  void onPreCull() override;
  void onPreRender() override;
  void onPostRender() override;

  template <class V>
  void reflect(V& v) {
    v("_camera", camera)("_material", material);
  }
  RACER_REFLECT()

 private:
  Camera* cam();
  bool warned_ = false;
};

}  // namespace racer
