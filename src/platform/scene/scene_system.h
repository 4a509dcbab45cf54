#pragma once
// SceneSystem: a per-scene service that lives beside the objects and joins the
// frame loop at fixed points (the physics world is one). Systems are created
// on first use with Scene::system<T>() and destroyed with the scene.
namespace racer {

class Scene;

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  /// Once per fixed step, after the behaviours' onFixedUpdate (physics steps and dispatches
  /// trigger and collision events here).
  virtual void fixedStep(Scene& /*scene*/, float /*dt*/) {}
  /// Once per frame after the late updates (animation, particles, trails, audio positions).
  virtual void frameUpdate(Scene& /*scene*/, float /*dt*/) {}
  /// The animator IK pass: before the behaviours' onAnimatorIk (goals are cleared) and
  /// after them (the animators solve).
  virtual void beforeAnimatorIk(Scene& /*scene*/) {}
  virtual void afterAnimatorIk(Scene& /*scene*/) {}
  /// Once per frame after end-of-frame destruction.
  virtual void endOfFrame(Scene& /*scene*/) {}
};

}  // namespace racer
