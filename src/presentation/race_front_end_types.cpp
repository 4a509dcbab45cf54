/*
 * Registers the in-race components under string names; two of them also expose one operation each,
 * which makes it callable by name through the registry, as RaceManagerButton does with its own
 * method string.
 */
#include "presentation/race_front_end_types.h"

#include "platform/scene/type_registry.h"
#include "presentation/minimap.h"
#include "presentation/race_camera_mount.h"
#include "presentation/race_manager_button.h"
#include "presentation/touch_controls.h"
#include "presentation/vek_car_camera.h"

namespace racer {

void registerRaceFrontEndTypes(TypeRegistry& r) {
  r.add<Vek_CarCamera>("Vek_CarCamera").method("CycleCamera", &Vek_CarCamera::CycleCamera);
  r.add<RaceCameraMount>("RaceCameraMount");
  r.add<TouchControls>("TouchControls").method("SetJoystickSteering", &TouchControls::SetJoystickSteering);
  r.add<Minimap>("Minimap");
  r.add<RaceManagerButton>("RaceManagerButton");
}

}  // namespace racer
