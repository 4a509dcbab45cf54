/*
 * Mounts a camera on the player's car and decides each frame whether it draws and whether the HUD
 * mirror shows. onUpdate retries the mount until a car is found, applies the quality and view
 * conditions, then fits the texture to the glass.
 */
#include "presentation/rear_view_mirror.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/asset_database.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/render_quality.h"
#include "platform/render/texture.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "presentation/overhead_view.h"
#include "presentation/race_camera.h"

namespace racer {

RACER_REFLECT_IMPL(RearViewMirror)

void RearViewMirror::onStart() {
  camera_ = getComponent<Camera>();
  // Inactive objects are searched too, since the mirror may start switched off and onUpdate is
  // what activates it.
  mirror_ = Ref<GameObject>(scene().findIncludingInactive(mirrorName));
  // The parents must be searched before mount moves this object under the car, away from the rig.
  rig_ = gameObject().getComponentInParent<RaceCamera>();
  overhead_ = gameObject().getComponentInParent<OverheadView>();
}

bool RearViewMirror::mount() {
  if (car_) return true;
  for (GameObject* o : scene().findWithTag(carTag))
    if (o->activeInHierarchy() && o->getComponent<RigidBody>()) {
      car_ = Ref<GameObject>(o);
      transform().setParent(&o->transform(), false);
      transform().setLocalPosition(mountPosition);
      transform().setLocalRotation(Quat::euler(mountRotation));
      return true;
    }
  return false;
}

void RearViewMirror::fitTexture(const GameObject& glass) {
  const Camera* cam = camera_.get();
  if (!cam || cam->targetTexture.empty()) return;
  const auto rect = UiSystem::get().screenRect(glass);
  if (!rect) return;
  AssetDatabase* assets = scene().assets();
  Texture* texture = assets ? assets->get<Texture>(cam->targetTexture) : nullptr;
  if (!texture) return;
  const float k = mathf::clamp(resolutionScale, 0.1f, 1.0f);
  // A glass of 400 by 100 pixels at scale 0.75 gives 300 by 75; the minimum of 1 keeps a collapsed
  // glass from asking for a zero size.
  texture->setRenderSize(std::max(1, int(std::lround(rect->width * k))), std::max(1, int(std::lround(rect->height * k))));
}

void RearViewMirror::onUpdate() {
  Camera* cam = camera_.get();
  GameObject* mirror = mirror_.get();
  bool show = mount() && cam;
  if (show) show = RenderQuality::current(context()).textureCameras;
  if (show && overhead_ && overhead_->on()) show = false;
  if (show && hideInHelmetView && rig_ && rig_->cameraType == RaceCamera::CameraType::HelmetCamera) show = false;
  showing_ = show;
  // Comes before the mirror check, so the camera still follows the decision when the HUD has no
  // mirror object.
  if (cam) cam->setEnabled(show);
  if (!mirror) return;
  if (mirror->activeSelf() != show) mirror->setActive(show);
  if (!show) return;
  // The glass: the first image below the frame that shows this camera's texture.
  for (UiImage* image : mirror->getComponentsInChildren<UiImage>())
    if (cam && image->texture == cam->targetTexture) {
      fitTexture(image->gameObject());
      break;
    }
}

}  // namespace racer
