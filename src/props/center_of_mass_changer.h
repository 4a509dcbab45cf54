#pragma once
// CenterOfMassChanger ("CenterOfMassRuntimeChanger" in scene files): moves a rigid body's
// centre of mass to a marker object while the scene runs. The body is the one on this object
// or its nearest ancestor that has one; the marker's position is taken in this object's own
// frame (the body's frame when the behaviour sits on the body's object) and applied when it
// differs from the centre of mass by 0.00001 m or more.
//
// Scene file: {"type": "CenterOfMassRuntimeChanger", "Target": {"ref": 12}}
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class RigidBody;

class CenterOfMassChanger : public Behaviour {
 public:
  Ref<GameObject> target;  ///< the marker of the wanted centre of mass

  template <class V>
  void reflect(V& v) {
    v("Target", target);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  RigidBody* body() const { return rigidBody_.get(); }

 private:
  Ref<RigidBody> rigidBody_;
};

}  // namespace racer
