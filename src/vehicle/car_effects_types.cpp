/*
 * Adds six vehicle behaviour classes to the registry the caller passes in, each under a string
 * equal to its class name; nothing is registered until the function runs.
 */
#include "vehicle/car_effects_types.h"

#include "platform/scene/type_registry.h"
#include "vehicle/anchor_mount.h"
#include "vehicle/car_audio.h"
#include "vehicle/car_self_righting.h"
#include "vehicle/mudguard.h"
#include "vehicle/skid_trail.h"
#include "vehicle/suspension.h"

namespace racer {

void registerCarEffectsTypes(TypeRegistry& r) {
  r.add<CarAudio>("CarAudio");
  r.add<SkidTrail>("SkidTrail");
  r.add<CarSelfRighting>("CarSelfRighting");
  r.add<Suspension>("Suspension");
  r.add<Mudguard>("Mudguard");
  r.add<AnchorMount>("AnchorMount");
}

}  // namespace racer
