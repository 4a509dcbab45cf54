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
  CachePositionsAndDistances();
}

void WaypointCircuit::CachePositionsAndDistances() {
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
}

Vec3 WaypointCircuit::GetRoutePosition(float dist) {
  if (numPoints < 2 || distances.size() != size_t(numPoints) + 1)
    throw std::logic_error("route circuit on '" + gameObject().name() +
                           "' has fewer than 2 cached waypoints");
  const int32_t n = numPoints;
  if (length_ == 0) length_ = distances[size_t(n)];

  dist = dist - std::floor(dist / length_) * length_;

  // First cached point at or beyond dist; rounding can leave dist a hair past the
  // last entry, which then still picks the closing point.
  int32_t point = 0;
  if (ascending_) {
    point = int32_t(std::lower_bound(distances.begin(), distances.begin() + n, dist) -
                    distances.begin());
  } else {
    while (point < n && distances[size_t(point)] < dist) ++point;
  }

  // point is in [0, n]: the neighbours wrap with a comparison instead of a remainder.
  p1n = point == 0 ? n - 1 : point - 1;
  p2n = point;
  i = mathf::inverseLerp(distances[size_t(p1n)], distances[size_t(p2n)], dist);

  if (smoothRoute) {
    p0n = point >= 2 ? point - 2 : point + n - 2;
    p3n = point + 1 >= n ? point + 1 - n : point + 1;
    p2n = point == n ? 0 : point;
    P0 = points[size_t(p0n)];
    P1 = points[size_t(p1n)];
    P2 = points[size_t(p2n)];
    P3 = points[size_t(p3n)];
    return CatmullRom(P0, P1, P2, P3, i);
  }
  return points[size_t(p1n)] + (points[size_t(p2n)] - points[size_t(p1n)]) * i;
}

WaypointCircuit::RoutePoint WaypointCircuit::GetRoutePoint(float dist) {
  const Vec3 p1 = GetRoutePosition(dist);
  const Vec3 p2 = GetRoutePosition(dist + 0.1f);
  return RoutePoint(p1, (p2 - p1).normalized());
}

Vec3 WaypointCircuit::CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                                 float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-1.0f * p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace racer
