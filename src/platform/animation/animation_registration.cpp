/*
 * Makes the animation components and clip loader available by registering them.
 */
#include "platform/animation/animation_registration.h"

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/animation/clip_player.h"
#include "platform/assets/asset_database.h"
#include "platform/scene/type_registry.h"

namespace racer {

void registerAnimationTypes(TypeRegistry& r) {
  // play is overloaded, so the cast selects the version without arguments; a bare address would be
  // ambiguous.
  r.add<ClipPlayer>("ClipPlayer")
      .method("Play", static_cast<void (ClipPlayer::*)()>(&ClipPlayer::play))
      .method("Stop", &ClipPlayer::stop);
  r.add<Animator>("Animator");
  AssetDatabase::registerLoader<AnimationClip>(&AnimationClip::load);
}

}  // namespace racer
