/*
 * Advances a texture offset after the frame's updates and writes it to one material of the
 * renderer that onStart settled on.
 */
#include "props/scroll_uv.h"

#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(ScrollUv)

void ScrollUv::onStart() {
  if (!cachedRenderer) cachedRenderer = Ref<MeshRenderer>(getComponent<MeshRenderer>());
}

void ScrollUv::onLateUpdate() {
  uvOffset_ += uvAnimationRate * Time::deltaTime();
  // Dropping a whole unit keeps the offset small over long runs: 1.02 becomes 0.02, while exactly
  // 1.0 stays.
  if (uvOffset_.x > 1.0f) uvOffset_.x -= 1.0f;
  if (uvOffset_.y > 1.0f) uvOffset_.y -= 1.0f;
  MeshRenderer* r = cachedRenderer.get();
  if (!r || !r->enabled()) return;
  // The sign test comes first because casting -1 to size_t would give a huge index.
  if (materialIndex < 0 || !r->sharedMaterial(size_t(materialIndex))) {
    // Past the renderer's list: say so once instead of growing the list with a blank material.
    if (!reported_)
      Log::error("props", "ScrollUV on '" + gameObject().name() + "': the renderer has no material " +
                              std::to_string(materialIndex));
    reported_ = true;
    return;
  }
  r->material(size_t(materialIndex)).setTextureOffset(textureName, uvOffset_);
}

}  // namespace racer
