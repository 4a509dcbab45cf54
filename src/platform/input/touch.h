#pragma once
// One finger on a touch screen, as the game sees it during a frame.
#include "platform/json/enum_names.h"
#include "platform/math/vec2.h"

namespace racer {

enum class TouchPhase {
  Began,       ///< the finger touched the screen this frame
  Moved,       ///< it moved this frame
  Stationary,  ///< it is down and did not move this frame
  Ended,       ///< it was lifted this frame (the touch is gone next frame)
  Canceled,    ///< the system took it away this frame (gone next frame)
};
RACER_ENUM_NAMES(TouchPhase, "Began", "Moved", "Stationary", "Ended", "Canceled")

struct Touch {
  int fingerId = 0;        ///< stable while the finger is down
  Vec2 position;           ///< pixels, origin bottom-left
  Vec2 deltaPosition;      ///< movement this frame (pixels)
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace racer
