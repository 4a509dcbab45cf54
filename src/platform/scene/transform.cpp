/*
 * Stores a local pose per object and derives world values by walking the parent chain. Setters
 * write the local fields and then call touch(), which bumps the version and drops the cached world
 * pose here and in branches below that have been read. Reads work upward: markRead() clears
 * kSubtreeUnread on the ancestors, so the next change above knows it has to come down. A local
 * field written without a following touch() would leave stale caches below.
 */
#include "platform/scene/transform.h"

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

// Take car > wheel > mesh with the mesh just read. Moving the car visits all three and marks them
// unread; a second move with no read between stops at the car.
void Transform::touch() {
  ++version_;
  // Taken before the flags are overwritten, since the next line sets this very bit.
  const bool visitChildren = !(flags_ & kSubtreeUnread);
  flags_ = kSubtreeUnread;  // nothing cached, not read since this change
  if (!visitChildren) return;
  for (auto& c : children_)
    if (GameObject* g = c.get()) g->transform_.touch();
}

// The ancestors learn that something below them was read; those that already knew, and
// everything above them, need not be told again.
void Transform::markRead() const {
  flags_ |= kRead;
  for (Transform* a = parent(); a && (a->flags_ & kSubtreeUnread); a = a->parent())
    a->flags_ &= uint8_t(~kSubtreeUnread);
}

// Null for an index past the end and for an entry that resolves to no object, so a loop up to
// childCount() must check the result.
Transform* Transform::child(size_t i) const {
  if (i >= children_.size()) return nullptr;
  GameObject* g = children_[i].get();
  return g ? &g->transform_ : nullptr;
}

void Transform::cachePosition() const {
  // Without this mark a later touch() on an ancestor could skip this object and leave the cached
  // value stale.
  if (!(flags_ & kRead)) markRead();
  const Transform* p = parent();
  worldPosition_ = p ? p->transformPoint(localPosition_) : localPosition_;
  flags_ |= kPositionCached;
}

void Transform::cacheRotation() const {
  if (!(flags_ & kRead)) markRead();
  const Transform* p = parent();
  // p->rotation() fills the ancestors' caches on the way. Normalising keeps rounding error from
  // growing with depth.
  worldRotation_ = p ? (p->rotation() * localRotation_).normalized() : localRotation_;
  flags_ |= kRotationCached;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  touch();
}
void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = q.normalized();
  touch();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  touch();
}

Transform* Transform::parent() const {
  GameObject* g = parent_.get();
  return g ? &g->transform() : nullptr;
}
GameObject* Transform::parentObject() const {
  return parent_.get();
}

// Multiplies scales per axis and ignores rotations between levels. Under a parent scaled (2,1,1),
// a child turned 90 degrees about Z still reports (2,1,1), though its own Y axis is the stretched
// one.
Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? Vec3::scale(p->lossyScale(), localScale_) : localScale_;
}

void Transform::setPosition(const Vec3& p) {
  const Transform* par = parent();
  localPosition_ = par ? par->inverseTransformPoint(p) : p;
  touch();
}

void Transform::setRotation(const Quat& q) {
  const Transform* par = parent();
  localRotation_ = (par ? Quat::inverse(par->rotation()) * q : q).normalized();
  touch();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  const Transform* par = parent();
  if (par && !par->parent()) {
    // Under a root (a car's wheel meshes): its world rotation is its local one, so one
    // inverse serves the position and the rotation.
    const Quat inv = Quat::inverse(par->localRotation_);
    // The same steps as inverseTransformPoint() on a root: subtract, rotate back, unscale.
    localPosition_ = par->unscale(inv * (p - par->localPosition_));
    localRotation_ = (inv * q).normalized();
  } else if (par) {
    localPosition_ = par->inverseTransformPoint(p);
    localRotation_ = (Quat::inverse(par->rotation()) * q).normalized();
  } else {
    localPosition_ = p;
    localRotation_ = q.normalized();
  }
  touch();
}

void Transform::setPositionAndRotationUnderRoot(const Transform& root, const Quat& rootInverse,
                                                const Vec3& p, const Quat& q) {
  // rootInverse is used as given, so it must be taken after the root's last turn. A root with a
  // parent of its own also goes the long way, because its local rotation is then not its world
  // rotation.
  if (parent() != &root || root.parent_.get()) {
    setPositionAndRotation(p, q);
    return;
  }
  localPosition_ = root.unscale(rootInverse * (p - root.localPosition_));
  localRotation_ = (rootInverse * q).normalized();
  touch();
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
  const Transform* p = parent();
  return p ? p->localToWorldMatrix() * local : local;
}

Vec3 Transform::transformPoint(const Vec3& p) const {
  // Scale, then rotate, then move. With scale 2, no rotation and position (5,0,0), the point
  // (1,0,0) becomes (7,0,0).
  Vec3 local = localRotation_ * Vec3::scale(localScale_, p) + localPosition_;
  const Transform* par = parent();
  return par ? par->transformPoint(local) : local;
}

// Undoes the outermost ancestor first, then this object's steps in reverse: 7 - 5 = 2, and 2 / 2 =
// 1.
Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  const Transform* par = parent();
  Vec3 inParent = par ? par->inverseTransformPoint(p) : p;
  return unscale(Quat::inverse(localRotation_) * (inParent - localPosition_));
}

Vec3 Transform::unscale(const Vec3& v) const {
  // x / 1 is x: the common unit scale needs no division.
  if (localScale_ == Vec3::one()) return v;
  auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

// Scale applies but position does not; transformDirection() leaves out both.
Vec3 Transform::transformVector(const Vec3& v) const {
  Vec3 local = localRotation_ * Vec3::scale(localScale_, v);
  const Transform* par = parent();
  return par ? par->transformVector(local) : local;
}

Vec3 Transform::inverseTransformVector(const Vec3& v) const {
  const Transform* par = parent();
  Vec3 inParent = par ? par->inverseTransformVector(v) : v;
  return unscale(Quat::inverse(localRotation_) * inParent);
}

// In Self space delta is only rotated, not scaled, so its length is in world units even under a
// scaled parent.
void Transform::translate(const Vec3& delta, Space space) {
  if (space == Space::World)
    setPosition(position() + delta);
  else
    setPosition(position() + transformDirection(delta));
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the left-hand product below
    // turns about world axes.
    setLocalRotation(localRotation_ * Quat::angleAxis(degrees, axis));
  } else {
    setRotation(Quat::angleAxis(degrees, axis) * rotation());
  }
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 dir = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (dir.sqrLength() < 1e-12f) return;
  setRotation(Quat::lookRotation(dir, worldUp));
}

Transform* Transform::find(std::string_view name) const {
  for (const auto& c : children_)
    if (GameObject* g = c.get(); g && g->name() == name) return &g->transform();
  return nullptr;
}

Transform& Transform::root() {
  Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return *t;
}

// An object counts as a child of itself, which setParent() relies on to refuse itself as the new
// parent.
bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &other) return true;
  return false;
}

size_t Transform::siblingIndex() const {
  if (const Transform* p = parent()) {
    for (size_t i = 0; i < p->children_.size(); ++i)
      if (p->children_[i].get() == owner_) return i;
    return 0;
  }
  return owner_->scene().rootIndex(*owner_);
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  GameObject* current = parent_.get();
  GameObject* next = newParent ? &newParent->gameObject() : nullptr;
  if (current == next) return;
  if (next && newParent->isChildOf(*this)) return;  // would make a cycle
  // World pose and active state are taken while the old parent is still linked; after relinking
  // they would describe the new place.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  bool wasActive = owner_->activeInHierarchy();

  if (current) {
    auto& siblings = current->transform_.children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
      if (it->get() == owner_) {
        siblings.erase(it);
        break;
      }
    }
  } else {
    owner_->scene().removeRoot(*owner_);
  }
  parent_ = next ? Ref<GameObject>(next) : Ref<GameObject>();
  if (next) {
    next->transform_.children_.push_back(Ref<GameObject>(owner_));
  } else {
    owner_->scene().addRoot(*owner_);
  }
  if (keepWorldPose) {
    if (next) {
      localPosition_ = newParent->inverseTransformPoint(worldPos);
      localRotation_ = (Quat::inverse(newParent->rotation()) * worldRot).normalized();
      Vec3 ps = newParent->lossyScale();
      auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
      // A world scale of 6 under a parent scale of 2 gives a local 3. A zero parent axis gives 0,
      // and the old world scale is lost on that axis.
      localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                     safeDiv(worldScale.z, ps.z)};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Needed even when the world pose is kept: the new ancestors may already carry kSubtreeUnread,
  // which promises that nothing below has been read, and this makes that true for the moved
  // branch.
  touch();
  owner_->refreshActiveInHierarchy();
  owner_->scene().onParentChanged(*owner_, wasActive);
}

}  // namespace racer
