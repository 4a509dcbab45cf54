#pragma once
// One-call registration of the animation layer (from registerPlatformTypes): the
// ClipPlayer and Animator component types and the AnimationClip loader.
namespace racer {

class TypeRegistry;

void registerAnimationTypes(TypeRegistry& registry);

}  // namespace racer
