/*
 * Derives a light's unit direction from its object's pose and registers the light with the scene's
 * RenderWorld on creation.
 */
#include "platform/render/light.h"

#include "platform/render/render_world.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(Light)

Vec3 Light::direction() const { return transform().forward().normalized(); }

void Light::onCreate() { scene().system<RenderWorld>().add(*this); }

}  // namespace racer
