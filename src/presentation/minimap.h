#pragma once
// Minimap: draws the track's outline and a dot per racer into the UiVectorGraphic on its
// own object. The outline is the track's minimap line (the TrackSurface in the scene);
// racers are the cars (CarController) in the scene, the player's (tagged `playerTag`) bigger
// and drawn on top. Without a TrackSurface the map frames the route of the
// scene's WaypointCircuit instead, and without either it shows the racers only.
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class CarController;

class Minimap : public Behaviour {
 public:
  std::string playerTag = "Player";
  Color trackColor{1.0f, 1.0f, 1.0f, 0.9f};
  float trackWidth = 5.0f;  ///< canvas px (> 0)
  Color playerColor{1.0f, 0.78f, 0.10f, 1.0f};
  Color opponentColor{0.90f, 0.20f, 0.18f, 1.0f};
  float playerDotRadius = 9.0f;    ///< canvas px (> 0)
  float opponentDotRadius = 6.0f;  ///< canvas px (> 0)
  float margin = 0.06f;            ///< space kept around the outline (fraction, 0..0.4)
  int rescanFrames = 25;  ///< frames between looks for new cars after the field changed (>= 1)
  int rescanFramesMax =
      400;  ///< the wait doubles up to this while the field stays the same (>= rescanFrames)

  void onStart() override;
  void onLateUpdate() override;

  /// A world point (x, z) as a fraction of the map (0..1 each).
  Vec2 toMap(float x, float z) const;

  template <class V>
  void reflect(V& v) {
    v("playerTag", playerTag)("trackColor", trackColor)("trackWidth", trackWidth)(
        "playerColor", playerColor)("opponentColor", opponentColor)(
        "playerDotRadius", playerDotRadius)("opponentDotRadius", opponentDotRadius)(
        "margin", margin)("rescanFrames", rescanFrames)("rescanFramesMax", rescanFramesMax);
  }
  RACER_REFLECT()

 private:
  struct Racer {
    Ref<CarController> car;
    bool player = false;
  };
  void rescan();

  std::vector<Racer> racers_;   // opponents first, the player's last (drawn on top)
  std::vector<Racer> scratch_;  // the next look's list (kept: no allocation per look)
  std::vector<CarController*> found_;  // the cars of the scene at the last look (kept too)
  int framesToRescan_ = 0;
  int rescanWait_ = 0;  // frames until the next look, doubling while nothing changes
  Rect world_{-100.0f, -100.0f, 200.0f, 200.0f};  // square world area shown (x, z)
};

}  // namespace racer
