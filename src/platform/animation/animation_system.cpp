/*
 * Runs the scene's animators and clip players through lists of references. Bones are restored
 * before any clip writes its pose, so clip output is not overwritten by the restore.
 */
#include "platform/animation/animation_system.h"

#include <vector>

#include "platform/animation/animator.h"
#include "platform/animation/clip_player.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

void AnimationSystem::add(ClipPlayer& player) { players_.emplace_back(&player); }
void AnimationSystem::add(Animator& animator) { animators_.emplace_back(&animator); }

void AnimationSystem::frameUpdate(Scene& scene, float dt) {
  // Dropping unset references first is what lets the restore loop dereference without a check.
  std::erase_if(players_, [](const Ref<ClipPlayer>& r) { return !r.isSet(); });
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.isSet(); });
  for (const auto& ref : animators_) ref->restorePose();
  // By index: an event may create clip players (they join at the end and start next frame).
  for (size_t i = 0; i < players_.size(); ++i) {
    // Fetched anew for each index, since an earlier player's event may have destroyed this one.
    ClipPlayer* p = players_[i].get();
    if (p && p->started() && p->isActiveAndEnabled())
      scene.safeCall(*p, "ClipPlayer.advance", [&] { p->advance(dt); });
  }
}

void AnimationSystem::beforeAnimatorIk(Scene& /*scene*/) {
  for (const auto& ref : animators_)
    if (Animator* a = ref.get()) a->beginIkPass();
}

// References are tested again because animators can vanish after frameUpdate's cleanup.
void AnimationSystem::afterAnimatorIk(Scene& scene) {
  for (const auto& ref : animators_) {
    Animator* a = ref.get();
    if (a && a->isActiveAndEnabled()) scene.safeCall(*a, "Animator.solveIk", [&] { a->solveIk(); });
  }
}

}  // namespace racer
