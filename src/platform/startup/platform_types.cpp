// The engine's own component types, registered by name for scene files.
// Add a line here for every engine component type.
#include "platform/animation/animation_registration.h"
#include "platform/assets/asset_database.h"
#include "platform/audio/audio_registration.h"
#include "platform/physics/physics_registration.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_registration.h"
#include "platform/scene/object_template.h"
#include "platform/scene/type_registry.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/ui_types.h"
#include "platform/ui_draw/ui_vector_graphic.h"

namespace racer {

// Does its work once per process: the static flag turns later calls into no-ops, so every
// StandardEngine constructor can call it without registering a type twice.
void registerPlatformTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  [[maybe_unused]] auto& r = TypeRegistry::instance();
  registerAudioTypes(r);
  registerUiTypes(r);
  registerUiDrawTypes(r);
  registerPhysicsTypes(r);
  r.add<WheelCollider>("WheelCollider");
  // Material, like ObjectTemplate below, is registered as a loader with AssetDatabase and not as a
  // component type in the registry. Resources::load depends on the ObjectTemplate loader when it
  // asks the database for a template.
  AssetDatabase::registerLoader<Material>(&Material::load);
  r.add<ParticleSystem>("ParticleSystem");
  registerRenderTypes(r);
  registerAnimationTypes(r);
  AssetDatabase::registerLoader<ObjectTemplate>(&ObjectTemplate::load);
}

}  // namespace racer
