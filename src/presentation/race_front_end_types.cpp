#include "presentation/race_front_end_types.h"

#include "platform/scene/type_registry.h"
#include "presentation/race_camera_mount.h"
#include "presentation/vek_car_camera.h"

namespace racer {

void registerRaceFrontEndTypes(TypeRegistry& r) {
  r.add<Vek_CarCamera>("Vek_CarCamera").method("CycleCamera", &Vek_CarCamera::CycleCamera);
  r.add<RaceCameraMount>("RaceCameraMount");
}

}  // namespace racer
