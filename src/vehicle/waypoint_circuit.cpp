#include "vehicle/waypoint_circuit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(WaypointCircuit)

void WaypointCircuit::onCreate() {
  cachePositionsAndDistances();
}

void WaypointCircuit::cachePositionsAndDistances() {
  const auto& items = waypointList.items;
  numPoints = int32_t(items.size());
  if (items.size() < 2) return;
  const size_t n = items.size();
  points.assign(n + 1, Vec3::zero());
  distances.assign(n + 1, 0.0f);
  float total = 0;
  for (size_t k = 0; k <= n; ++k) {
    GameObject* a = items[k % n].get();
    GameObject* b = items[(k + 1) % n].get();
    // A missing waypoint leaves a zero entry (and breaks the ascending distances).
    if (a && b) {
      const Vec3 pa = a->transform().position();
      points[k] = pa;
      distances[k] = total;
      total += Vec3::distance(pa, b->transform().position());
    }
  }
  ascending_ = std::is_sorted(distances.begin(), distances.end());
  layOutStretches();
}

void WaypointCircuit::layOutStretches() {
  const int32_t n = numPoints;
  stretches_.resize(size_t(n) + 1);
  for (int32_t k = 0; k <= n; ++k) {
    Stretch& s = stretches_[size_t(k)];
    // The neighbours wrap with a comparison instead of a remainder.
    s.p1n = k == 0 ? n - 1 : k - 1;
    s.p0n = k >= 2 ? k - 2 : k + n - 2;
    s.p2n = k == n ? 0 : k;
    s.p3n = k + 1 >= n ? k + 1 - n : k + 1;
    s.straightEnd = k;
    s.from = distances[size_t(s.p1n)];
    s.flat = s.from == distances[size_t(k)];
    s.span = distances[size_t(k)] - s.from;
    // The terms of catmullRom that do not depend on t, grouped as it groups them.
    s.control0 = points[size_t(s.p0n)];
    s.control1 = points[size_t(s.p1n)];
    s.control2 = points[size_t(s.p2n)];
    s.control3 = points[size_t(s.p3n)];
    const Vec3 &p0 = s.control0, &p1 = s.control1, &p2 = s.control2, &p3 = s.control3;
    s.a = 2.0f * p1;
    s.b = p2 - p0;
    s.c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
    s.d = -1.0f * p0 + 3.0f * p1 - 3.0f * p2 + p3;
    s.near = points[size_t(s.p1n)];
    s.step = points[size_t(k)] - s.near;
  }
  stretchCount_ = n + 1;
}

int32_t WaypointCircuit::findPointInOrder(float dist) const {
  int32_t point = 0;
  while (point < numPoints && distances[size_t(point)] < dist) ++point;
  return point;
}

inline int32_t WaypointCircuit::findPoint(float dist, int32_t hint) const {
  // First cached point at or beyond dist; rounding can leave dist a hair past the
  // last entry, which then still picks the closing point.
  if (!ascending_) return findPointInOrder(dist);
  // Ascending: walk from the hint to the point a binary search (lower_bound) would give.
  if (dist != dist) return 0;  // NaN compares false everywhere: the search stops at 0
  const int32_t n = numPoints;
  const float* d = distances.data();
  int32_t point = uint32_t(hint) <= uint32_t(n) ? hint : 0;
  if (point < n && d[point] < dist) {
    do ++point;
    while (point < n && d[point] < dist);
  } else {
    while (point > 0 && d[point - 1] >= dist) --point;
  }
  return point;
}

void WaypointCircuit::prepareSampling() {
  if (numPoints < 2 || distances.size() != size_t(numPoints) + 1)
    throw std::logic_error("route circuit on '" + gameObject().name() +
                           "' has fewer than 2 cached waypoints");
  if (length_ == 0) length_ = distances[size_t(numPoints)];
  if (stretchCount_ != numPoints + 1) layOutStretches();
}

template <bool kRecord>
inline Vec3 WaypointCircuit::sample(float dist, int32_t& hint) {
  dist = dist - std::floor(dist / length_) * length_;

  const int32_t point = findPoint(dist, hint);
  hint = point;
  const Stretch& s = stretches_[size_t(point)];

  // As mathf::inverseLerp(distances[p1n], distances[point], dist).
  const float t = s.flat ? 0.0f : mathf::clamp01((dist - s.from) / s.span);
  if (kRecord) {
    p1n = s.p1n;
    i = t;
  }

  if (smoothRoute) {
    if (kRecord) {
      p0n = s.p0n;
      p2n = s.p2n;
      p3n = s.p3n;
      control0 = s.control0;
      control1 = s.control1;
      control2 = s.control2;
      control3 = s.control3;
    }
    // As catmullRom(control0, control1, control2, control3, t), to the bit.
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (s.a + s.b * t + s.c * t2 + s.d * t3);
  }
  if (kRecord) p2n = s.straightEnd;
  return s.near + s.step * t;
}

Vec3 WaypointCircuit::routePosition(float dist, int32_t& hint) {
  prepareSampling();
  return sample<true>(dist, hint);
}

WaypointCircuit::RoutePoint WaypointCircuit::routePoint(float dist, int32_t& hint) {
  prepareSampling();
  // Only the second sampling is left on record; the first one's would be overwritten at once.
  const Vec3 p1 = sample<false>(dist, hint);
  const Vec3 p2 = sample<true>(dist + 0.1f, hint);
  return RoutePoint(p1, (p2 - p1).normalized());
}

float WaypointCircuit::nearestDistance(const Vec3& position) {
  prepareSampling();
  // A coarse pass over the whole loop, then a finer one around the best coarse sample.
  constexpr float kCoarse = 1.0f, kFine = 0.05f;
  int32_t hint = 0;
  auto search = [&](float from, float to, float step, float best) {
    float bestSquared = (sample<false>(best, hint) - position).sqrLength();
    for (float d = from; d <= to; d += step) {
      const float squared = (sample<false>(d, hint) - position).sqrLength();
      if (squared < bestSquared) {
        bestSquared = squared;
        best = d;
      }
    }
    return best;
  };
  float best = search(0.0f, length_, kCoarse, 0.0f);
  best = search(best - kCoarse, best + kCoarse, kFine, best);
  return best - std::floor(best / length_) * length_;
}

Vec3 WaypointCircuit::catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                                 float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-1.0f * p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace racer
