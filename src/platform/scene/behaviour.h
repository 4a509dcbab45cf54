#pragma once
// Behaviour: a component with an enabled flag and the engine's moments.
//
// Moments, in the order the frame loop calls them (see engine.h):
//   onCreate      once, when the object first exists active (also for disabled behaviours)
//   onEnable      each time it becomes enabled and active
//   onStart       once, before its first fixed step or frame update (for a behaviour that
//                 starts disabled: before its first enabled frame)
//   onFixedUpdate every fixed step (0.02 s of game time)
//   onTriggerEnter/Exit, onCollisionEnter/Stay   after each physics step, once per pair
//   onUpdate      every frame
//   onLateUpdate  every frame, after all updates, delayed calls and routines
//   onAnimatorIk  the animator's inverse-kinematics pass
//   onGui         the immediate-mode GUI pass, once per GUI event
//   onPreCull / onPreRender / onPostRender   behaviours on a camera's object, around that
//                 camera's drawing (windowed runs): before it culls, after it cleared and just
//                 before it draws the scene, after it drew
//   onDisable     each time it stops being enabled and active
//   onDestroy     when it is destroyed
// Callbacks of disabled behaviours or of inactive objects are not called
// (onCreate of a disabled behaviour on an active object is).
#include <functional>
#include <string>
#include <string_view>

#include "platform/scene/component.h"

namespace racer {

class Collider;
struct Collision;
struct GuiEvent;

/// What a per-frame routine step returns.
enum class RoutineStep { Continue, Done };

class Behaviour : public Component {
 public:
  bool isBehaviour() const override { return true; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  // Delayed calls of this behaviour's own registered operations, in scaled game time.
  void invoke(std::string_view method, float delaySeconds);
  void invokeRepeating(std::string_view method, float delaySeconds, float periodSeconds);
  void cancelInvoke(std::string_view method);
  void cancelInvoke();
  bool isInvoking(std::string_view method) const;

  /// Runs `step` once per frame (in the routine phase, after frame updates) until it returns
  /// Done, the behaviour is destroyed or stopAllRoutines is called. The first step runs in
  /// the frame after the call. Routines of inactive objects pause.
  void startRoutine(std::function<RoutineStep()> step);
  void stopAllRoutines();

  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onFixedUpdate() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onCollisionEnter(const Collision& /*collision*/) {}
  virtual void onCollisionStay(const Collision& /*collision*/) {}
  virtual void onGui(GuiEvent& /*event*/) {}
  virtual void onAnimatorIk(int /*layer*/) {}
  virtual void onPreCull() {}
  virtual void onPreRender() {}
  virtual void onPostRender() {}

 private:
  friend class Scene;
  bool enabled_ = true;
  bool started_ = false;
  bool enableNotified_ = false;  // onEnable has run and onDisable has not yet
};

}  // namespace racer
