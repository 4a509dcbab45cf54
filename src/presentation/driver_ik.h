#pragma once
// DriverIk: the seated driver's hands, feet and gaze. The figure's body is posed by its
// animator (clips); this behaviour, on the figure's object beside the Animator, hands the
// animator IK goals every frame:
//   - the steering wheel turns with the steering input, and the hands grip it at one of
//     eight marked points chosen from the input, hand over hand;
//   - on every gear change the right hand goes to the gear knob for 0.35 s and the left foot
//     presses the clutch for 0.5 s;
//   - the right foot rests, presses the gas, or the brake (the gas when reversing);
//   - the head looks at a target that slides sideways into the turn.
// The hand and foot goals are objects that glide towards the chosen points (in the local
// axes of the parent they share with them), so the limbs move smoothly between grips.
//
// Inputs written from outside: `steering` and `throttle` (-1..1, the values that drive the
// car) and `shiftRequested`; checkGearLabel() ("GetGearText") is to be called whenever the
// dashboard's gear label may have changed: each new text starts one shift gesture.
//
// Without a gaze target (`lookObj` unset) the head is left to the animator's clips and the
// hands and feet work as usual.
//
// Template field names (JSON keys) are the figure's authored ones: "targetLeftHandIK",
// "steeringNE", "shiftObj", "horizontalInput", ...
#include <optional>
#include <string>

#include "platform/animation/animator.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class Text;

class DriverIk : public Behaviour {
 public:
  // ---- IK goals: objects whose world pose the animator is given --------------------------
  Ref<GameObject> leftHandGoal;   ///< glides to leftHandAim
  Ref<GameObject> rightHandGoal;  ///< the gear knob during a shift, else rightHandDrivingGoal
  Ref<GameObject> rightHandDrivingGoal;  ///< the right hand goal outside shifts (glides)
  Ref<GameObject> leftFootGoal;   ///< glides to leftFootAim
  Ref<GameObject> rightFootGoal;  ///< glides to rightFootAim
  Ref<GameObject> lookTarget;     ///< the gaze target (may be unset: no gaze)

  // ---- Current aims: the points the goals glide towards (chosen at run time) -------------
  Ref<GameObject> rightHandAim;  ///< a wheel grip; authored with a first grip (no IK without)
  Ref<GameObject> leftHandAim;   ///< a wheel grip
  Ref<GameObject> rightFootAim;  ///< gasPedal, brakePedal or rightFootRest
  Ref<GameObject> leftFootAim;   ///< clutchPedal or leftFootRest

  // ---- Marked points ---------------------------------------------------------------------
  /// Grips on the steering wheel rim by compass direction, N at the top, E on the driver's
  /// right (where the right hand rests driving straight).
  Ref<GameObject> steeringW, steeringNW, steeringN, steeringNE, steeringE, steeringS, steeringSE,
      steeringSW;
  Ref<GameObject> gearKnob;       ///< the gear lever's knob
  Ref<GameObject> leftFootRest;   ///< left foot beside the clutch
  Ref<GameObject> clutchPedal;    ///< left foot on the clutch
  Ref<GameObject> brakePedal;     ///< right foot on the brake
  Ref<GameObject> rightFootRest;  ///< right foot off the pedals
  Ref<GameObject> gasPedal;       ///< right foot on the gas

  // ---- Settings --------------------------------------------------------------------------
  bool ikActive = false;             ///< off: every IK weight is 0 (the clips alone pose the figure)
  Ref<GameObject> steeringWheel;     ///< the wheel turned with the steering (may be unset)
  float steeringWheelRotation = 0;   ///< wheel angle at full steering input (deg)
  Vec3 defaultSteering;              ///< the wheel's fixed local rotation about x and y (deg)
  Vec3 avatarPosition;               ///< the figure's local position, set before the first frame (m)
  float defaultLookXPos = 0;         ///< gaze target's local x driving straight (m)
  float maxLookRight = 0;            ///< added to defaultLookXPos steering right (m)
  float maxLookLeft = 0;             ///< added to defaultLookXPos steering left (m)
  float minLookSpeed = 0;            ///< gaze slide rate while steering (1/s, >= 0)
  float maxLookSpeed = 0;            ///< rate the gaze's return eases towards (1/s, >= 0)
  Ref<Text> gearLabel;               ///< the dashboard's gear label; "Gear Text" when unset

  // ---- Inputs ----------------------------------------------------------------------------
  float steering = 0;           ///< -1 (left) .. 1 (right)
  float throttle = 0;           ///< -1 (brake or reverse) .. 1 (accelerate)
  bool shiftRequested = false;  ///< show a gear shift next frame (cleared when taken)

  template <class V>
  void reflect(V& v) {
    v("targetLeftHandIK", leftHandGoal)("targetRightHandIK", rightHandGoal)(
        "rightHandTarget", rightHandDrivingGoal)("targetLeftFootIK", leftFootGoal)(
        "targetRightFootIK", rightFootGoal)("lookObj", lookTarget);
    v("rightHandObj", rightHandAim)("leftHandObj", leftHandAim)("rightFootObj", rightFootAim)(
        "leftFootObj", leftFootAim);
    v("steeringW", steeringW)("steeringNW", steeringNW)("steeringN", steeringN)(
        "steeringNE", steeringNE)("steeringE", steeringE)("steeringS", steeringS)(
        "steeringSE", steeringSE)("steeringSW", steeringSW)("shiftObj", gearKnob)(
        "leftFootIdle", leftFootRest)("leftFootClutch", clutchPedal)("rightFootBrake", brakePedal)(
        "rightFootIdle", rightFootRest)("rightFootGas", gasPedal);
    v("ikActive", ikActive)("steeringWheel", steeringWheel)(
        "steeringWheelRotation", steeringWheelRotation)("defaultSteering", defaultSteering)(
        "avatarPosition", avatarPosition)("defaultLookXPos", defaultLookXPos)(
        "maxLookRight", maxLookRight)("maxLookLeft", maxLookLeft)("minLookSpeed", minLookSpeed)(
        "maxLookSpeed", maxLookSpeed)("gearText", gearLabel)("horizontalInput", steering)(
        "verticalInput", throttle)("shift", shiftRequested);
  }
  RACER_REFLECT()

  /// Starts a shift gesture: the right hand goal becomes the gear knob and the left foot
  /// aims at the clutch; "TargetWheel" follows in 0.35 s and "LeftFootIdle" in 0.5 s (earlier
  /// ones are not cancelled). Operation "TargetShifter".
  void showShift();
  /// The hand's part of a shift ends: the right hand goes back to its gliding goal.
  /// Operation "TargetWheel".
  void endHandShift();
  /// The clutch is let go. Operation "LeftFootIdle".
  void endClutch();
  /// Starts a shift gesture when the gear label's text differs from the one seen last (the
  /// first call always counts). Operation "GetGearText".
  void checkGearLabel();

  bool shifting() const { return shifting_; }
  /// The gear label's text when last seen (none before the first look).
  const std::optional<std::string>& lastGearText() const { return lastGearText_; }
  Animator* animator() const { return animator_.get(); }

  void onStart() override;
  void onUpdate() override;
  void onAnimatorIk(int layer) override;

 private:
  void chooseAims(float h, const Vec3* lookPosition);

  Ref<Animator> animator_;
  float wheelVelocity_ = 0;    // the wheel angle's smoothing state (deg/s)
  bool shifting_ = false;      // the right hand goal is the gear knob
  std::optional<std::string> lastGearText_;
  float lookRate_ = 0;         // current gaze slide rate (1/s)
  float lookTargetX_ = 0;      // the gaze target's wanted local x (m)
};

}  // namespace racer
