#pragma once
// Transform: local pose (position, rotation, scale) relative to a parent
// object, with world-space queries computed through the parent chain.
// Every change bumps version(), which lets the physics world notice that code
// moved an object and teleport its body. A change also moves everything below, but
// the walk down stops at branches nobody has looked at (version or world pose) since
// they last moved: their versions already differ from anything seen and they hold no
// world pose, so the car body written back every step does not revisit its wheel meshes.
#include <cstdint>
#include <vector>

#include "platform/math/mat4.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

enum class Space { World, Self };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Local pose.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(Quat::euler(e)); }

  // World pose. position() and rotation() are kept from the last time they were worked out
  // until this object or an ancestor moves.
  Vec3 position() const {
    if (!(flags_ & kPositionCached)) cachePosition();
    return worldPosition_;
  }
  Quat rotation() const {
    if (!(flags_ & kRotationCached)) cacheRotation();
    return worldRotation_;
  }
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);
  /// setPositionAndRotation(p, q) for a child of `root`, an object without a parent, given
  /// rootInverse = Quat::inverse(root.localRotation()): a caller placing several children of
  /// one root works the inverse out once for all of them (same bits). Any other object falls
  /// back to setPositionAndRotation.
  void setPositionAndRotationUnderRoot(const Transform& root, const Quat& rootInverse,
                                       const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  // Conversions between this object's local space and world space.
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return Quat::inverse(rotation()) * d; }
  Vec3 transformVector(const Vec3& v) const;
  Vec3 inverseTransformVector(const Vec3& v) const;

  void translate(const Vec3& delta, Space space = Space::Self);
  /// Rotates by `degrees` about `axis`, given in world space or in this object's own axes.
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  /// Turns so that +Z points at `target`, +Y as close to `worldUp` as possible.
  void lookAt(const Vec3& target, const Vec3& worldUp = Vec3::up());
  void lookAt(const Transform& target, const Vec3& worldUp = Vec3::up()) {
    lookAt(target.position(), worldUp);
  }

  // Hierarchy.
  Transform* parent() const;
  GameObject* parentObject() const;
  /// Re-parents; with keepWorldPose the world pose stays and the local pose is recomputed.
  void setParent(Transform* newParent, bool keepWorldPose = true);
  size_t childCount() const { return children_.size(); }
  Transform* child(size_t i) const;
  /// Direct child by name, or null.
  Transform* find(std::string_view name) const;
  Transform& root();
  bool isChildOf(const Transform& other) const;
  /// Position of this transform among its parent's children (or among the scene roots).
  size_t siblingIndex() const;

  /// Changes whenever this object or an ancestor moves (or the parent changes).
  uint32_t version() const {
    if (!(flags_ & kRead)) markRead();
    return version_;
  }

 private:
  friend class GameObject;
  friend class Scene;
  void touch();
  void markRead() const;
  void cachePosition() const;
  void cacheRotation() const;
  /// v divided by the local scale, a zero scale giving zero.
  Vec3 unscale(const Vec3& v) const;

  enum : uint8_t {
    kPositionCached = 1,  // worldPosition_ is up to date
    kRotationCached = 2,  // worldRotation_ is up to date
    kRead = 4,            // version or world pose read since this object last changed
    // No object below has been read since it last changed, so a change here need not
    // visit them. Once set on an object it holds for everything below it too.
    kSubtreeUnread = 8,
  };

  GameObject* owner_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::one();
  Ref<GameObject> parent_;
  std::vector<Ref<GameObject>> children_;
  uint32_t version_ = 1;
  mutable uint8_t flags_ = kSubtreeUnread;  // the k... bits above
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
};

}  // namespace racer
