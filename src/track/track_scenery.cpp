#include "track/track_scenery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/math/mathf.h"
#include "platform/math/noise.h"
#include "platform/math/random.h"

namespace racer {

namespace {

using mathf::clamp;
using mathf::kPi;

// ---- Where the road is -------------------------------------------------------------------------

/// The road's sections binned in square cells, for "how far is the road from here".
class RoadIndex {
 public:
  explicit RoadIndex(const TrackGeometry& g) : g_(g) {
    for (size_t i = 0; i < g.sections.size(); ++i) cells_[key(cell(g.sections[i].centre.x), cell(g.sections[i].centre.z))].push_back(int(i));
  }

  /// The nearest section within `reach` of (x, z) in plan (-1 if none) and its distance.
  int nearest(float x, float z, float reach, float* distance) const {
    int best = -1;
    float bestD2 = reach * reach;
    const int r = int(std::ceil(reach / kCell));
    const int cx = cell(x), cz = cell(z);
    for (int dz = -r; dz <= r; ++dz)
      for (int dx = -r; dx <= r; ++dx) {
        auto it = cells_.find(key(cx + dx, cz + dz));
        if (it == cells_.end()) continue;
        for (int i : it->second) {
          const Vec3& c = g_.sections[size_t(i)].centre;
          const float d2 = (c.x - x) * (c.x - x) + (c.z - z) * (c.z - z);
          if (d2 < bestD2) {
            bestD2 = d2;
            best = i;
          }
        }
      }
    if (distance) *distance = std::sqrt(bestD2);
    return best;
  }

  /// True when (x, z) lies at least `clear` metres beyond every road edge.
  bool clearOf(float x, float z, float clear) const {
    float d = 0;
    const int i = nearest(x, z, 60.0f + clear, &d);
    if (i < 0) return true;
    // The nearest centre is not always the nearest edge on a wide road; a margin covers it.
    return d > g_.sections[size_t(i)].width * 0.5f + clear;
  }

 private:
  static constexpr float kCell = 32.0f;
  static int cell(float v) { return int(std::floor(v / kCell)); }
  static long long key(int x, int z) { return (long long)x * 1000003LL + z; }
  const TrackGeometry& g_;
  std::unordered_map<long long, std::vector<int>> cells_;
};

// ---- Shapes --------------------------------------------------------------------------------

/// A quad, turned to face `normal` whatever order its corners come in.
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec3& normal, const Color& color) {
  // Both triangles' windings together: sound for a quad with two corners in one place.
  if (Vec3::dot(Vec3::cross(b - a, c - a) + Vec3::cross(c - a, d - a), normal) < 0) std::swap(b, d);
  m.addQuad(a, b, c, d, normal.normalized(), color);
}

/// A box round `centre` along the axes right, up, forward (unit) with half sizes `half`.
void box(MeshData& m, const Vec3& centre, const Vec3& half, const Color& color,
         const Vec3& right = Vec3::right(), const Vec3& up = Vec3::up(),
         const Vec3& forward = Vec3::forward(), bool bottom = false) {
  const Vec3 r = right * half.x, u = up * half.y, f = forward * half.z;
  auto p = [&](float x, float y, float z) { return centre + r * x + u * y + f * z; };
  const Color side{color.r * 0.92f, color.g * 0.92f, color.b * 0.92f, color.a};
  quad(m, p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1), up, color);
  if (bottom) quad(m, p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), -up, side);
  quad(m, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), right, side);
  quad(m, p(-1, -1, -1), p(-1, 1, -1), p(-1, 1, 1), p(-1, -1, 1), -right, side);
  quad(m, p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), forward, color);
  quad(m, p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1), -forward, color);
}

/// A square beam from a to b, `size` thick, its sides turned round the beam so that one faces
/// `upHint` as nearly as it can.
void beam(MeshData& m, const Vec3& a, const Vec3& b, float size, const Color& color,
          const Vec3& upHint = Vec3::up()) {
  const Vec3 f = (b - a).normalized();
  if (f == Vec3::zero()) return;
  Vec3 r = Vec3::cross(std::fabs(Vec3::dot(f, upHint)) > 0.95f ? Vec3::right() : upHint, f).normalized();
  const Vec3 u = Vec3::cross(f, r).normalized();
  box(m, (a + b) * 0.5f, {size * 0.5f, size * 0.5f, (b - a).length() * 0.5f}, color, r, u, f, true);
}

/// An upright prism with `sides` sides.
void prism(MeshData& m, const Vec3& base, float radius, float height, int sides, const Color& color) {
  for (int i = 0; i < sides; ++i) {
    const float a0 = 2.0f * kPi * float(i) / float(sides), a1 = 2.0f * kPi * float(i + 1) / float(sides);
    const Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
    quad(m, base + d0 * radius, base + d1 * radius, base + d1 * radius + Vec3{0, height, 0},
         base + d0 * radius + Vec3{0, height, 0}, (d0 + d1).normalized(), color);
  }
}

/// A low, faceted ball (a tree's crown), squashed to `size`.
void crown(MeshData& m, const Vec3& centre, const Vec3& size, const Color& color) {
  constexpr int kAround = 8, kUp = 5;
  auto at = [&](int i, int j) {
    const float a = 2.0f * kPi * float(i) / float(kAround), e = kPi * (float(j) / float(kUp) - 0.5f);
    return Vec3{std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)};
  };
  for (int j = 0; j < kUp; ++j)
    for (int i = 0; i < kAround; ++i) {
      const Vec3 n[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      const Vec3 mid = (n[0] + n[1] + n[2] + n[3]).normalized();
      auto p = [&](const Vec3& v) { return centre + Vec3::scale(v, size); };
      const float shade = 0.8f + 0.2f * (mid.y * 0.5f + 0.5f);  // darker underneath
      const Color c{color.r * shade, color.g * shade, color.b * shade, 1};
      quad(m, p(n[0]), p(n[1]), p(n[2]), p(n[3]), mid, c);  // at a pole, a triangle
    }
}

Color shade(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// ---- The harbour ---------------------------------------------------------------------------

/// The ground's rectangle, as TrackGeometry lays it.
struct GroundRect {
  float x0, x1, z0, z1, y;
};

GroundRect groundOf(const TrackDefinition& def, const TrackGeometry& g) {
  float maxWidth = 0;
  for (const auto& s : g.sections) maxWidth = std::max(maxWidth, s.width);
  const float m = std::max(def.groundMargin, maxWidth * 0.5f + g.shoulder + 10.0f);
  return {g.bounds.x - m, g.bounds.x + g.bounds.width + m, g.bounds.y - m, g.bounds.y + g.bounds.height + m,
          g.groundHeight};
}

/// How far the quay stands beyond the road's fences where the road comes nearest the water (m):
/// room for the cranes' legs and sills.
constexpr float kQuayGap = 26.0f;
/// How far the shore stands beyond the fences on the other three sides (m), so that the water
/// shows ahead where the road turns along the land's edge.
constexpr float kShoreGap = 20.0f;
/// The harbour's water lies this far below the land (m).
constexpr float kFreeboard = 0.6f;
/// The water's ripple texture repeats every this many metres, and drifts this many
/// repeats per second.
constexpr float kRippleTile = 14.0f;
constexpr Vec2 kRippleDrift{0.018f, 0.011f};

/// Where the land ends: the ground's rectangle brought in towards the road on every side, to
/// kQuayGap beyond the fences on the harbour side and kShoreGap on the others.
GroundRect landOf(const TrackDefinition& def, const TrackGeometry& g) {
  GroundRect land = groundOf(def, g);
  const std::string& side = def.look.harbour.water;
  // Over rolling hills the terrain covers the whole ground: the quay stays at its edge.
  if (!def.look.harbour.on || def.look.hills > 0 || g.sections.empty()) return land;
  // The road's nearest approach to each edge of the ground (west, east, south, north).
  float west = 1e9f, east = 1e9f, south = 1e9f, north = 1e9f;
  for (const TrackSection& s : g.sections) {
    const float edge = s.width * 0.5f;
    west = std::min(west, s.centre.x - edge - land.x0);
    east = std::min(east, land.x1 - s.centre.x - edge);
    south = std::min(south, s.centre.z - edge - land.z0);
    north = std::min(north, land.z1 - s.centre.z - edge);
  }
  auto inset = [&](const char* name, float nearest) {
    return std::max(0.0f, nearest - g.shoulder - (side == name ? kQuayGap : kShoreGap));
  };
  land.x0 += inset("west", west);
  land.x1 -= inset("east", east);
  land.z0 += inset("south", south);
  land.z1 -= inset("north", north);
  return land;
}

bool onLand(const GroundRect& land, float x, float z) {
  return x >= land.x0 && x <= land.x1 && z >= land.z0 && z <= land.z1;
}

void harbour(ThemedScenery& out, const TrackDefinition& def, const TrackGeometry& g, const RoadIndex& road) {
  const HarbourLook& h = def.look.harbour;
  // The quay comes in to within sight of the road. Between it and the ground's edge the flat
  // ground stays a collider only (beyond the fences, where no car gets); the land is drawn here.
  const GroundRect gr = landOf(def, g);
  const GroundRect ground = groundOf(def, g);
  const float waterY = gr.y - kFreeboard;
  Random random(def.scenery.seed * 7919u + 13u);

  if (gr.x0 != ground.x0 || gr.x1 != ground.x1 || gr.z0 != ground.z0 || gr.z1 != ground.z1) {
    SceneryMesh land{"Harbour Land", "Grass", {}, 0, false};
    const Color grass{0.28f, 0.45f, 0.2f, 1};
    quad(land.mesh, {gr.x0, gr.y, gr.z0}, {gr.x0, gr.y, gr.z1}, {gr.x1, gr.y, gr.z1}, {gr.x1, gr.y, gr.z0}, Vec3::up(), grass);
    out.meshes.push_back(std::move(land));
    out.coversGround = true;
  }

  // Open water all round the land, out to where the haze hides it.
  SceneryMesh water{"Harbour Water", "Harbour Water", {}, 0, false};
  {
    constexpr float kOut = 2500.0f;
    const float X0 = gr.x0 - kOut, X1 = gr.x1 + kOut, Z0 = gr.z0 - kOut, Z1 = gr.z1 + kOut;
    const Color c = Color::white();
    quad(water.mesh, {X0, waterY, Z0}, {X0, waterY, Z1}, {gr.x0, waterY, Z1}, {gr.x0, waterY, Z0}, Vec3::up(), c);
    quad(water.mesh, {gr.x1, waterY, Z0}, {gr.x1, waterY, Z1}, {X1, waterY, Z1}, {X1, waterY, Z0}, Vec3::up(), c);
    quad(water.mesh, {gr.x0, waterY, Z0}, {gr.x0, waterY, gr.z0}, {gr.x1, waterY, gr.z0}, {gr.x1, waterY, Z0}, Vec3::up(), c);
    quad(water.mesh, {gr.x0, waterY, gr.z1}, {gr.x0, waterY, Z1}, {gr.x1, waterY, Z1}, {gr.x1, waterY, gr.z1}, Vec3::up(), c);
    // Ripples laid out in metres over the whole harbour, drifting slowly.
    for (size_t i = 0; i < water.mesh.positions.size(); ++i)
      water.mesh.uvs[i] = {water.mesh.positions[i].x / kRippleTile, water.mesh.positions[i].z / kRippleTile};
    water.scrollUv = kRippleDrift;
  }

  // The quay: a side along the chosen edge, `along` running down it, `in` pointing inland.
  Vec3 origin, along, in;
  float length = 0;
  if (h.water == "west") origin = {gr.x0, gr.y, gr.z0}, along = Vec3::forward(), in = Vec3::right(), length = gr.z1 - gr.z0;
  else if (h.water == "east") origin = {gr.x1, gr.y, gr.z1}, along = Vec3::back(), in = Vec3::left(), length = gr.z1 - gr.z0;
  else if (h.water == "north") origin = {gr.x0, gr.y, gr.z1}, along = Vec3::right(), in = Vec3::back(), length = gr.x1 - gr.x0;
  else origin = {gr.x1, gr.y, gr.z0}, along = Vec3::left(), in = Vec3::forward(), length = gr.x1 - gr.x0;
  auto at = [&](float u, float v, float y) { return origin + along * u + in * v + Vec3{0, y, 0}; };
  water.mirrorStrength = 0.35f;
  water.mirrorHeight = waterY;
  water.mirrorCentre = at(length * 0.5f, -30.0f, waterY - gr.y);
  water.mirrorRadius = std::min(length * 0.5f, 260.0f) + 60.0f;  // the quay's cranes and yards
  out.meshes.push_back(std::move(water));

  // Quay walls round the whole land, a capping kerb and bollards on the harbour side.
  SceneryMesh quays{"Quays", "Concrete", {}, 0, false};
  const Color concrete{0.78f, 0.76f, 0.72f, 1}, dark{0.18f, 0.18f, 0.2f, 1};
  const float depth = gr.y - waterY + 0.6f;
  auto wall = [&](Vec3 a, Vec3 b, const Vec3& outward) {
    quad(quays.mesh, a, b, b - Vec3{0, depth, 0}, a - Vec3{0, depth, 0}, outward, shade(concrete, 0.85f));
  };
  wall({gr.x0, gr.y, gr.z0}, {gr.x0, gr.y, gr.z1}, Vec3::left());
  wall({gr.x1, gr.y, gr.z0}, {gr.x1, gr.y, gr.z1}, Vec3::right());
  wall({gr.x0, gr.y, gr.z0}, {gr.x1, gr.y, gr.z0}, Vec3::back());
  wall({gr.x0, gr.y, gr.z1}, {gr.x1, gr.y, gr.z1}, Vec3::forward());
  box(quays.mesh, at(length * 0.5f, 0.6f, 0.12f), {0.6f, 0.12f, length * 0.5f}, concrete, in, Vec3::up(), along);
  SceneryMesh fittings{"Quay Fittings", "Crane", {}, 0, true};
  for (float u = 10; u < length - 5; u += 18)
    if (road.clearOf(at(u, 1.4f, 0).x, at(u, 1.4f, 0).z, 2.0f)) prism(fittings.mesh, at(u, 1.4f, 0.2f), 0.25f, 0.7f, 6, dark);

  // Container cranes along the quay, their booms out over the water.
  SceneryMesh cranes{"Container Cranes", "Crane", {}, 0, true};
  const Color craneColours[2] = {{0.86f, 0.32f, 0.14f, 1}, {0.16f, 0.38f, 0.72f, 1}};
  const Color white{0.92f, 0.92f, 0.9f, 1};
  std::vector<float> craneAt;
  for (int k = 0; k < h.cranes; ++k) {
    const float u = length * (float(k) + 0.5f) / float(std::max(1, h.cranes));
    bool clear = true;
    // Its legs and sills stand on the quay's first 23 m; the back of the boom passes high overhead.
    for (float v = 0; v <= 24 && clear; v += 6)
      for (float du = -9; du <= 9 && clear; du += 9) clear = road.clearOf(at(u + du, v, 0).x, at(u + du, v, 0).z, 3.0f);
    if (!clear) continue;
    craneAt.push_back(u);
    const Color c = craneColours[k % 2];
    const float legs[2] = {4.0f, 22.0f}, sides[2] = {-7.0f, 7.0f};
    for (float v : legs)
      for (float s : sides) beam(cranes.mesh, at(u + s, v, 0), at(u + s, v, 30), 1.2f, c);
    for (float v : legs) beam(cranes.mesh, at(u - 7.6f, v, 24), at(u + 7.6f, v, 24), 1.4f, c);  // portal beams
    for (float s : sides) {
      beam(cranes.mesh, at(u + s, legs[0] - 0.6f, 30), at(u + s, legs[1] + 0.6f, 30), 1.4f, c);  // sill beams
      beam(cranes.mesh, at(u + s, -48, 36), at(u + s, 38, 36), 1.6f, c);                        // the boom
      beam(cranes.mesh, at(u + s, 13, 31), at(u + s, 13, 50), 1.0f, c);                         // A-frame post
      beam(cranes.mesh, at(u + s, 13, 50), at(u + s, -40, 37), 0.35f, white);                   // forestays
      beam(cranes.mesh, at(u + s, 13, 50), at(u + s, 34, 37), 0.35f, white);                    // backstays
    }
    beam(cranes.mesh, at(u - 7.6f, 13, 50), at(u + 7.6f, 13, 50), 1.0f, c);
    box(cranes.mesh, at(u, 28, 39.5f), {6.5f, 3.2f, 4.0f}, white, along, Vec3::up(), in, true);  // machinery house
    box(cranes.mesh, at(u, -12, 34.4f), {2.2f, 1.6f, 2.2f}, white, along, Vec3::up(), in, true);  // trolley cab
  }

  // Container yards behind the cranes, in rows, stacked one to four high.
  SceneryMesh containers{"Containers", "Container", {}, 0, true};
  static const Color kPalette[] = {{0.72f, 0.16f, 0.12f, 1}, {0.12f, 0.3f, 0.62f, 1}, {0.16f, 0.5f, 0.26f, 1},
                                   {0.88f, 0.52f, 0.12f, 1}, {0.55f, 0.56f, 0.58f, 1}, {0.86f, 0.86f, 0.84f, 1},
                                   {0.9f, 0.75f, 0.16f, 1},  {0.35f, 0.22f, 0.16f, 1}};
  int placed = 0;
  for (float v = 30; v < 90 && placed < h.containers; v += 10.5f)
    for (float u = 8; u < length - 8 && placed < h.containers; u += 13.4f) {
      for (int row = 0; row < 3 && placed < h.containers; ++row) {
        const float vv = v + float(row) * 2.8f;
        const Vec3 base = at(u, vv, 0);
        if (!road.clearOf(base.x, base.z, 9.0f) || !road.clearOf(at(u + 6.5f, vv, 0).x, at(u + 6.5f, vv, 0).z, 9.0f) ||
            !road.clearOf(at(u - 6.5f, vv, 0).x, at(u - 6.5f, vv, 0).z, 9.0f))
          continue;
        const int high = 1 + int(random.range(0.0f, 3.99f));
        for (int k = 0; k < high && placed < h.containers; ++k, ++placed) {
          const Color c = kPalette[size_t(random.range(0.0f, 7.99f))];
          box(containers.mesh, at(u, vv, 1.3f + 2.62f * float(k)), {6.05f, 1.3f, 1.28f}, c, along, Vec3::up(), in);
        }
      }
    }

  // A container ship moored at the middle crane, sitting on the water line.
  if (!craneAt.empty()) {
    SceneryMesh ship{"Container Ship", "Crane", {}, 0, true};
    const float u = craneAt[craneAt.size() / 2];
    const float y0 = waterY - gr.y, deck = y0 + 7.0f;
    const Color hull{0.1f, 0.14f, 0.22f, 1}, band{0.62f, 0.12f, 0.1f, 1};
    box(ship.mesh, at(u, -19, y0 + 0.6f), {70, 0.6f, 12.5f}, band, along, Vec3::up(), in);
    box(ship.mesh, at(u, -19, (y0 + 1.2f + deck) * 0.5f), {70, (deck - y0 - 1.2f) * 0.5f, 12.5f}, hull, along, Vec3::up(), in);
    // The bow: a wedge of three steps.
    for (int k = 0; k < 3; ++k)
      box(ship.mesh, at(u + 72 + 4.0f * float(k), -19, (y0 + deck) * 0.5f + 0.5f),
          {2.0f, (deck - y0) * 0.5f, 10.5f - 3.5f * float(k)}, hull, along, Vec3::up(), in);
    box(ship.mesh, at(u - 60, -19, deck + 7), {6, 7, 10}, white, along, Vec3::up(), in, true);  // bridge house
    for (float du = -48; du < 64; du += 13.4f)
      for (float dv = -28; dv <= -10; dv += 2.8f) {
        const int high = 1 + int(random.range(0.0f, 2.99f));
        for (int k = 0; k < high; ++k)
          box(ship.mesh, at(u + du, dv, deck + 1.3f + 2.62f * float(k)), {6.05f, 1.3f, 1.28f},
              kPalette[size_t(random.range(0.0f, 7.99f))], along, Vec3::up(), in);
      }
    out.meshes.push_back(std::move(ship));
  }
  out.meshes.push_back(std::move(quays));
  out.meshes.push_back(std::move(fittings));
  out.meshes.push_back(std::move(cranes));
  out.meshes.push_back(std::move(containers));
}

// ---- The landmark bridge -------------------------------------------------------------------

void landmarkBridge(ThemedScenery& out, const TrackGeometry& g) {
  const size_t n = g.sections.size();
  if (n < 4) return;
  // Runs of bridge sections (the track is a loop: a run may wrap past the first section).
  size_t start = 0;
  while (start < n && g.sections[start].bridge) ++start;
  if (start == n) return;
  SceneryMesh steel{"Bridge Steelwork", "Bridge Steel", {}, 0, true};
  SceneryMesh girders{"Bridge Girders", "Concrete", {}, 0, true};
  const Color red{0.78f, 0.2f, 0.12f, 1}, grey{0.7f, 0.7f, 0.68f, 1};
  for (size_t k = 0; k < n;) {
    const size_t i = (start + k) % n;
    if (!g.sections[i].bridge) {
      ++k;
      continue;
    }
    std::vector<const TrackSection*> run;
    while (k < n && g.sections[(start + k) % n].bridge) run.push_back(&g.sections[(start + k++) % n]);
    if (run.size() < 8) continue;
    const float off = g.shoulder + 0.9f;
    constexpr float kRise = 15.0f;
    const size_t every = std::max<size_t>(1, run.size() / 24);
    for (float side : {-1.0f, 1.0f}) {
      auto edge = [&](const TrackSection& s, float up) {
        return s.centre + s.right * (side * (s.width * 0.5f + off)) + s.up * up;
      };
      Vec3 prev;
      for (size_t j = 0; j < run.size(); j += every) {
        const float t = float(j) / float(run.size() - 1);
        const Vec3 p = edge(*run[j], 1.0f + kRise * 4.0f * t * (1.0f - t));
        if (j > 0) beam(steel.mesh, prev, p, 1.0f, red, run[j]->right);
        if (j > 0 && j + every < run.size()) beam(steel.mesh, edge(*run[j], 1.0f), p, 0.25f, grey);  // hangers
        prev = p;
      }
      const Vec3 last = edge(*run.back(), 1.0f);
      beam(steel.mesh, prev, last, 1.0f, red, run.back()->right);
      // The deck's edge girder, under the road.
      for (size_t j = 0; j + every < run.size(); j += every)
        beam(girders.mesh, edge(*run[j], -1.2f), edge(*run[j + every], -1.2f), 1.8f, grey, run[j]->right);
    }
    // Portals at both ends: towers beside the road and a beam high over it.
    for (const TrackSection* s : {run.front(), run.back()}) {
      const float across = s->width * 0.5f + off;
      for (float side : {-1.0f, 1.0f})
        beam(steel.mesh, s->centre + s->right * (side * across) - s->up * 0.5f,
             s->centre + s->right * (side * across) + s->up * 18.0f, 1.6f, red, s->forward);
      beam(steel.mesh, s->centre - s->right * (across + 0.8f) + s->up * 17.0f,
           s->centre + s->right * (across + 0.8f) + s->up * 17.0f, 1.4f, red, s->up);
    }
  }
  out.meshes.push_back(std::move(steel));
  out.meshes.push_back(std::move(girders));
}

// ---- Hills -----------------------------------------------------------------------------------

/// The terrain's height at (x, z): level with the road beside it, rising into rolling hills
/// further out.
float hillHeight(const TrackDefinition& def, const TrackGeometry& g, const RoadIndex& road, float x, float z) {
  const float far = 70.0f;
  float d = 0;
  const int i = road.nearest(x, z, 200.0f, &d);
  const float seed = float(def.scenery.seed % 97u) * 3.1f;
  const float rolling = 0.65f * perlinNoise(x / 210.0f + seed, z / 210.0f) + 0.35f * perlinNoise(x / 75.0f, z / 75.0f + seed);
  const float hill = g.groundHeight + 0.05f + def.look.hills * clamp(rolling * 1.25f - 0.1f, 0.0f, 1.2f);
  if (i < 0) return hill;
  const TrackSection& s = g.sections[size_t(i)];
  const float edge = s.width * 0.5f + g.shoulder + 1.0f;
  // By the road the ground sits just under its lower edge, so it never climbs over the road.
  const float low = std::min(s.centre.y - std::fabs(s.right.y) * edge, s.centre.y) - 0.45f;
  if (d <= edge) return std::max(g.groundHeight + 0.05f, low);
  const float t = mathf::smoothStep(0.0f, 1.0f, (d - edge) / far);
  return std::max(g.groundHeight + 0.05f, low + (hill - low) * t);
}

void hills(ThemedScenery& out, const TrackDefinition& def, const TrackGeometry& g, const RoadIndex& road) {
  const GroundRect gr = groundOf(def, g);
  constexpr float kStep = 7.0f;
  const int nx = std::max(2, int(std::ceil((gr.x1 - gr.x0) / kStep)) + 1);
  const int nz = std::max(2, int(std::ceil((gr.z1 - gr.z0) / kStep)) + 1);
  std::vector<float> h(size_t(nx * nz));
  auto X = [&](int i) { return gr.x0 + (gr.x1 - gr.x0) * float(i) / float(nx - 1); };
  auto Z = [&](int j) { return gr.z0 + (gr.z1 - gr.z0) * float(j) / float(nz - 1); };
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) h[size_t(j * nx + i)] = hillHeight(def, g, road, X(i), Z(j));
  auto H = [&](int i, int j) { return h[size_t(std::clamp(j, 0, nz - 1) * nx + std::clamp(i, 0, nx - 1))]; };
  SceneryMesh terrain{"Hills", "Grass", {}, 0, false};
  MeshData& m = terrain.mesh;
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const float y = H(i, j);
      m.positions.push_back({X(i), y, Z(j)});
      const float dx = (H(i + 1, j) - H(i - 1, j)) / (2 * kStep), dz = (H(i, j + 1) - H(i, j - 1)) / (2 * kStep);
      m.normals.push_back(Vec3{-dx, 1, -dz}.normalized());
      m.uvs.push_back({X(i) / 40.0f, Z(j) / 40.0f});
      // Greener in the hollows, paler and drier up the slopes.
      const float up = clamp((y - g.groundHeight) / std::max(1.0f, def.look.hills), 0.0f, 1.0f);
      const float n = 0.9f + 0.1f * perlinNoise(X(i) / 23.0f, Z(j) / 23.0f);
      m.colors.push_back({(0.9f + 0.25f * up) * n, (1.0f + 0.05f * up) * n, (0.9f - 0.1f * up) * n, 1});
    }
  for (int j = 0; j + 1 < nz; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      const uint32_t a = uint32_t(j * nx + i), b = uint32_t((j + 1) * nx + i), c = b + 1, d = a + 1;
      // Seen from above, a (x0 z0), b (x0 z1), c (x1 z1), d (x1 z0) run clockwise.
      m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
  out.meshes.push_back(std::move(terrain));
  out.coversGround = true;
}

// ---- Dense woods --------------------------------------------------------------------------------

void moreTrees(ThemedScenery& out, const TrackDefinition& def, const TrackGeometry& g, const RoadIndex& road) {
  if (def.scenery.trees <= 0 || g.sections.empty()) return;
  Random random(def.scenery.seed * 2654435761u + 71u);
  SceneryMesh trunks{"Dense Woods Trunks", "Tree Trunk", {}, 2, true};
  SceneryMesh crowns{"Dense Woods Crowns", "Tree Leaves", {}, 2, true};
  const int want = def.scenery.trees;
  const float clear = g.shoulder + 7.5f;
  const GroundRect land = landOf(def, g);
  for (int t = 0, tries = 0; t < want && tries < want * 20; ++tries) {
    const TrackSection s = g.sampleAt(random.range(0.0f, g.length));
    const float side = random.value() < 0.5f ? -1.0f : 1.0f;
    const Vec3 flat = Vec3{s.right.x, 0, s.right.z}.normalized();
    Vec3 p = s.centre + flat * (side * (s.width * 0.5f + clear + random.range(4.0f, 90.0f)));
    if (!road.clearOf(p.x, p.z, clear) || !onLand(land, p.x, p.z)) continue;
    p.y = def.look.hills > 0 ? hillHeight(def, g, road, p.x, p.z) : g.groundHeight;
    const float k = random.range(0.7f, 1.4f);
    const float tint = random.range(0.85f, 1.1f);
    prism(trunks.mesh, p, 0.22f * k, 2.9f * k, 6, {1, 1, 1, 1});
    crown(crowns.mesh, p + Vec3{0, 4.2f * k, 0}, {1.7f * k, 2.0f * k, 1.7f * k}, {tint, tint, tint * 0.95f, 1});
    ++t;
  }
  out.meshes.push_back(std::move(trunks));
  out.meshes.push_back(std::move(crowns));
}

}  // namespace

ThemedScenery buildThemedScenery(const TrackDefinition& def, const TrackGeometry& g) {
  ThemedScenery out;
  const RoadIndex road(g);
  if (def.look.hills > 0) hills(out, def, g, road);
  if (def.look.harbour.on) harbour(out, def, g, road);
  if (def.look.bridge) landmarkBridge(out, g);
  moreTrees(out, def, g, road);
  out.standHeight.reserve(g.scenery.size());
  out.drawn.reserve(g.scenery.size());
  const GroundRect land = landOf(def, g);
  for (const SceneryItem& item : g.scenery) {
    out.drawn.push_back(onLand(land, item.position.x, item.position.z));
    float y = item.position.y;
    // Trees stand on the hills; what stands by the road (stands, masts, signs) stays at its level.
    if (def.look.hills > 0 && item.kind == SceneryItem::Kind::Tree)
      y = hillHeight(def, g, road, item.position.x, item.position.z);
    out.standHeight.push_back(y);
  }
  return out;
}

}  // namespace racer
