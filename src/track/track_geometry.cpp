#include "track/track_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/random.h"

namespace racer {

namespace {

constexpr Color kAsphalt{0.23f, 0.23f, 0.25f, 1};
constexpr Color kShoulder{0.33f, 0.32f, 0.30f, 1};
constexpr Color kKerbRed{0.78f, 0.1f, 0.08f, 1};
constexpr Color kKerbWhite{0.92f, 0.92f, 0.9f, 1};
constexpr Color kLine{0.95f, 0.95f, 0.92f, 1};
constexpr Color kBarrier{0.75f, 0.76f, 0.78f, 1};
constexpr Color kBarrierStripe{0.8f, 0.15f, 0.1f, 1};
constexpr Color kGrass{0.28f, 0.45f, 0.2f, 1};
constexpr Color kEmbankment{0.33f, 0.47f, 0.22f, 1};
constexpr float kMarkingLift = 0.012f;  // markings float this far above the asphalt (m)

/// A kerb's end face: the upright triangle a-b-c across section `s`, drawn from both sides
/// (it is seen from behind where a kerb starts, from ahead where it ends). It is lit as the
/// surface it closes, leaning only enough towards each side to face it: lit as an upright
/// face it would draw a dark line across the shoulder, where it should not show at all.
void kerbEndFace(MeshData& m, const Vec3& a, const Vec3& b, const Vec3& c, const TrackSection& s,
                 const Color& color) {
  const Vec3 front = Vec3::dot(Vec3::cross(b - a, c - a), s.forward) >= 0 ? s.forward : -s.forward;
  const uint32_t first = uint32_t(m.positions.size());
  for (const Vec3& facing : {front, -front})
    for (const Vec3* p : {&a, &b, &c}) {
      m.positions.push_back(*p);
      m.normals.push_back((s.up + facing * 0.05f).normalized());
      m.colors.push_back(color);
      m.uvs.push_back({0, 0});
    }
  m.indices.insert(m.indices.end(), {first, first + 1, first + 2, first + 3, first + 5, first + 4});
}

// Centripetal Catmull-Rom (Barry and Goldman's form): no loops or overshoot where control
// points are unevenly spaced, as where a long straight meets a bend.
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  // Taking the square root of the distance is what makes the curve centripetal: points 100 m apart
  // get a knot gap of 10, points 4 m apart a gap of 2. The floor of 0.001 keeps the knots strictly
  // rising, so coinciding control points do not cause a division by zero below.
  auto knot = [](const Vec3& a, const Vec3& b) {
    return std::max(1e-3f, std::sqrt(Vec3::distance(a, b)));
  };
  float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  // Maps t from 0..1 onto t1..t2, so the curve runs from p1 to p2; p0 and p3 only shape the
  // tangents.
  float u = t1 + (t2 - t1) * t;
  Vec3 a1 = p0 * ((t1 - u) / (t1 - t0)) + p1 * ((u - t0) / (t1 - t0));
  Vec3 a2 = p1 * ((t2 - u) / (t2 - t1)) + p2 * ((u - t1) / (t2 - t1));
  Vec3 a3 = p2 * ((t3 - u) / (t3 - t2)) + p3 * ((u - t2) / (t3 - t2));
  Vec3 b1 = a1 * ((t2 - u) / (t2 - t0)) + a2 * ((u - t0) / (t2 - t0));
  Vec3 b2 = a2 * ((t3 - u) / (t3 - t1)) + a3 * ((u - t1) / (t3 - t1));
  return b1 * ((t2 - u) / (t2 - t1)) + b2 * ((u - t1) / (t2 - t1));
}

// Uniform Catmull-Rom for width and banking, driven by the same t as the position. It passes
// through p1 and p2 but can overshoot between them: 10, 20, 20, 10 gives 21.25 at t = 0.5, so a
// road may be slightly wider than its control points say.
float catmullRom1(float p0, float p1, float p2, float p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                 (3 * p1 - p0 - 3 * p2 + p3) * t3);
}

// One point of the dense table. The distance is the running sum of straight chords from the first
// sample, so it does not decrease along the table, which the binary search in denseAt needs.
struct DenseSample {
  Vec3 position;
  float width;
  float banking;
  float distance;
};

// Samples the closed curve densely and measures its length.
std::vector<DenseSample> sampleCurve(const std::vector<TrackControlPoint>& pts) {
  const int n = int(pts.size());
  constexpr int kSteps = 64;
  std::vector<DenseSample> out;
  out.reserve(size_t(n) * kSteps + 1);
  // Wraps indices on both sides. The second modulo is needed because % keeps the sign in C++: with
  // n = 5, -1 % 5 is -1, and adding 5 gives the last point, 4.
  auto at = [&](int i) -> const TrackControlPoint& { return pts[size_t((i % n + n) % n)]; };
  auto pos = [&](int i) {
    const auto& p = at(i);
    // The authored 2D y is the world's z; height comes from the elevation alone.
    return Vec3{p.position.x, p.elevation, p.position.y};
  };
  float distance = 0;
  for (int i = 0; i < n; ++i) {
    for (int s = 0; s < kSteps; ++s) {
      float t = float(s) / kSteps;
      Vec3 p = catmullRom(pos(i - 1), pos(i), pos(i + 1), pos(i + 2), t);
      float w = catmullRom1(at(i - 1).width, at(i).width, at(i + 1).width, at(i + 2).width, t);
      float b = catmullRom1(at(i - 1).banking, at(i).banking, at(i + 1).banking, at(i + 2).banking, t);
      if (!out.empty()) distance += Vec3::distance(out.back().position, p);
      out.push_back({p, w, b, distance});
    }
  }
  // Close the loop.
  distance += Vec3::distance(out.back().position, out.front().position);
  // The first sample is repeated at the end with the full lap as its distance. This lets denseAt
  // interpolate across the seam without a special case, and makes back().distance the lap length.
  DenseSample closing = out.front();
  closing.distance = distance;
  out.push_back(closing);
  return out;
}

// Finds the curve's state at d metres by binary search, then blends the two samples around it.
// Equal steps in d therefore give nearly equal steps on the road, which equal steps in t would
// not.
DenseSample denseAt(const std::vector<DenseSample>& dense, float d) {
  float length = dense.back().distance;
  d = d - std::floor(d / length) * length;
  auto it = std::lower_bound(dense.begin(), dense.end(), d,
                             [](const DenseSample& s, float v) { return s.distance < v; });
  // A hit on the first sample must return here, because the code below reads the element before
  // it.
  if (it == dense.begin()) return *it;
  if (it == dense.end()) return dense.back();
  const DenseSample& b = *it;
  const DenseSample& a = *(it - 1);
  float span = b.distance - a.distance;
  float t = span > 1e-6f ? (d - a.distance) / span : 0;
  return {Vec3::lerp(a.position, b.position, t), mathf::lerp(a.width, b.width, t),
          mathf::lerp(a.banking, b.banking, t), d};
}

// Uses floor rather than fmod so that negative distances also land on the lap: wrap(-6, 1000)
// gives 994. The length must not be zero.
float wrap(float d, float length) { return d - std::floor(d / length) * length; }

// Sections binned on the ground plane in square cells, so that "is any section within r of this
// point" looks at the few sections of the 3 x 3 cells around it instead of the whole road. The
// cell is at least as large as every radius asked about, so nothing within reach is missed, and
// the answer is exactly that of testing every section.
class SectionGrid {
 public:
  /// Bins every `stride`-th section (from 0), in cells of at least `reach` metres.
  SectionGrid(const std::vector<TrackSection>& sections, int stride, float reach)
      : cell_(reach * 1.01f + 1.0f) {
    for (size_t i = 0; i < sections.size(); i += size_t(stride))
      entries_.push_back({key(cellOf(sections[i].centre.x), cellOf(sections[i].centre.z)), int(i)});
    std::sort(entries_.begin(), entries_.end());
  }

  /// True when `test(j)` holds for a binned section j near (x, z); `test` judges the distance.
  template <class Test>
  bool any(float x, float z, Test&& test) const {
    const int64_t cx = cellOf(x), cz = cellOf(z);
    for (int64_t ix = cx - 1; ix <= cx + 1; ++ix) {
      for (int64_t iz = cz - 1; iz <= cz + 1; ++iz) {
        const int64_t k = key(ix, iz);
        auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{k, -1});
        for (; it != entries_.end() && it->key == k; ++it)
          if (test(it->index)) return true;
      }
    }
    return false;
  }

 private:
  struct Entry {
    int64_t key;
    int index;
    bool operator<(const Entry& o) const { return key < o.key || (key == o.key && index < o.index); }
  };
  int64_t cellOf(float v) const { return int64_t(std::floor(double(v) / double(cell_))); }
  // Coordinates are bounded (TrackDefinition::kMaxExtent), so cells fit in 32 bits each.
  static int64_t key(int64_t ix, int64_t iz) { return (ix << 32) + iz; }

  float cell_;
  std::vector<Entry> entries_;
};

// The decks (sections that pass over another stretch) binned by the ground-plane box of the
// stretch each one can stand over: a fence foot within `along` metres of a deck's centre along
// its forward and within `across` metres along its right lies in that box. A fence foot then
// looks at the decks of its own cell only; the few decks so steep or twisted that their box is
// very large are looked at from everywhere, so the answer is exactly that of testing every deck.
class DeckGrid {
 public:
  DeckGrid(const std::vector<const TrackSection*>& decks, float along, float margin, float cell)
      : cell_(cell) {
    for (int i = 0; i < int(decks.size()); ++i) {
      const TrackSection& o = *decks[size_t(i)];
      const float across = o.width * 0.5f + margin;
      const float fx = o.forward.x, fz = o.forward.z, rx = o.right.x, rz = o.right.z;
      const float det = fx * rz - fz * rx;  // the ground-plane parallelogram's shape
      if (std::fabs(det) < 0.05f) {
        everywhere_.push_back(i);
        continue;
      }
      const float ex = (std::fabs(rz) * along + std::fabs(fz) * across) / std::fabs(det) + 1.0f;
      const float ez = (std::fabs(rx) * along + std::fabs(fx) * across) / std::fabs(det) + 1.0f;
      const int64_t x0 = cellOf(o.centre.x - ex), x1 = cellOf(o.centre.x + ex);
      const int64_t z0 = cellOf(o.centre.z - ez), z1 = cellOf(o.centre.z + ez);
      if ((x1 - x0 + 1) * (z1 - z0 + 1) > 64) {
        everywhere_.push_back(i);
        continue;
      }
      for (int64_t ix = x0; ix <= x1; ++ix)
        for (int64_t iz = z0; iz <= z1; ++iz) entries_.push_back({key(ix, iz), i});
    }
    std::sort(entries_.begin(), entries_.end());
  }

  /// Calls `visit(i)` for every deck i whose box holds (x, z), each once.
  template <class Visit>
  void forEachNear(float x, float z, Visit&& visit) const {
    const int64_t k = key(cellOf(x), cellOf(z));
    for (auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{k, -1});
         it != entries_.end() && it->key == k; ++it)
      visit(it->index);
    for (int i : everywhere_) visit(i);
  }

 private:
  struct Entry {
    int64_t key;
    int index;
    bool operator<(const Entry& o) const { return key < o.key || (key == o.key && index < o.index); }
  };
  int64_t cellOf(float v) const { return int64_t(std::floor(double(v) / double(cell_))); }
  static int64_t key(int64_t ix, int64_t iz) { return (ix << 32) + iz; }

  float cell_;
  std::vector<Entry> entries_;
  std::vector<int> everywhere_;
};

}  // namespace

// Each quad gets four vertices of its own, so neighbouring quads can differ in normal and colour
// without blending. All four vertex arrays must grow together, since an index refers to the same
// slot in each.
void MeshData::addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                       const Vec3& normal, const Color& color) {
  uint32_t base = uint32_t(positions.size());
  for (const Vec3* p : {&a, &b, &c, &d}) {
    positions.push_back(*p);
    normals.push_back(normal);
    colors.push_back(color);
  }
  uvs.push_back({0, 0});
  uvs.push_back({1, 0});
  uvs.push_back({1, 1});
  uvs.push_back({0, 1});
  // Splits the quad along a-c into triangles a-b-c and a-c-d, which keeps the winding of the
  // corners.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The other mesh's indices count from its own first vertex, so they are shifted by the number of
// vertices already here. The argument must be a different mesh, as a vector cannot insert a range
// of itself.
void MeshData::append(const MeshData& other) {
  uint32_t base = uint32_t(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  for (uint32_t i : other.indices) indices.push_back(base + i);
}

// Needs no search, because section i lies at i * length / count. With 500 sections on a 1000 m
// lap, distance 5 falls halfway between sections 2 and 3. The last section blends into the first,
// and an empty geometry yields a default section.
TrackSection TrackGeometry::sampleAt(float distance) const {
  if (sections.empty()) return {};
  float d = wrap(distance, length);
  float step = length / float(sections.size());
  size_t i = size_t(d / step) % sections.size();
  size_t j = (i + 1) % sections.size();
  float t = mathf::clamp01((d - sections[i].distance) / step);
  const TrackSection& a = sections[i];
  const TrackSection& b = sections[j];
  // Starting from a copy means kerb and bridge come from the section behind; only the numeric
  // fields are blended.
  TrackSection s = a;
  s.centre = Vec3::lerp(a.centre, b.centre, t);
  // Blending two unit vectors shortens them, so each axis is normalised again.
  s.forward = Vec3::lerp(a.forward, b.forward, t).normalized();
  s.right = Vec3::lerp(a.right, b.right, t).normalized();
  s.up = Vec3::lerp(a.up, b.up, t).normalized();
  s.width = mathf::lerp(a.width, b.width, t);
  s.curvature = mathf::lerp(a.curvature, b.curvature, t);
  s.distance = d;
  return s;
}

Result<TrackGeometry> buildTrackGeometry(const TrackDefinition& def) {
  using R = Result<TrackGeometry>;
  if (Status ranges = def.checkRanges(); !ranges) return R::failure(ranges.message());
  TrackGeometry g;
  auto dense = sampleCurve(def.points);
  g.length = dense.back().distance;
  if (g.length < 100) return R::failure("the circuit is shorter than 100 m");
  const double wanted = std::round(double(g.length) / double(def.resolution));
  if (wanted > TrackDefinition::kMaxSections)
    return R::failure("the circuit is " + std::to_string(int64_t(g.length)) + " m long, which at a \"resolution\" of " +
                      std::to_string(def.resolution) + " m makes more than " +
                      std::to_string(TrackDefinition::kMaxSections) +
                      " cross-sections: shorten it or raise \"resolution\"");

  // ---- Even cross-sections ------------------------------------------------------------
  const int count = std::max(16, int(wanted));
  const float step = g.length / float(count);
  g.sections.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    DenseSample s = denseAt(dense, i * step);
    TrackSection& sec = g.sections[size_t(i)];
    sec.centre = s.position;
    sec.width = s.width;
    sec.distance = i * step;
    float banking = s.banking;
    sec.curvature = 0;
    sec.up = Vec3::up();
    sec.forward = Vec3::forward();
    sec.right = Vec3::right();
    // banking stored in `right`/`up` below, once forward is known
    sec.kerb = false;
    sec.bridge = false;
    sec.curvature = banking;  // temporarily keep the banking here
  }
  for (int i = 0; i < count; ++i) {
    TrackSection& sec = g.sections[size_t(i)];
    const Vec3& prev = g.sections[size_t((i - 1 + count) % count)].centre;
    const Vec3& next = g.sections[size_t((i + 1) % count)].centre;
    Vec3 fwd = (next - prev).normalized();
    Vec3 flat{fwd.x, 0, fwd.z};
    flat = flat.normalized();
    Vec3 right{flat.z, 0, -flat.x};
    float bank = sec.curvature * mathf::kDeg2Rad;
    Vec3 up0 = Vec3::cross(fwd, right).normalized();  // left-handed: forward x right = up
    if (up0.y < 0) up0 = -up0;
    Vec3 bankedRight = (right * std::cos(bank) - up0 * std::sin(bank)).normalized();
    Vec3 bankedUp = (up0 * std::cos(bank) + right * std::sin(bank)).normalized();
    sec.forward = fwd;
    sec.right = bankedRight;
    sec.up = bankedUp;
  }
  // Signed curvature from the change of heading.
  for (int i = 0; i < count; ++i) {
    const TrackSection& a = g.sections[size_t((i - 1 + count) % count)];
    const TrackSection& b = g.sections[size_t((i + 1) % count)];
    float ha = std::atan2(a.forward.x, a.forward.z);
    float hb = std::atan2(b.forward.x, b.forward.z);
    float dh = hb - ha;
    while (dh > mathf::kPi) dh -= 2 * mathf::kPi;
    while (dh < -mathf::kPi) dh += 2 * mathf::kPi;
    g.sections[size_t(i)].curvature = dh / (2 * step);
  }
  // Kerbs where the road bends enough, extended a little before and after.
  {
    std::vector<bool> raw(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      raw[size_t(i)] = std::fabs(g.sections[size_t(i)].curvature) > def.kerbCurvature;
    int reach = std::max(1, int(12.0f / step));
    for (int i = 0; i < count; ++i) {
      bool k = false;
      for (int o = -reach; o <= reach && !k; ++o) k = raw[size_t((i + o + count) % count)];
      g.sections[size_t(i)].kerb = k;
    }
  }
  // Bounds and ground.
  float minY = 1e9f, minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const auto& s : g.sections) {
    minY = std::min(minY, s.centre.y);
    minX = std::min(minX, s.centre.x);
    maxX = std::max(maxX, s.centre.x);
    minZ = std::min(minZ, s.centre.z);
    maxZ = std::max(maxZ, s.centre.z);
  }
  g.bounds = Rect{minX, minZ, maxX - minX, maxZ - minZ};
  // The ground lies under the lowest point of the road, shoulders and barriers: a banked bend
  // lowers its inside edge below the centreline.
  {
    const float reach = def.kerbWidth + def.barrierOffset + 0.4f;
    for (const auto& s : g.sections) {
      float across = s.width * 0.5f + reach;
      minY = std::min(minY, std::min(s.centre.y + s.right.y * across, s.centre.y - s.right.y * across));
    }
  }
  g.groundHeight = minY - 0.05f;
  // Bridges: a section above another part of the track (more than 3 m higher, close in plan).
  // The searches for nearby road (bridges, scenery, pillars) look at every other section.
  float maxWidth = 0;
  for (const auto& s : g.sections) maxWidth = std::max(maxWidth, s.width);
  const float shoulderOuter = def.kerbWidth + def.barrierOffset;  // paved run-off up to the barrier
  g.shoulder = shoulderOuter;
  const float clear = shoulderOuter + 6.0f;  // scenery keeps this far from the road edge
  const SectionGrid nearby(g.sections, 2,
                           std::max({maxWidth + def.kerbWidth * 2 + def.barrierOffset * 2 + 8,
                                     maxWidth * 0.5f + clear + 1.5f,
                                     maxWidth * 0.5f + shoulderOuter + 1.0f}));
  for (int i = 0; i < count; i += 1) {
    TrackSection& s = g.sections[size_t(i)];
    s.bridge = nearby.any(s.centre.x, s.centre.z, [&](int j) {
      float along = std::fabs(s.distance - g.sections[size_t(j)].distance);
      along = std::min(along, g.length - along);
      if (along < 60) return false;
      const TrackSection& o = g.sections[size_t(j)];
      float dx = s.centre.x - o.centre.x, dz = s.centre.z - o.centre.z;
      float reachXZ = (s.width + o.width) * 0.5f + def.kerbWidth * 2 + def.barrierOffset * 2 + 8;
      return dx * dx + dz * dz < reachXZ * reachXZ && s.centre.y > o.centre.y + 3;
    });
  }

  // ---- Road surface: shoulder/kerb, asphalt, shoulder/kerb --------------------------------
  const float kerb = def.kerbWidth;
  auto edgePoint = [&](const TrackSection& s, float lateral, float lift) {
    return s.centre + s.right * lateral + s.up * lift;
  };
  // Columns across the road (lateral offsets, lift, colour rule).
  struct Column {
    float lateral;
    float lift;
  };
  for (int i = 0; i < count; ++i) {
    const TrackSection& a = g.sections[size_t(i)];
    const TrackSection& b = g.sections[size_t((i + 1) % count)];
    float ha = a.width * 0.5f, hb = b.width * 0.5f;
    bool stripe = (i / std::max(1, int(2.0f / step))) % 2 == 0;
    Color kerbColor = stripe ? kKerbRed : kKerbWhite;
    // Asphalt: four strips across for smoother banking.
    for (int c = 0; c < 4; ++c) {
      float fa0 = -ha + ha * 2 * c / 4, fa1 = -ha + ha * 2 * (c + 1) / 4;
      float fb0 = -hb + hb * 2 * c / 4, fb1 = -hb + hb * 2 * (c + 1) / 4;
      g.road.addQuad(edgePoint(a, fa1, 0), edgePoint(a, fa0, 0), edgePoint(b, fb0, 0),
                     edgePoint(b, fb1, 0), a.up, kAsphalt);
    }
    for (int side = -1; side <= 1; side += 2) {
      // Kerb (raised 3 cm at its outer edge) or plain shoulder, then run-off to the barrier.
      float ka = side * ha, kb = side * hb;
      float ka2 = side * (ha + kerb), kb2 = side * (hb + kerb);
      bool k = a.kerb && kerb > 0;
      float lift = k ? 0.03f : 0.0f;
      Color c = k ? kerbColor : kShoulder;
      Vec3 p0 = edgePoint(a, ka, 0), p1 = edgePoint(a, ka2, lift), p2 = edgePoint(b, kb2, lift),
           p3 = edgePoint(b, kb, 0);
      if (side > 0)
        g.road.addQuad(p1, p0, p3, p2, a.up, c);
      else
        g.road.addQuad(p0, p1, p2, p3, a.up, c);
      float ra = side * (ha + shoulderOuter), rb = side * (hb + shoulderOuter);
      Vec3 q0 = edgePoint(a, ka2, lift), q1 = edgePoint(a, ra, 0), q2 = edgePoint(b, rb, 0),
           q3 = edgePoint(b, kb2, lift);
      if (side > 0)
        g.road.addQuad(q1, q0, q3, q2, a.up, kShoulder);
      else
        g.road.addQuad(q0, q1, q2, q3, a.up, kShoulder);
      // Where a kerb starts or ends, its raised outer edge meets the next section's flat one:
      // close the step with the kerb's end face (drawn only, so what cars roll on is unchanged),
      // or the ground shows through a sliver across the shoulder.
      if (kerb > 0 && a.kerb != b.kerb) {
        const bool nextStripe = ((i + 1) / std::max(1, int(2.0f / step))) % 2 == 0;
        const Color endColor = a.kerb ? kerbColor : (nextStripe ? kKerbRed : kKerbWhite);
        const Vec3 inner = edgePoint(b, kb, 0), base = edgePoint(b, kb2, 0), top = edgePoint(b, kb2, 0.03f),
                   outer = edgePoint(b, rb, 0);
        kerbEndFace(g.markings, inner, top, base, b, endColor);
        kerbEndFace(g.markings, top, outer, base, b, kShoulder);
      }
    }
  }

  // ---- Markings: edge lines, dashed centre line, start/finish band ------------------------
  {
    const float lineW = 0.2f;
    int dash = std::max(1, int(3.0f / step));
    for (int i = 0; i < count; ++i) {
      const TrackSection& a = g.sections[size_t(i)];
      const TrackSection& b = g.sections[size_t((i + 1) % count)];
      float ha = a.width * 0.5f - 0.4f, hb = b.width * 0.5f - 0.4f;
      for (int side = -1; side <= 1; side += 2) {
        Vec3 p0 = edgePoint(a, side * ha, kMarkingLift), p1 = edgePoint(a, side * (ha - lineW), kMarkingLift);
        Vec3 p2 = edgePoint(b, side * (hb - lineW), kMarkingLift), p3 = edgePoint(b, side * hb, kMarkingLift);
        if (side > 0)
          g.markings.addQuad(p0, p1, p2, p3, a.up, kLine);
        else
          g.markings.addQuad(p1, p0, p3, p2, a.up, kLine);
      }
      if ((i / dash) % 2 == 0) {
        g.markings.addQuad(edgePoint(a, 0.08f, kMarkingLift), edgePoint(a, -0.08f, kMarkingLift),
                           edgePoint(b, -0.08f, kMarkingLift), edgePoint(b, 0.08f, kMarkingLift), a.up,
                           kLine);
      }
    }
    // Chequered start/finish band, 2 m deep, in 1 m squares.
    TrackSection s = g.sampleAt(def.startDistance);
    int squares = int(s.width);
    for (int row = 0; row < 2; ++row) {
      for (int c = 0; c < squares; ++c) {
        float l0 = -s.width * 0.5f + c * (s.width / squares), l1 = l0 + s.width / squares;
        Vec3 base = s.centre + s.forward * (row - 1.0f) + s.up * (kMarkingLift * 1.5f);
        Vec3 fwd = s.forward;
        Color col = ((row + c) % 2 == 0) ? Color{0.05f, 0.05f, 0.05f, 1} : kLine;
        g.markings.addQuad(base + s.right * l1, base + s.right * l0, base + s.right * l0 + fwd,
                           base + s.right * l1 + fwd, s.up, col);
      }
    }
  }

  // ---- Fences: the barriers' inner faces carried up, below any road that passes over --------
  {
    const float foot = 0.5f;  // the fences reach this far below the road's edge (m)
    auto footOf = [&](const TrackSection& s, int side) {
      return edgePoint(s, float(side) * (s.width * 0.5f + shoulderOuter), 0) - Vec3::up() * foot;
    };
    std::vector<const TrackSection*> decks;  // sections that pass over another stretch
    for (const auto& s : g.sections)
      if (s.bridge) decks.push_back(&s);
    // height[2 * i + (side > 0)]: the fence's height above the road's edge at section i.
    std::vector<float> height(size_t(count) * 2, TrackGeometry::kFenceHeight);
    const DeckGrid deckGrid(decks, 2 * step, shoulderOuter + 1,
                            std::max(4.0f, 2 * step + maxWidth * 0.5f + shoulderOuter + 1));
    for (int i = 0; i < count && !decks.empty(); ++i) {
      const TrackSection& s = g.sections[size_t(i)];
      for (int side = -1; side <= 1; side += 2) {
        const Vec3 base = footOf(s, side) + Vec3::up() * foot;
        float& h = height[size_t(2 * i + (side > 0))];
        deckGrid.forEachNear(base.x, base.z, [&](int deck) {
          const TrackSection* o = decks[size_t(deck)];
          float along = std::fabs(s.distance - o->distance);
          if (std::min(along, g.length - along) < 60) return;  // the fence's own stretch
          const Vec3 d = base - o->centre;
          if (std::fabs(d.x * o->forward.x + d.z * o->forward.z) > 2 * step) return;
          if (std::fabs(d.x * o->right.x + d.z * o->right.z) > o->width * 0.5f + shoulderOuter + 1)
            return;
          // The deck's surface straight above the fence's foot.
          const float above = -d.y - (o->up.x * d.x + o->up.z * d.z) / o->up.y;
          if (above > 0) h = std::min(h, std::max(0.5f, above - TrackGeometry::kFenceClearance));
        });
      }
    }
    for (int i = 0; i < count; ++i) {
      const int j = (i + 1) % count;
      const TrackSection& a = g.sections[size_t(i)];
      const TrackSection& b = g.sections[size_t(j)];
      for (int side = -1; side <= 1; side += 2) {
        const Vec3 a0 = footOf(a, side), b0 = footOf(b, side);
        const Vec3 a1 = a0 + Vec3::up() * (foot + height[size_t(2 * i + (side > 0))]);
        const Vec3 b1 = b0 + Vec3::up() * (foot + height[size_t(2 * j + (side > 0))]);
        const Vec3 inward = a.right * float(-side);
        if (side > 0)
          g.fences.addQuad(a0, b0, b1, a1, inward, kBarrier);
        else
          g.fences.addQuad(b0, a0, a1, b1, inward, kBarrier);
      }
    }
  }

  // ---- Barriers (0.4 m thick walls) and embankments --------------------------------------
  {
    const float h = def.barrierHeight, thick = 0.4f;
    for (int i = 0; i < count; ++i) {
      const TrackSection& a = g.sections[size_t(i)];
      const TrackSection& b = g.sections[size_t((i + 1) % count)];
      for (int side = -1; side <= 1; side += 2) {
        float la = side * (a.width * 0.5f + shoulderOuter), lb = side * (b.width * 0.5f + shoulderOuter);
        float oa = la + side * thick, ob = lb + side * thick;
        Vec3 a0 = edgePoint(a, la, 0), b0 = edgePoint(b, lb, 0);
        Vec3 a1 = a0 + Vec3::up() * h, b1 = b0 + Vec3::up() * h;
        Vec3 ao = edgePoint(a, oa, 0), bo = edgePoint(b, ob, 0);
        Vec3 ao1 = ao + Vec3::up() * h, bo1 = bo + Vec3::up() * h;
        Vec3 inward = a.right * float(-side);
        Color face = ((i / std::max(1, int(4.0f / step))) % 2 == 0) ? kBarrier : kBarrierStripe;
        // Inner face (towards the road), top, outer face.
        if (side > 0) {
          g.barriers.addQuad(a0, b0, b1, a1, inward, face);
          g.barriers.addQuad(a1, b1, bo1, ao1, Vec3::up(), kBarrier);
          g.barriers.addQuad(bo, ao, ao1, bo1, -inward, kBarrier);
        } else {
          g.barriers.addQuad(b0, a0, a1, b1, inward, face);
          g.barriers.addQuad(b1, a1, ao1, bo1, Vec3::up(), kBarrier);
          g.barriers.addQuad(ao, bo, bo1, ao1, -inward, kBarrier);
        }
        // Embankment from the barrier's outer foot down to the ground (not under bridges).
        float drop = std::min(ao.y, bo.y) - g.groundHeight;
        if (!a.bridge && !b.bridge && drop > 0.3f) {
          Vec3 outA = Vec3{a.right.x, 0, a.right.z}.normalized() * float(side);
          Vec3 outB = Vec3{b.right.x, 0, b.right.z}.normalized() * float(side);
          float runA = (ao.y - g.groundHeight) * 1.8f, runB = (bo.y - g.groundHeight) * 1.8f;
          Vec3 ga{ao.x + outA.x * runA, g.groundHeight, ao.z + outA.z * runA};
          Vec3 gb{bo.x + outB.x * runB, g.groundHeight, bo.z + outB.z * runB};
          Vec3 n = (Vec3::up() + outA * 0.55f).normalized();
          if (side > 0)
            g.embankments.addQuad(ao, bo, gb, ga, n, kEmbankment);
          else
            g.embankments.addQuad(bo, ao, ga, gb, n, kEmbankment);
        }
      }
    }
  }

  // ---- Ground -----------------------------------------------------------------------------
  {
    // Never short of the fences, so there is ground wherever a car can get.
    float m = std::max(def.groundMargin, maxWidth * 0.5f + shoulderOuter + 10.0f);
    float x0 = g.bounds.x - m, x1 = g.bounds.x + g.bounds.width + m;
    float z0 = g.bounds.y - m, z1 = g.bounds.y + g.bounds.height + m;
    float y = g.groundHeight;
    g.ground.addQuad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, Vec3::up(), kGrass);
  }

  // ---- Checkpoints: evenly spaced, the last on the start/finish line ----------------------
  {
    int n = def.checkpoints;
    g.checkpointSize = {maxWidth + 2 * shoulderOuter + 1.0f, 6.0f, 2.0f};
    for (int k = 1; k <= n; ++k) {
      TrackSection s = g.sampleAt(def.startDistance + g.length * float(k) / float(n));
      g.checkpoints.push_back({s.centre + s.up * 2.5f, Quat::lookRotation(s.forward, s.up)});
    }
  }

  // ---- Route along a racing line -------------------------------------------------------------
  {
    int m = std::max(32, int(g.length / 4.0f));
    std::vector<TrackSection> rs(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) rs[size_t(i)] = g.sampleAt(g.length * float(i) / float(m));
    std::vector<float> offset(static_cast<size_t>(m), 0.0f);
    auto limit = [&](int i) { return def.racingLine * std::max(0.0f, rs[size_t(i)].width * 0.5f - 1.8f); };
    for (int iter = 0; iter < 200; ++iter) {
      for (int i = 0; i < m; ++i) {
        const TrackSection& prev = rs[size_t((i - 1 + m) % m)];
        const TrackSection& next = rs[size_t((i + 1) % m)];
        Vec3 pp = prev.centre + prev.right * offset[size_t((i - 1 + m) % m)];
        Vec3 pn = next.centre + next.right * offset[size_t((i + 1) % m)];
        Vec3 mid = (pp + pn) * 0.5f;
        float o = Vec3::dot(mid - rs[size_t(i)].centre, rs[size_t(i)].right);
        offset[size_t(i)] = mathf::clamp(o, -limit(i), limit(i));
      }
    }
    int n = def.routeWaypoints;
    for (int k = 0; k < n; ++k) {
      float d = def.startDistance + g.length * float(k) / float(n);
      float idx = wrap(d, g.length) / g.length * float(m);
      int i0 = int(idx) % m;
      int i1 = (i0 + 1) % m;
      float t = idx - std::floor(idx);
      float o = mathf::lerp(offset[size_t(i0)], offset[size_t(i1)], t);
      TrackSection s = g.sampleAt(d);
      g.route.push_back(s.centre + s.right * o + s.up * 0.3f);
    }
  }

  // ---- Starting grid: twelve slots in two staggered columns behind the line ---------------
  for (int slot = 0; slot < 12; ++slot) {
    int row = slot / 2, column = slot % 2;
    float back = 6.0f + row * def.gridSpacing + (column == 1 ? def.gridSpacing * 0.5f : 0.0f);
    TrackSection s = g.sampleAt(def.startDistance - back);
    float lateral = (column == 0 ? -1.0f : 1.0f) * s.width * 0.22f;
    g.grid.push_back({s.centre + s.right * lateral + s.up * 0.6f, Quat::lookRotation(s.forward, s.up)});
  }

  // ---- Minimap: the centreline scaled into 0..1 keeping its proportions ---------------------
  {
    float span = std::max(g.bounds.width, g.bounds.height);
    float ox = g.bounds.x - (span - g.bounds.width) * 0.5f;
    float oz = g.bounds.y - (span - g.bounds.height) * 0.5f;
    int every = std::max(1, count / 200);
    for (int i = 0; i < count; i += every) {
      const Vec3& c = g.sections[size_t(i)].centre;
      g.minimap.push_back({(c.x - ox) / span, (c.z - oz) / span});
    }
  }

  // ---- Scenery ------------------------------------------------------------------------------
  {
    Random random(def.scenery.seed);
    auto farFromRoad = [&](const Vec3& p, float extra) {  // extra: at most 1.5 m
      return !nearby.any(p.x, p.z, [&](int i) {
        const TrackSection& s = g.sections[size_t(i)];
        float dx = p.x - s.centre.x, dz = p.z - s.centre.z;
        float r = s.width * 0.5f + clear + extra;
        return dx * dx + dz * dz < r * r;
      });
    };
    for (int t = 0, tries = 0; t < def.scenery.trees && tries < def.scenery.trees * 20; ++tries) {
      TrackSection s = g.sampleAt(random.range(0.0f, g.length));
      float side = random.value() < 0.5f ? -1.0f : 1.0f;
      float out = s.width * 0.5f + clear + random.range(2.0f, 55.0f);
      Vec3 flatRight = Vec3{s.right.x, 0, s.right.z}.normalized();
      Vec3 p = s.centre + flatRight * (side * out);
      p.y = g.groundHeight;
      if (!farFromRoad(p, 1.5f)) continue;
      g.scenery.push_back({SceneryItem::Kind::Tree, p, random.range(0.0f, 360.0f), random.range(0.8f, 1.5f)});
      ++t;
    }
    for (int i = 0; i < def.scenery.stands; ++i) {
      TrackSection s = g.sampleAt(def.startDistance + 30.0f - i * 45.0f);
      float side = (s.curvature >= 0) ? -1.0f : 1.0f;  // outside of the bend, or left
      Vec3 flatRight = Vec3{s.right.x, 0, s.right.z}.normalized();
      Vec3 p = s.centre + flatRight * (side * (s.width * 0.5f + shoulderOuter + 9.0f));
      p.y = std::max(g.groundHeight, s.centre.y - 0.5f);
      float yaw = std::atan2(-side * flatRight.x, -side * flatRight.z) * mathf::kRad2Deg;
      g.scenery.push_back({SceneryItem::Kind::Stand, p, yaw, 1.0f});
    }
    for (int i = 0; i < def.scenery.lights; ++i) {
      TrackSection s = g.sampleAt(g.length * (i + 0.5f) / std::max(1, def.scenery.lights));
      float side = (i % 2 == 0) ? -1.0f : 1.0f;
      Vec3 flatRight = Vec3{s.right.x, 0, s.right.z}.normalized();
      Vec3 p = s.centre + flatRight * (side * (s.width * 0.5f + shoulderOuter + 2.0f));
      p.y = s.bridge ? s.centre.y : std::max(g.groundHeight, s.centre.y);
      float yaw = std::atan2(-side * flatRight.x, -side * flatRight.z) * mathf::kRad2Deg;
      g.scenery.push_back({SceneryItem::Kind::Light, p, yaw, 1.0f});
    }
    // Signs before the sharpest bends, on the outside, facing the traffic.
    std::vector<int> bends;
    for (int i = 0; i < count; ++i) {
      float c = std::fabs(g.sections[size_t(i)].curvature);
      bool peak = c > def.kerbCurvature * 1.5f;
      for (int o = -8; o <= 8 && peak; ++o)
        peak = std::fabs(g.sections[size_t((i + o + count) % count)].curvature) <= c;
      if (peak) bends.push_back(i);
    }
    for (size_t k = 0; k < bends.size() && int(k) < def.scenery.signs; ++k) {
      const TrackSection& s = g.sections[size_t(bends[k])];
      TrackSection before = g.sampleAt(s.distance - 40.0f);
      float side = s.curvature > 0 ? -1.0f : 1.0f;
      Vec3 flatRight = Vec3{before.right.x, 0, before.right.z}.normalized();
      Vec3 p = before.centre + flatRight * (side * (before.width * 0.5f + shoulderOuter + 1.5f));
      p.y = before.bridge ? before.centre.y : std::max(g.groundHeight, before.centre.y);
      float yaw = std::atan2(-before.forward.x, -before.forward.z) * mathf::kRad2Deg;
      g.scenery.push_back({SceneryItem::Kind::Sign, p, yaw, 1.0f});
    }
    // Pillars under bridges, one pair every 12 m.
    int every = std::max(1, int(12.0f / step));
    for (int i = 0; i < count; i += every) {
      const TrackSection& s = g.sections[size_t(i)];
      if (!s.bridge) continue;
      for (int side = -1; side <= 1; side += 2) {
        Vec3 p = s.centre + s.right * (side * (s.width * 0.5f + shoulderOuter + 0.6f));
        // No pillar may stand on the road that passes underneath.
        const bool blocked = nearby.any(p.x, p.z, [&](int j) {
          const TrackSection& o = g.sections[size_t(j)];
          if (o.centre.y > s.centre.y - 3) return false;
          float dx = p.x - o.centre.x, dz = p.z - o.centre.z;
          float r = o.width * 0.5f + shoulderOuter + 1.0f;
          return dx * dx + dz * dz < r * r;
        });
        if (blocked) continue;
        float h = p.y - g.groundHeight;
        p.y = g.groundHeight;
        g.scenery.push_back({SceneryItem::Kind::Pillar, p, 0, h});
      }
    }
  }
  return g;
}

}  // namespace racer
