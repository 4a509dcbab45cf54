#pragma once
// AnchorMount: fits a part (the driver, the cockpit's pieces, the nitro flames) to a place
// the car's body provides: an object below the car named `anchor` ("Seat Anchor",
// "Steering Wheel Anchor", "Exhaust Anchor 1", ...; see CarBody). Before its first frame
// the part's authored local pose is taken as an offset from the anchor and the part is put
// there; it stays where it is in the hierarchy, so a switched-off group of parts keeps its
// members. A car whose body has no such anchor keeps the authored pose, or, with
// `hideWithoutAnchor`, switches the part off (a second exhaust on a one-pipe body). With
// `alignWithCar` only the anchor's place counts: the offset and the rotation are in the car's
// own axes (gauges above a steering wheel whose anchor is tilted with the column).
//
// Scene file: {"type": "AnchorMount", "anchor": "Seat Anchor", "hideWithoutAnchor": false,
//              "alignWithCar": false}
#include <string>

#include "platform/scene/behaviour.h"

namespace racer {

class AnchorMount : public Behaviour {
 public:
  std::string anchor;              ///< name of the anchor object below the car's root
  bool hideWithoutAnchor = false;  ///< switch the part off when the body has no such anchor
  bool alignWithCar = false;       ///< offset and rotation in the car's axes, not the anchor's

  template <class V>
  void reflect(V& v) {
    v("anchor", anchor)("hideWithoutAnchor", hideWithoutAnchor)("alignWithCar", alignWithCar);
  }
  RACER_REFLECT()

  void onStart() override;
  /// Puts the part on its anchor now; false when there is none.
  bool fit();
};

}  // namespace racer
