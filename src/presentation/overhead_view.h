#pragma once
// OverheadView: the race camera's third view, a top-down camera over the player's car. It
// sits on the race camera rig beside RaceCamera; `toggleKey` or a click on the HUD's
// "Top View Button" (an EventTrigger this hooks into before its first frame; or any binding
// to ToggleView) switches it on and off. While on, the overhead camera's object is active (its
// FollowTarget carries it above the car, found by the name "Player") and the rig's chase and
// helmet cameras stop drawing; the chase and helmet views and their switch go on as before
// underneath, so switching off returns to whichever of them was showing. It only switches
// on once the car is in the race (an object named "Player" exists).
#include "platform/input/key.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class Camera;

class OverheadView : public Behaviour {
 public:
  Ref<Camera> overheadCamera;  ///< the top-down camera (its object carries a FollowTarget)
  Key toggleKey = Key::V;      ///< switches the view

  /// Switches the overhead view on or off (the HUD button's operation).
  void toggleView();
  bool on() const { return on_; }

  void onStart() override;
  void onUpdate() override;

  template <class V>
  void reflect(V& v) {
    v("overheadCamera", overheadCamera)("toggleKey", toggleKey);
  }
  RACER_REFLECT()

 private:
  void apply();
  bool on_ = false;
};

}  // namespace racer
