/*
 * Adds the front end's components to the type registry, each under the name given as a string, and
 * exposes one operation each of the camera and the touch controls to calls by name.
 */
#include "presentation/race_front_end_types.h"

#include "platform/scene/type_registry.h"
#include "presentation/minimap.h"
#include "presentation/race_camera.h"
#include "presentation/race_camera_mount.h"
#include "presentation/race_manager_button.h"
#include "presentation/touch_controls.h"

namespace racer {

void registerRaceFrontEndTypes(TypeRegistry& r) {
  r.add<RaceCamera>("Vek_CarCamera")
      .alias("RaceCamera")
      .method("CycleCamera", &RaceCamera::cycleCamera);
  r.add<RaceCameraMount>("RaceCameraMount");
  r.add<TouchControls>("TouchControls")
      .method("SetJoystickSteering", &TouchControls::setJoystickSteering);
  r.add<Minimap>("Minimap");
  r.add<RaceManagerButton>("RaceManagerButton");
}

}  // namespace racer
