/*
 * Poses a seated driver by gliding goal objects towards aim objects and giving the goals' world
 * poses to the animator. onUpdate() takes shift requests and turns the wheel. onAnimatorIk() first
 * passes on the goals as they stand, then picks new aims from the inputs and glides the goals, so
 * a new aim shows one pass later. A shift changes the right hand's goal and the left foot's aim at
 * once, and two delayed calls change them back.
 */
#include "presentation/driver_ik.h"

#include "platform/animation/animator.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/text.h"

namespace racer {

RACER_REFLECT_IMPL(DriverIk)

namespace {
constexpr float kWheelSmoothTime = 0.07f;  // s
constexpr float kGlideRate = 8.0f;         // fraction of the way per second
constexpr float kHandShiftSeconds = 0.35f;
constexpr float kClutchSeconds = 0.5f;

/// Moves `goal` part of the way towards `aim`, both in their parent's local axes.
void glide(GameObject& goal, const GameObject& aim, float f) {
  Transform& t = goal.transform();
  const Transform& a = aim.transform();
  t.setLocalPosition(Vec3::lerp(t.localPosition(), a.localPosition(), f));
  t.setLocalRotation(Quat::nlerp(t.localRotation(), a.localRotation(), f));
}
}  // namespace

void DriverIk::onStart() {
  transform().setLocalPosition(avatarPosition);
  animator_ = getComponent<Animator>();
  lookTargetX_ = defaultLookXPos;
  showShift();  // every race opens with one shift gesture
  if (!gearLabel)
    if (GameObject* label = scene().find("Gear Text")) gearLabel = label->getComponent<Text>();
}

void DriverIk::showShift() {
  shifting_ = true;
  // The goal is replaced, not moved, so the hand does not glide to the knob. The driving goal
  // stays where it was and the hand later resumes from there.
  rightHandGoal = gearKnob;
  leftFootAim = clutchPedal;
  // A second shift 0.2 s after the first therefore gets its hand back after only 0.15 s, when the
  // first shift's call arrives.
  invoke("TargetWheel", kHandShiftSeconds);
  invoke("LeftFootIdle", kClutchSeconds);
}

void DriverIk::endHandShift() {
  shifting_ = false;
  rightHandGoal = rightHandDrivingGoal;
}

void DriverIk::endClutch() { leftFootAim = leftFootRest; }

void DriverIk::checkGearLabel() {
  const Text* label = gearLabel.get();
  // An empty optional differs from every text, even an empty one, which is what makes the first
  // look count.
  if (!label || (lastGearText_ && *lastGearText_ == label->text)) return;
  lastGearText_ = label->text;
  showShift();
}

void DriverIk::onUpdate() {
  if (shiftRequested) {
    shiftRequested = false;
    showShift();
  }
  if (GameObject* wheel = steeringWheel.get()) {
    Transform& t = wheel->transform();
    // Steering right gives a negative z angle: 0.5 with a rotation of 90 aims for -45 degrees.
    const float wanted = -(steering * steeringWheelRotation);
    const float angle = mathf::smoothDampAngle(t.localEulerAngles().z, wanted, wheelVelocity_,
                                               kWheelSmoothTime, mathf::kInfinity, Time::deltaTime());
    t.setLocalEulerAngles({defaultSteering.x, defaultSteering.y, angle});
  }
}

void DriverIk::onAnimatorIk(int /*layer*/) {
  Animator* a = animator_.get();
  if (!a) return;
  if (!ikActive) {
    a->setIkPositionWeight(IkGoal::LeftHand, 0);
    a->setIkRotationWeight(IkGoal::LeftHand, 0);
    a->setIkPositionWeight(IkGoal::RightHand, 0);
    a->setIkRotationWeight(IkGoal::RightHand, 0);
    a->setLookAtWeight(0);
    a->setIkPositionWeight(IkGoal::LeftFoot, 0);
    a->setIkRotationWeight(IkGoal::LeftFoot, 0);
    a->setIkPositionWeight(IkGoal::RightFoot, 0);
    a->setIkRotationWeight(IkGoal::RightFoot, 0);
    return;
  }
  if (GameObject* look = lookTarget.get()) {
    a->setLookAtWeight(1);
    a->setLookAtPosition(look->transform().position());
  }
  // The gaze is already set by now, but no hand or foot is. chooseAims() runs only further down,
  // so it cannot supply the missing first aim.
  if (!rightHandAim) return;

  // The goals as the last pass left them.
  const std::pair<IkGoal, const Ref<GameObject>*> goals[] = {{IkGoal::LeftHand, &leftHandGoal},
                                                             {IkGoal::RightHand, &rightHandGoal},
                                                             {IkGoal::LeftFoot, &leftFootGoal},
                                                             {IkGoal::RightFoot, &rightFootGoal}};
  for (const auto& [which, goal] : goals) {
    const Transform& t = (*goal)->transform();
    a->setIkPositionWeight(which, 1);
    a->setIkRotationWeight(which, 1);
    a->setIkPosition(which, t.position());
    a->setIkRotation(which, t.rotation());
  }

  GameObject* look = lookTarget.get();
  Vec3 lookPosition = look ? look->transform().localPosition() : Vec3::zero();
  chooseAims(steering, look ? &lookPosition : nullptr);

  // The right foot: gas, rest, or brake (the gas when reversing with the throttle).
  if (throttle > 0)
    rightFootAim = gasPedal;
  else if (throttle == 0)
    rightFootAim = rightFootRest;
  else
    rightFootAim = lastGearText_ && *lastGearText_ == "R" ? gasPedal : brakePedal;

  const float dt = Time::deltaTime();
  // At 60 frames a second f is about 0.13 of the remaining way. The clamp prevents overshooting in
  // frames longer than 0.125 s.
  const float f = mathf::clamp01(kGlideRate * dt);
  glide(*rightFootGoal, *rightFootAim, f);
  glide(*leftFootGoal, *leftFootAim, f);
  glide(*leftHandGoal, *leftHandAim, f);
  // During a shift the right hand goal is the gear knob itself, and gliding it would drag the knob
  // towards the wheel.
  if (!shifting_) glide(*rightHandGoal, *rightHandAim, f);

  if (look) {
    lookPosition.x = mathf::lerp(lookPosition.x, lookTargetX_, lookRate_ * dt);
    look->transform().setLocalPosition(lookPosition);
  }
}

// Picks a pair of opposite grips and the gaze's sideways aim from the steering h. The bands mirror
// each other: 0.6 puts the right hand at N and the left at S, -0.6 the reverse. Exactly 0 is a
// case of its own, so the slightest steering already changes the grips.
void DriverIk::chooseAims(float h, const Vec3* lookPosition) {
  // Both limits are added, so maxLookLeft has to carry its own sign.
  const float right = defaultLookXPos + maxLookRight, left = defaultLookXPos + maxLookLeft;
  auto grips = [&](const Ref<GameObject>& r, const Ref<GameObject>& l, float lookX) {
    rightHandAim = r;
    leftHandAim = l;
    lookTargetX_ = lookX;
    lookRate_ = minLookSpeed;
  };
  if (h >= 0.75f)
    grips(steeringNW, steeringSE, right);
  else if (h >= 0.5f)
    grips(steeringN, steeringS, right);
  else if (h > 0.0f)
    grips(steeringNE, steeringSW, right);
  else if (h == 0.0f) {
    rightHandAim = steeringE;
    leftHandAim = steeringW;
    lookTargetX_ = defaultLookXPos;
    // While the gaze is off centre its rate grows a little each pass towards maxLookSpeed; once it
    // arrives, or without a gaze target, the rate drops back to the minimum.
    if (lookPosition && !mathf::approximately(lookPosition->x, defaultLookXPos))
      lookRate_ = mathf::lerp(lookRate_, maxLookSpeed, Time::deltaTime());
    else
      lookRate_ = minLookSpeed;
  } else if (h > -0.5f)
    grips(steeringSE, steeringNW, left);
  else if (h > -0.75f)
    grips(steeringS, steeringN, left);
  else
    grips(steeringSW, steeringNE, left);
}

}  // namespace racer
