/*
 * Turns a rigged figure's bones towards goals for its hands, feet and gaze, and undoes those turns
 * later. The setters only store goals; solveIk reads them, gets the geometry from the solver
 * functions and writes bones through setWorldRotation, which first records each local rotation in
 * saved_. restorePose plays that list back, so it must run before clip players write a new pose,
 * or it would overwrite their work.
 */
#include "platform/animation/animator.h"

#include <algorithm>

#include "platform/animation/animation_system.h"
#include "platform/animation/ik_solver.h"
#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(Animator)

namespace {
// A NaN or infinite weight counts as 0, which switches the goal off; 1.7 becomes 1.
float weightOf(float w) { return std::isfinite(w) ? mathf::clamp01(w) : 0.0f; }
}  // namespace

void Animator::onCreate() { scene().system<AnimationSystem>().add(*this); }

void Animator::onDisable() { restorePose(); }

void Animator::setIkPosition(IkGoal goal, const Vec3& worldPosition) {
  goals_[index(goal)].position = worldPosition;
}
void Animator::setIkRotation(IkGoal goal, const Quat& worldRotation) {
  goals_[index(goal)].rotation = worldRotation;
}
void Animator::setIkPositionWeight(IkGoal goal, float weight) {
  goals_[index(goal)].positionWeight = weightOf(weight);
}
void Animator::setIkRotationWeight(IkGoal goal, float weight) {
  goals_[index(goal)].rotationWeight = weightOf(weight);
}
void Animator::setLookAtPosition(const Vec3& worldPosition) { lookPosition_ = worldPosition; }
void Animator::setLookAtWeight(float weight) { lookWeight_ = weightOf(weight); }

void Animator::restorePose() {
  // Last changed first, so a bone kept twice ends on its oldest pose.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
    if (GameObject* bone = it->bone.get()) bone->transform().setLocalRotation(it->localRotation);
  // A leftover entry would make keep return early next time and hold on to an outdated rotation.
  saved_.clear();
}

// Only the weights gate the solve, so positions and rotations stay from the last pass until they
// are set again.
void Animator::beginIkPass() {
  for (Goal& g : goals_) {
    g.positionWeight = 0.0f;
    g.rotationWeight = 0.0f;
  }
  lookWeight_ = 0.0f;
}

void Animator::keep(GameObject& bone) {
  for (const Saved& s : saved_)
    if (s.bone.get() == &bone) return;
  saved_.push_back({Ref<GameObject>(&bone), bone.transform().localRotation()});
}

// A non-finite rotation is dropped before keep, so the bone is neither changed nor recorded.
void Animator::setWorldRotation(GameObject& bone, const Quat& rotation) {
  if (!isFinite(rotation)) return;
  keep(bone);
  bone.transform().setRotation(rotation.normalized());
}

void Animator::solveIk() {
  solveLook();
  const Transform& self = transform();
  // Carries the hints from the animator's axes to world space: with the object turned 180 degrees
  // about up, a knee hint of (-0.15, 1, 1) becomes (0.15, 1, -1).
  const Quat axes = self.rotation();
  solveLimb(IkGoal::LeftFoot, rig.leftUpperLeg, rig.leftLowerLeg, rig.leftFoot,
            axes * leftKneeHint);
  solveLimb(IkGoal::RightFoot, rig.rightUpperLeg, rig.rightLowerLeg, rig.rightFoot,
            axes * rightKneeHint);
  solveLimb(IkGoal::LeftHand, rig.leftUpperArm, rig.leftLowerArm, rig.leftHand,
            axes * leftElbowHint);
  solveLimb(IkGoal::RightHand, rig.rightUpperArm, rig.rightLowerArm, rig.rightHand,
            axes * rightElbowHint);
}

void Animator::solveLimb(IkGoal which, GameObject* upper, GameObject* lower, GameObject* end,
                         const Vec3& hint) {
  const Goal& goal = goals_[index(which)];
  if (!upper || !lower || !end) return;
  if (goal.positionWeight > 0.0f && isFinite(goal.position)) {
    Transform& u = upper->transform();
    Transform& l = lower->transform();
    // Both rotations are read before either bone is written. Turning the upper bone carries the
    // lower one along, so a later reading would count upperTurn twice.
    const Quat upperBefore = u.rotation();
    const Quat lowerBefore = l.rotation();
    const TwoBoneIkResult r =
        solveTwoBoneIk(u.position(), l.position(), end->transform().position(), goal.position, hint);
    const Quat upperSolved = r.upperTurn * upperBefore;
    const Quat lowerSolved = r.lowerTurn * r.upperTurn * lowerBefore;
    const float w = goal.positionWeight;
    setWorldRotation(*upper, w >= 1.0f ? upperSolved : Quat::slerp(upperBefore, upperSolved, w));
    setWorldRotation(*lower, w >= 1.0f ? lowerSolved : Quat::slerp(lowerBefore, lowerSolved, w));
  }
  if (goal.rotationWeight > 0.0f && isFinite(goal.rotation)) {
    // Read after the limb has moved, so the blend starts from where the solved arm or leg has
    // carried the end.
    const Quat before = end->transform().rotation();
    const Quat wanted = goal.rotation.normalized();
    setWorldRotation(*end, goal.rotationWeight >= 1.0f
                               ? wanted
                               : Quat::slerp(before, wanted, goal.rotationWeight));
  }
}

void Animator::solveLook() {
  GameObject* head = rig.head;
  if (!(lookWeight_ > 0.0f) || !head) return;
  GameObject* neck = rig.neck;
  // The body the gaze is measured from: the chest, else the spine, else the hips, else this.
  GameObject* body = rig.chest ? rig.chest.get()
                     : rig.spine ? rig.spine.get()
                     : rig.hips  ? rig.hips.get()
                                 : &gameObject();
  const Vec3 reference = body->transform().forward();
  Transform& h = head->transform();
  const Quat turn =
      lookAtTurn(h.position(), h.forward(), reference, lookPosition_, lookLimit, lookWeight_);
  // Nothing to turn, so neck and head stay unrecorded and untouched.
  if (turn == Quat::identity()) return;
  // The wanted direction of the face, then the neck's share, then the head the rest.
  const Vec3 wanted = turn * h.forward();
  if (neck) {
    Transform& n = neck->transform();
    // For a 50 degree turn and a share of 0.4, the neck takes 20 degrees and the head the other
    // 30.
    const float share = mathf::clamp01(neckShare);
    setWorldRotation(*neck, Quat::slerp(Quat::identity(), turn, share) * n.rotation());
  }
  // The head's forward is read again here, after the neck has moved it, so the turn covers just
  // what is still lacking, with or without a neck.
  setWorldRotation(*head, Quat::fromToRotation(h.forward(), wanted) * h.rotation());
}

}  // namespace racer
