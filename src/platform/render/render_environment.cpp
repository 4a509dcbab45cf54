/*
 * Adds each environment to its scene's RenderWorld on creation; environment() there later picks
 * which one applies.
 */
#include "platform/render/render_environment.h"

#include "platform/render/render_world.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(RenderEnvironment)

void RenderEnvironment::onCreate() { scene().system<RenderWorld>().add(*this); }

}  // namespace racer
