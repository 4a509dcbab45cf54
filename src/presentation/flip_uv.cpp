/*
 * Mirrors a camera's picture by changing its projection before culling, and inverts culling only
 * around the rendering. Each hook gets the camera through cam(), which warns once at most.
 */
#include "presentation/flip_uv.h"

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(FlipUv)

Camera* FlipUv::cam() {
  Camera* c = camera.get();
  if (!c && !warned_) {
    warned_ = true;
    Log::warning("render", "FlipUV on '" + gameObject().name() + "' has no camera; nothing is mirrored");
  }
  return c;
}

void FlipUv::onPreCull() {
  Camera* c = cam();
  if (!c) return;
  c->resetWorldToCameraMatrix();
  c->resetProjectionMatrix();
  // On the right of the product, the scale flips x before the projection applies.
  c->setProjectionOverride(c->projectionMatrix() * Mat4::scale({-1.0f, 1.0f, 1.0f}));
}

void FlipUv::onPreRender() {
  if (Camera* c = cam()) c->setInvertCulling(true);
}

void FlipUv::onPostRender() {
  if (Camera* c = cam()) c->setInvertCulling(false);
}

}  // namespace racer
