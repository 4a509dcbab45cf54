/*
 * Binds the names used in scene files to the C++ prop and viewer classes, by filling the given
 * TypeRegistry in one call. An add call gives a type its main name, an alias gives a second name
 * for the same class, and method entries tie operation names to member functions so they can be
 * called by name. The strings are shared with scene data, so changing one breaks the scenes that
 * use it, even if the C++ still compiles.
 */
#include "props/props_types.h"

#include "platform/animation/clip_player.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/type_registry.h"
#include "platform/ui/text.h"
#include "props/breakable.h"
#include "props/camera_move.h"
#include "props/center_of_mass_changer.h"
#include "props/character_control.h"
#include "props/door.h"
#include "props/marker_mover.h"
#include "props/movement.h"
#include "props/scene_link.h"
#include "props/scroll_uv.h"
#include "props/showcase_camera.h"
#include "props/simple_car_controller.h"
#include "props/suspension_parts.h"
#include "props/viewer_switch.h"

namespace racer {

void registerPropsTypes(TypeRegistry& r) {
  r.add<SceneLink>("SceneLink").method("Load", &SceneLink::load);
  r.add<Door>("Door").method("Open", &Door::open).method("Close", &Door::close);
  r.add<BreakableProp>("Break").alias("BreakableProp");
  r.add<Movement>("Movement");
  r.add<ScrollUv>("ScrollUV").alias("ScrollUv");
  r.add<CameraMove>("CameraMove");
  r.add<CharacterControl>("CharacterControl");
  // The main name differs from the class name here: scene files say CameraController where the
  // code says ShowcaseCamera.
  r.add<ShowcaseCamera>("CameraController").alias("ShowcaseCamera");
  r.add<SimpleCarController>("SimpleCarController");
  r.add<SuspensionParts>("SuspensionParts");
  r.add<CenterOfMassChanger>("CenterOfMassRuntimeChanger").alias("CenterOfMassChanger");
  r.add<MarkerMover>("MarkerMover")
      .method("Forward", &MarkerMover::forward)
      .method("Back", &MarkerMover::back)
      .method("Left", &MarkerMover::left)
      .method("Right", &MarkerMover::right)
      .method("Up", &MarkerMover::up)
      .method("Down", &MarkerMover::down);
  r.add<ViewerSwitch>("ViewerSwitch")
      .method("GetOut", &ViewerSwitch::getOut)
      .method("GetIn", &ViewerSwitch::getIn)
      .method("ToggleGetOut", &ViewerSwitch::toggleGetOut)
      .method("ToggleFreeCamera", &ViewerSwitch::toggleFreeCamera);
}

}  // namespace racer
