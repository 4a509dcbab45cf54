#pragma once
// RoadProbe: where a point lies relative to a track's road, for tools and rules that ask
// "is this car on the road, and how high above it": the place along the centreline, the
// offset across it and the height above the road surface. Built once per track geometry
// (which must outlive it); a query looks only at the sections near the point.
#include <cstdint>
#include <vector>

#include "platform/math/vec3.h"
#include "track/track_geometry.h"

namespace racer {

class RoadProbe {
 public:
  explicit RoadProbe(const TrackGeometry& geometry);

  struct Place {
    int32_t section = -1;   ///< index of the cross-section the point belongs to; -1: no road
    float across = 0;       ///< to the right of the centreline, seen from above (m)
    float height = 0;       ///< straight up from the road surface (m); negative below it
    bool onRoad = false;    ///< seen from above, the point lies on the paving between the barriers
  };

  /// The road place of `point`. Where the point lies above or below the paving of more than
  /// one stretch of road (at a bridge) the surface nearest in height wins. Beside the road
  /// (outside the barriers) it is the nearest cross-section, with onRoad false.
  Place locate(const Vec3& point) const;

 private:
  Place measure(const Vec3& point, size_t section) const;
  int64_t cellOf(float x, float z) const;

  const TrackGeometry* geometry_;
  float cell_ = 16.0f;      // grid cell size (m)
  float originX_ = 0, originZ_ = 0;
  int32_t columns_ = 0, rows_ = 0;
  std::vector<uint32_t> cellStart_;  // cell c holds sections_[cellStart_[c] .. cellStart_[c + 1])
  std::vector<uint32_t> sections_;
};

}  // namespace racer
