/*
 * Enters each mirror, on creation, into its scene's RenderWorld, whose mirrors() lists the live
 * ones.
 */
#include "platform/render/planar_reflection.h"

#include "platform/render/render_world.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(PlanarReflection)

void PlanarReflection::onCreate() { scene().system<RenderWorld>().add(*this); }

}  // namespace racer
