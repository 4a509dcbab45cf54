/*
 * Switches the player between driving, walking and flying a free camera by changing mode_ and then
 * calling apply(), which derives the objects' active state, labels, touch handling and cursor from
 * it. The keys go through the same toggles that are registered as operations, so both routes
 * behave alike. beforeFlying_ remembers the mode to return to after flying.
 */
#include "props/viewer_switch.h"

#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/ui/text.h"
#include "props/camera_move.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_user_control.h"

namespace racer {

RACER_REFLECT_IMPL(ViewerSwitch)

void ViewerSwitch::onStart() {
  // A car set in the scene file is kept; otherwise the first one flagged playerCar is taken.
  if (!car)  // placed at the start (PlayerCarSetup): the scene's player car
    for (CarController* c : scene().findComponents<CarController>())
      if (c->playerCar) {
        car = &c->gameObject();
        break;
      }
  apply();
}

void ViewerSwitch::onUpdate() {
  const Input& in = context().module<Input>();
  // Both keys in one frame run in this order: from driving, the player first gets out, then flies,
  // and later returns to walking.
  if (getOutKey != Key::None && in.getKeyDown(getOutKey)) toggleGetOut();
  if (freeCameraKey != Key::None && in.getKeyDown(freeCameraKey)) toggleFreeCamera();
  // Out of the car nobody holds its pedals: keep its handbrake on so it does not roll away.
  if (mode_ != Mode::Driving && car)
    if (CarController* c = car->getComponent<CarController>()) c->move(0.0f, 0.0f, 0.0f, 1.0f);
}

void ViewerSwitch::getOut() {
  if (mode_ == Mode::Walking) return;
  if (mode_ == Mode::Flying) {
    mode_ = Mode::Walking;
    apply();
    return;
  }
  if (GameObject* w = walker.get(); w && car) {
    const Transform& c = car->transform();
    // Dropping y keeps the walker upright when the car stands on a slope. For a car facing (0, 0,
    // 1), left is (-1, 0, 0), so a doorOffset of 2.2 puts the walker 2.2 m towards -x.
    const Vec3 flatForward = Vec3{c.forward().x, 0.0f, c.forward().z}.normalized();
    const Vec3 left{-flatForward.z, 0.0f, flatForward.x};
    w->transform().setPositionAndRotation(c.position() + left * doorOffset + Vec3{0, 0.2f, 0},
                                          Quat::lookRotation(flatForward));
  }
  mode_ = Mode::Walking;
  apply();
}

void ViewerSwitch::getIn() {
  if (mode_ == Mode::Driving) return;
  mode_ = Mode::Driving;
  apply();
}

void ViewerSwitch::toggleGetOut() {
  if (mode_ == Mode::Driving) getOut();
  else getIn();
}

void ViewerSwitch::toggleFreeCamera() {
  if (mode_ == Mode::Flying) {
    mode_ = beforeFlying_;
    apply();
    return;
  }
  // The free camera starts from the view the player has now.
  if (GameObject* f = freeCamera.get()) {
    // The view is copied before apply() runs, because apply() deactivates the car camera or walker
    // it may come from.
    if (const Camera* main = Camera::main(scene())) {
      const Transform& from = main->transform();
      f->transform().setPositionAndRotation(from.position(), from.rotation());
      if (CameraMove* move = f->getComponent<CameraMove>()) {
        const Vec3 e = from.rotation().eulerAngles();
        // Makes the pitch signed before it is negated: 350 becomes -10 and is passed as 10, while
        // 20 is passed as -20.
        const float pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
        move->setView(e.y, -pitch);
      }
    }
  }
  // Saved before mode_ changes, or the way back would lead to flying again.
  beforeFlying_ = mode_;
  mode_ = Mode::Flying;
  apply();
}

void ViewerSwitch::setCarDriven(bool driven) {
  if (!car) return;
  // Disables the user's control component but leaves CarController alone, so onUpdate can still
  // hold the handbrake through it.
  if (CarUserControl* u = car->getComponent<CarUserControl>()) u->setEnabled(driven);
}

void ViewerSwitch::apply() {
  const bool driving = mode_ == Mode::Driving;
  setCarDriven(driving);
  if (carCamera) carCamera->setActive(driving);
  if (walker) walker->setActive(mode_ == Mode::Walking);
  if (freeCamera) freeCamera->setActive(mode_ == Mode::Flying);
  for (const Ref<GameObject>& o : carControls)
    if (o) o->setActive(driving);
  // Flying also shows "Get In", since toggleGetOut goes straight back to the car from there.
  if (getOutLabel) getOutLabel->text = driving ? "Get Out" : "Get In";
  if (freeCameraLabel) freeCameraLabel->text = mode_ == Mode::Flying ? "Back" : "Free Cam";
  Input& in = context().module<Input>();
  in.setTouchMoveLook(!driving);
  if (driving) {
    in.setCursorLocked(false);
    // The on-screen pedals were hidden: let go of whatever they held.
    in.clearVirtualAxis("Horizontal");
    in.clearVirtualAxis("Vertical");
  } else if (mode_ == Mode::Walking) {
    in.setCursorLocked(true);
  } else if (const CameraMove* move = freeCamera ? freeCamera->getComponent<CameraMove>() : nullptr) {
    in.setCursorLocked(move->showCursor);
  }
}

}  // namespace racer
