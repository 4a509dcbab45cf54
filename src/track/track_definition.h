#pragma once
// TrackDefinition: a circuit as a person authors it, in assets/tracks/<name>.json.
// The centreline is a closed smooth curve through the control points; each
// point may change the road's width, banking and height. docs/tracks.md lists
// every field.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"
#include "platform/math/vec2.h"
#include "track/track_look.h"

namespace racer {

struct TrackControlPoint {
  Vec2 position;          ///< x, z on the ground plane (m)
  float elevation = 0;    ///< height of the road centre above the ground (m)
  float width = 12;       ///< road width, kerbs excluded (m, 6..40)
  float banking = 0;      ///< tilt about the direction of travel (deg, -30..30; + raises the left edge)
};

struct TrackScenery {
  int trees = 120;        ///< trees scattered outside the barriers
  int stands = 3;         ///< grandstands beside the start straight and fast sections
  int lights = 24;        ///< light masts along the track
  int signs = 12;         ///< signs at the corners
  uint32_t seed = 7;      ///< placement seed (same seed, same placement)
};

struct TrackDefinition {
  // What a track may hold. They keep a broken or hostile file from building for minutes or
  // asking for gigabytes; every shipped track lies far inside them.
  static constexpr size_t kMaxPoints = 1000;     ///< control points per circuit
  static constexpr float kMaxExtent = 10000.0f;  ///< |x| and |z| of a control point (m)
  static constexpr int kMaxSections = 20000;     ///< cross-sections of the whole road

  std::string name;                       ///< display name
  std::vector<TrackControlPoint> points;  ///< 4..kMaxPoints, in driving order (closed loop)
  float resolution = 2.0f;                ///< spacing of the road's cross-sections (m, 0.5..10)
  float kerbWidth = 1.2f;                 ///< kerb width on each side (m, 0..3)
  float kerbCurvature = 0.012f;           ///< kerbs where the curvature exceeds this (1/m)
  float barrierOffset = 4.0f;             ///< gap between the kerb and the barrier (m, 0.5..30)
  float barrierHeight = 1.2f;             ///< height of the barriers (m, 0.3..5)
  int checkpoints = 12;                   ///< checkpoints per lap, the last on the start line (2..100)
  int routeWaypoints = 48;                ///< waypoints of the computer drivers' route (8..400)
  float racingLine = 0.7f;                ///< how far the route cuts corners (0 = centreline, 1 = kerb to kerb)
  float startDistance = 0.0f;             ///< where the start/finish line lies, metres along the centreline
  float gridSpacing = 8.0f;               ///< distance between grid rows (m, 4..20)
  float groundMargin = 60.0f;             ///< ground extends this far past the track's bounds (m)
  TrackScenery scenery;
  TrackLook look;                         ///< sky, harbour, landmark bridge, hills ("look")

  /// Reads a definition; errors name `label` and the JSON pointer.
  static Result<TrackDefinition> fromJson(const nlohmann::json& json, const std::string& label);
  /// Checks the ranges fromJson enforces, for definitions made in code.
  Status checkRanges() const;
};

}  // namespace racer
