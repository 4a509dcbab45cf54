#pragma once
// AnimationSystem: the per-scene system that runs the clip players and animators of a
// scene at their places in the frame (engine.h):
//   after the late updates   the animators put back the bones they turned last frame, then
//                            every playing clip player advances and writes its pose;
//   the IK pass              the animators clear their goals, the behaviours' onAnimatorIk
//                            set new ones, then every animator solves.
// Clip players and animators join it when they are created.
#include <vector>

#include "platform/scene/ref.h"
#include "platform/scene/scene_system.h"

namespace racer {

class Animator;
class ClipPlayer;

class AnimationSystem : public SceneSystem {
 public:
  explicit AnimationSystem(Scene& /*scene*/) {}
  void add(ClipPlayer& player);
  void add(Animator& animator);

  void frameUpdate(Scene& scene, float dt) override;
  void beforeAnimatorIk(Scene& scene) override;
  void afterAnimatorIk(Scene& scene) override;

  size_t playerCount() const { return players_.size(); }
  size_t animatorCount() const { return animators_.size(); }

 private:
  std::vector<Ref<ClipPlayer>> players_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace racer
