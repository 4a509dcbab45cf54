/*
 * Drives the camera from one selected index, camType_, which touches, the GUI grid and setCamType
 * can change. onUpdate handles touches, onGui draws the grid and takes its answer, and
 * onLateUpdate acts on the index, so the camera follows poses already moved by the frame's
 * updates. Orbit angles and distances change only in orbit, so they survive a visit to another
 * view.
 */
#include "props/showcase_camera.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/time/time.h"
#include "platform/ui/gui_event.h"
#include "platform/ui/immediate_gui.h"

namespace racer {

RACER_REFLECT_IMPL(ShowcaseCamera)

const std::vector<std::string>& ShowcaseCamera::cameraTypes() {
  static const std::vector<std::string> kTypes = {"Free cam",        "Front fixed cam", "Rear fixed cam",
                                                  "Front wheel cam", "Rear wheel cam",  "Fixed cam"};
  return kTypes;
}

Rect ShowcaseCamera::selectorRect(int width) {
  return {float(width / 2 - 225), 10.0f, 400.0f, 60.0f};
}

// An index outside 0..5 is ignored and the current view stays.
void ShowcaseCamera::setCamType(int index) {
  if (index >= 0 && index < int(cameraTypes().size())) camType_ = index;
}

void ShowcaseCamera::onUpdate() {
  // A finger going down on the selector picks like a click.
  const Input& in = context().module<Input>();
  const Rect grid = selectorRect(int(in.screenSize().x));
  for (const Touch& t : in.touches()) {
    if (t.phase != TouchPhase::Began) continue;
    // Touch y counts up from the bottom while the GUI counts down from the top: on a screen 1080
    // pixels high, y 1040 becomes 40, inside the selector's 10..70 band.
    const Vec2 gui{t.position.x, in.screenSize().y - t.position.y};
    const int cell = ImmediateGui::selectionGridAt(grid, int(cameraTypes().size()), kPerRow, gui);
    if (cell >= 0) camType_ = cell;
  }
}

void ShowcaseCamera::orbit(float dt) {
  const Input& in = context().module<Input>();
  if (in.getMouseButton(1)) {
    rotX_ += in.getAxis("Mouse X") * mouseSpeed;
    rotY_ -= in.getAxis("Mouse Y") * mouseSpeed;
  }
  rotY_ = std::clamp(rotY_, 0.0f, 70.0f);
  // std::clamp needs minDistance to be no greater than maxDistance.
  distanceCam_ = std::clamp(distanceCam_ - in.getAxis("Mouse ScrollWheel") * mouseScrollSpeed, minDistance,
                            maxDistance);
  // With the start values and a 0.02 s frame the factor is 0.14, so the first step goes from 0 to
  // 0.56 m.
  distanceCam1_ = mathf::lerp(distanceCam1_, distanceCam_, 7.0f * dt);
  if (!target) return;
  Transform& t = transform();
  t.setRotation(Quat::slerp(t.rotation(), Quat::euler(rotY_, rotX_, 0.0f), 6.0f * dt));
  // Uses the rotation set just above, so stepping back along the camera's own z axis keeps the
  // target on its line of sight.
  t.setPosition(target->transform().position() + t.rotation() * Vec3{0.0f, 0.0f, -distanceCam1_});
}

void ShowcaseCamera::onLateUpdate() {
  const float dt = Time::deltaTime();
  auto take = [this](const Ref<GameObject>& point) {
    if (const GameObject* p = point.get())
      transform().setPositionAndRotation(p->transform().position(), p->transform().rotation());
  };
  switch (camType_) {
    case 0: orbit(dt); break;
    case 1: take(fixCamPointFront); break;
    case 2: take(fixCamPointRear); break;
    case 3: take(fixCamPointWheelFront); break;
    case 4: take(fixCamPointWheelRear); break;
    case 5:
      if (target) transform().lookAt(target->transform());
      break;
    default: break;
  }
}

void ShowcaseCamera::onGui(GuiEvent& event) {
  if (!event.gui) return;
  const int width = int(context().module<Input>().screenSize().x);
  event.gui->depth = -100;
  camType_ = event.gui->selectionGrid(event, selectorRect(width), camType_, cameraTypes(), kPerRow);
}

}  // namespace racer
