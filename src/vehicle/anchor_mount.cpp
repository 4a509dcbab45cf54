/*
 * Places the part once, at start: the world pose of the found anchor plus the part's local pose.
 * The local pose is read as the offset and then overwritten, so a second fit would measure from
 * the fitted pose.
 */
#include "vehicle/anchor_mount.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/transform.h"

namespace racer {

RACER_REFLECT_IMPL(AnchorMount)

bool AnchorMount::fit() {
  Transform& self = transform();
  GameObject* found = self.root().gameObject().findDescendant(anchor);
  // A part bearing the anchor's name itself counts as no anchor.
  if (!found || found == &gameObject()) return false;
  // The anchor's world pose, then the authored offset, expressed under this part's parent.
  const Transform& a = found->transform();
  const Quat axes = alignWithCar ? self.root().rotation() : a.rotation();
  self.setPositionAndRotation(a.position() + axes * self.localPosition(),
                              axes * self.localRotation());
  return true;
}

void AnchorMount::onStart() {
  if (!fit() && hideWithoutAnchor) gameObject().setActive(false);
}

}  // namespace racer
