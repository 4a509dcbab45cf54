#include "track/road_probe.h"

#include <algorithm>
#include <cmath>

namespace racer {

namespace {

float reachOf(const TrackGeometry& g, const TrackSection& s) {
  return s.width * 0.5f + g.shoulder;
}

}  // namespace

RoadProbe::RoadProbe(const TrackGeometry& geometry) : geometry_(&geometry) {
  const TrackGeometry& g = geometry;
  if (g.sections.empty()) return;
  const float step = g.length / float(g.sections.size());
  float widest = 0;
  for (const TrackSection& s : g.sections) widest = std::max(widest, reachOf(g, s));
  // A section covers the disc of its paving's reach, a step either way along the road.
  const float margin = widest + 2 * step + 1.0f;
  originX_ = g.bounds.x - margin;
  originZ_ = g.bounds.y - margin;
  columns_ = int32_t(std::ceil((g.bounds.width + 2 * margin) / cell_)) + 1;
  rows_ = int32_t(std::ceil((g.bounds.height + 2 * margin) / cell_)) + 1;

  std::vector<std::vector<uint32_t>> cells(size_t(columns_) * size_t(rows_));
  for (size_t i = 0; i < g.sections.size(); ++i) {
    const TrackSection& s = g.sections[i];
    const float r = reachOf(g, s) + 2 * step + 1.0f;
    const int32_t c0 = int32_t((s.centre.x - r - originX_) / cell_);
    const int32_t c1 = int32_t((s.centre.x + r - originX_) / cell_);
    const int32_t r0 = int32_t((s.centre.z - r - originZ_) / cell_);
    const int32_t r1 = int32_t((s.centre.z + r - originZ_) / cell_);
    for (int32_t row = std::max(0, r0); row <= std::min(rows_ - 1, r1); ++row)
      for (int32_t col = std::max(0, c0); col <= std::min(columns_ - 1, c1); ++col)
        cells[size_t(row) * size_t(columns_) + size_t(col)].push_back(uint32_t(i));
  }
  cellStart_.reserve(cells.size() + 1);
  for (const auto& list : cells) {
    cellStart_.push_back(uint32_t(sections_.size()));
    sections_.insert(sections_.end(), list.begin(), list.end());
  }
  cellStart_.push_back(uint32_t(sections_.size()));
}

int64_t RoadProbe::cellOf(float x, float z) const {
  const float fc = (x - originX_) / cell_, fr = (z - originZ_) / cell_;
  if (!(fc >= 0 && fr >= 0 && fc < float(columns_) && fr < float(rows_))) return -1;
  return int64_t(fr) * columns_ + int64_t(fc);
}

RoadProbe::Place RoadProbe::measure(const Vec3& point, size_t section) const {
  // Across in plan view; the height straight up from the section's surface plane.
  const TrackSection& s = geometry_->sections[section];
  const Vec3 d = point - s.centre;
  const float flat = std::sqrt(s.right.x * s.right.x + s.right.z * s.right.z);
  Place place;
  place.section = int32_t(section);
  place.across = flat > 1e-6f ? (d.x * s.right.x + d.z * s.right.z) / flat : 0.0f;
  place.height = s.up.y > 1e-6f ? d.y + (s.up.x * d.x + s.up.z * d.z) / s.up.y : d.y;
  place.onRoad = std::fabs(place.across) <= reachOf(*geometry_, s) * flat;
  return place;
}

RoadProbe::Place RoadProbe::locate(const Vec3& point) const {
  const TrackGeometry& g = *geometry_;
  if (g.sections.empty()) return {};
  const float step = g.length / float(g.sections.size());

  // Between the barriers: the slab of a section reaches a step either way along the road
  // (beyond half a step so that no point falls between two slabs on the outside of a bend).
  Place best;
  float bestScore = 0;
  const int64_t cell = cellOf(point.x, point.z);
  if (cell >= 0) {
    for (uint32_t k = cellStart_[size_t(cell)]; k < cellStart_[size_t(cell) + 1]; ++k) {
      const size_t i = sections_[k];
      const TrackSection& s = g.sections[i];
      const Vec3 d = point - s.centre;
      const float along = std::fabs(d.x * s.forward.x + d.z * s.forward.z);
      if (along > step) continue;
      const Place place = measure(point, i);
      if (!place.onRoad) continue;
      // The surface nearest in height; of one stretch's neighbours, the nearest along.
      const float score = std::fabs(place.height) + 0.1f * along;
      if (best.section < 0 || score < bestScore) {
        best = place;
        bestScore = score;
      }
    }
    if (best.section >= 0) return best;
  }

  // Beside the road: the nearest cross-section.
  size_t nearest = 0;
  float nearestDistance = (point - g.sections[0].centre).sqrLength();
  for (size_t i = 1; i < g.sections.size(); ++i) {
    const float d = (point - g.sections[i].centre).sqrLength();
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = i;
    }
  }
  Place place = measure(point, nearest);
  place.onRoad = false;
  return place;
}

}  // namespace racer
