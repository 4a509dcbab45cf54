#pragma once
// How RigidBody::addForce and friends interpret their vector.
#include "platform/json/enum_names.h"

namespace racer {

enum class ForceMode {
  Force,           ///< N, applied continuously over the next physics step (mass-dependent)
  Acceleration,    ///< m/s², applied over the next step whatever the mass
  Impulse,         ///< N·s, applied at once (mass-dependent)
  VelocityChange,  ///< m/s, applied at once whatever the mass
};
RACER_ENUM_NAMES(ForceMode, "Force", "Acceleration", "Impulse", "VelocityChange")

}  // namespace racer
