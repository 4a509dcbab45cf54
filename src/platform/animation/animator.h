#pragma once
// Animator: inverse kinematics for a jointed figure. The rig names which object plays
// which part of the body; behaviours set goals for the hands, the feet and the gaze in
// their onAnimatorIk, and the animator then turns the bones to meet them.
//
// Scene file: {"type": "Animator",
//              "rig": {"hips": {"ref": 4}, "spine": {"ref": 5}, "neck": {"ref": 6}, ...},
//              "leftElbowHint": [-1, -0.6, -0.4], "lookLimit": 70}
// Each limb is three objects in a chain (upper, lower, end: shoulder, elbow, wrist). A
// bone's object sits on its joint; the end object is a child of the lower one.
//
// Each frame, in this order (the engine's frame order):
//   1. the bones the animator turned last frame go back to the pose they had before it;
//   2. clip players write their poses;
//   3. the IK pass: the goals are cleared, every behaviour's onAnimatorIk sets this frame's
//      goals, then the animator solves the gaze (neck and head), the legs and the arms.
// A goal with weight 0 leaves the animated pose exactly as it is; weights between 0 and 1
// blend the bones' rotations from the animated pose to the solved one. A position goal out
// of reach stretches the limb straight towards it. A rotation goal gives the hand or foot
// the goal's world rotation. The gaze turns the neck by `neckShare` and the head by the
// rest, keeping the look within `lookLimit` degrees of the chest's forward (+Z).
#include <array>
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class Transform;

/// Which object plays each part of a figure's body. Unset roles are skipped (a figure
/// without legs solves no feet).
struct HumanRig {
  Ref<GameObject> hips, spine, chest, neck, head;
  Ref<GameObject> leftUpperArm, leftLowerArm, leftHand;
  Ref<GameObject> rightUpperArm, rightLowerArm, rightHand;
  Ref<GameObject> leftUpperLeg, leftLowerLeg, leftFoot;
  Ref<GameObject> rightUpperLeg, rightLowerLeg, rightFoot;

  template <class V>
  void reflect(V& v) {
    v("hips", hips)("spine", spine)("chest", chest)("neck", neck)("head", head);
    v("leftUpperArm", leftUpperArm)("leftLowerArm", leftLowerArm)("leftHand", leftHand);
    v("rightUpperArm", rightUpperArm)("rightLowerArm", rightLowerArm)("rightHand", rightHand);
    v("leftUpperLeg", leftUpperLeg)("leftLowerLeg", leftLowerLeg)("leftFoot", leftFoot);
    v("rightUpperLeg", rightUpperLeg)("rightLowerLeg", rightLowerLeg)("rightFoot", rightFoot);
  }
};

enum class IkGoal : int { LeftHand = 0, RightHand = 1, LeftFoot = 2, RightFoot = 3 };

class Animator : public Behaviour {
 public:
  HumanRig rig;
  // Bend hints, in the animator object's axes: which way elbows and knees point.
  Vec3 leftElbowHint{-1.0f, -1.0f, -0.3f};   ///< left elbow: out and down
  Vec3 rightElbowHint{1.0f, -1.0f, -0.3f};   ///< right elbow: out and down
  Vec3 leftKneeHint{-0.15f, 1.0f, 1.0f};     ///< left knee: up and forward
  Vec3 rightKneeHint{0.15f, 1.0f, 1.0f};     ///< right knee: up and forward
  float lookLimit = 70.0f;  ///< how far the gaze may turn from the chest's forward (deg, 0..180)
  float neckShare = 0.4f;   ///< part of the gaze turn taken by the neck (0..1; the head the rest)

  template <class V>
  void reflect(V& v) {
    v("rig", rig)("leftElbowHint", leftElbowHint)("rightElbowHint", rightElbowHint)(
        "leftKneeHint", leftKneeHint)("rightKneeHint", rightKneeHint)("lookLimit", lookLimit)(
        "neckShare", neckShare);
  }
  RACER_REFLECT()

  // ---- Goals (set them in onAnimatorIk; they last for that pass) -------------------------
  void setIkPosition(IkGoal goal, const Vec3& worldPosition);
  void setIkRotation(IkGoal goal, const Quat& worldRotation);
  /// 0 (the animated pose) .. 1 (the goal); clamped.
  void setIkPositionWeight(IkGoal goal, float weight);
  void setIkRotationWeight(IkGoal goal, float weight);
  void setLookAtPosition(const Vec3& worldPosition);
  void setLookAtWeight(float weight);

  Vec3 ikPosition(IkGoal goal) const { return goals_[index(goal)].position; }
  Quat ikRotation(IkGoal goal) const { return goals_[index(goal)].rotation; }
  float ikPositionWeight(IkGoal goal) const { return goals_[index(goal)].positionWeight; }
  float ikRotationWeight(IkGoal goal) const { return goals_[index(goal)].rotationWeight; }
  Vec3 lookAtPosition() const { return lookPosition_; }
  float lookAtWeight() const { return lookWeight_; }

  // ---- Run by the animation system (engine.h gives the order) ----------------------------
  /// Puts the bones turned by the last solve back as they were before it.
  void restorePose();
  /// Clears the goals for a new IK pass (all weights 0).
  void beginIkPass();
  /// Turns the bones to meet this pass's goals.
  void solveIk();

  void onCreate() override;
  void onDisable() override;

 private:
  struct Goal {
    Vec3 position;
    Quat rotation = Quat::identity();
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
  };
  static size_t index(IkGoal goal) { return size_t(goal); }
  /// Remembers a bone's local rotation before the first change this frame.
  void keep(GameObject& bone);
  void setWorldRotation(GameObject& bone, const Quat& rotation);
  void solveLimb(IkGoal goal, GameObject* upper, GameObject* lower, GameObject* end,
                 const Vec3& hint);
  void solveLook();

  std::array<Goal, 4> goals_{};
  Vec3 lookPosition_;
  float lookWeight_ = 0.0f;
  struct Saved {
    Ref<GameObject> bone;
    Quat localRotation;
  };
  std::vector<Saved> saved_;
};

}  // namespace racer
