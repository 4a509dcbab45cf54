#include "vehicle/car_body_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/mathf.h"
#include "vehicle/part_mesh_builder.h"

namespace racer {

namespace {

using mathf::clamp;
using mathf::kPi;

/// 0 at |x| >= 1 rising smoothly to 1 at x = 0.
float bump(float x) {
  x = std::fabs(x);
  return x >= 1.0f ? 0.0f : 0.5f + 0.5f * std::cos(kPi * x);
}

/// Everything about one body that the loft, the glasshouse and the details share: the
/// outline along the car (top, bottom, width, arches) and the glasshouse's stations.
class BodyPlan {
 public:
  BodyPlan(const CarBodyShape& shape, const CarWheelLayout& wheels) : s(shape), w(wheels) {
    halfL = s.length * 0.5f;
    W = s.width * 0.5f;
    floor = s.floorHeight;
    deck = s.floorHeight + s.deckHeight;
    const bool offRoad = s.style == CarBodyStyle::OffRoad;
    lean = offRoad ? 0.025f : s.style == CarBodyStyle::Supercar ? 0.07f : 0.05f;
    crown = offRoad ? 0.015f : 0.03f;
    wedge = s.style == CarBodyStyle::Supercar ? 0.05f
            : s.style == CarBodyStyle::Coupe  ? 0.025f
            : s.style == CarBodyStyle::Muscle ? 0.02f
                                              : 0.0f;
    frontLift = offRoad ? 0.16f : 0.07f;
    rearLift = offRoad ? 0.14f : s.style == CarBodyStyle::Supercar ? 0.08f : 0.05f;
    endBevel = std::min(s.bevel * 1.3f, 0.12f);
    archR = s.wheelRadius + s.archGap;
    const float tyreOut = w.halfTrack + s.wheelWidth * 0.5f;
    flare = clamp(std::max(s.archFlare, tyreOut - W + 0.015f), 0.0f, 0.15f);
    wellX = std::max(0.1f, w.halfTrack - s.wheelWidth * 0.5f - s.wellDepth);
    zBonnet = halfL - s.noseLength;
    zBoot = -halfL + s.tailLength;

    // Glasshouse: windscreen base (front), rear base, and where the roof starts and ends.
    zF = std::min(s.cabinOffset + s.cabinLength * 0.5f, halfL - 0.25f);
    zR = std::max(s.cabinOffset - s.cabinLength * 0.5f, -halfL + 0.06f);
    if (zF - zR < 0.5f) zF = zR + 0.5f;
    const float run = zF - zR;
    zRF = zF - std::min(s.windscreenRake, run * 0.45f);
    zRR = zR + std::min(s.rearRake, run * 0.45f);
    if (zRF - zRR < 0.1f) {
      const float mid = (zRF + zRR) * 0.5f;
      zRF = mid + 0.05f;
      zRR = mid - 0.05f;
    }
    roofY = deck + s.cabinHeight + wedge * 0.5f;
    stripeInner = 0.06f;
    stripeOuter = 0.22f;
  }

  const CarBodyShape& s;
  const CarWheelLayout& w;
  float halfL, W, floor, deck, lean, crown, wedge, frontLift, rearLift, endBevel, archR, flare,
      wellX, zBonnet, zBoot, zF, zR, zRF, zRR, roofY, stripeInner, stripeOuter;
  static constexpr float kBulge = 0.015f;
  static constexpr float kMinSide = 0.1f;   // body side left above an arch (m)

  float axle(int i) const { return i == 0 ? w.frontAxle : w.rearAxle; }
  /// How far the front arch runs on ahead of its wheel at full height (0 at the rear).
  float archRun(int i) const { return i == 0 ? s.frontArchOpening : 0.0f; }
  /// Offset along the car from wheel i's centre measured on the arch's round: an arch with a
  /// run is the round one split at the top, its front half moved forward by the run.
  float archOffset(int i, float z) const {
    const float d = z - axle(i), run = archRun(i);
    return d > run ? d - run : d > 0 ? 0.0f : d;
  }
  /// z of the arch's front edge over wheel i.
  float archFront(int i) const { return axle(i) + archRun(i) + archR; }

  /// How far the rounded ends pull the outline in at z (m).
  float endInset(float z) const {
    const float b = endBevel;
    const float u = std::max(z - (halfL - b), (-halfL + b) - z);
    if (u <= 0) return 0;
    const float v = std::min(u, b);
    return b - std::sqrt(std::max(0.0f, b * b - v * v));
  }

  /// Waist line: bonnet and boot slopes, the wedge, fenders over tall wheels, rounded ends.
  float topAt(float z) const {
    float y = deck;
    if (z > zBonnet && s.noseLength > 0) {
      const float t = clamp((z - zBonnet) / s.noseLength, 0.0f, 1.0f);
      y = deck - s.noseDrop * t * t;
    } else if (z < zBoot && s.tailLength > 0) {
      const float t = clamp((zBoot - z) / s.tailLength, 0.0f, 1.0f);
      y = deck - s.tailDrop * t * t;
      if (s.style == CarBodyStyle::Muscle) y += 0.045f * bump((t - 0.88f) / 0.14f);  // ducktail
    }
    if (wedge > 0 && z < zBonnet) y += wedge * clamp((zBonnet - z) / std::max(0.1f, zBonnet - zBoot), 0.0f, 1.0f);
    // Fenders: the body rises over a wheel whose arch would reach too near the waist.
    const float fender = w.axleHeight + archR + kMinSide;
    for (int i = 0; i < 2; ++i)
      if (fender > y) y += (fender - y) * bump(archOffset(i, z) / (archR + 0.45f));
    return y - endInset(z);
  }

  /// Underside: flat between the axles, swept up over the overhangs.
  float bottomAt(float z) const {
    float y = floor;
    const float f0 = archFront(0), r0 = w.rearAxle - archR;
    if (z > f0 && halfL > f0) y += frontLift * std::pow(clamp((z - f0) / (halfL - f0), 0.0f, 1.0f), 2.0f);
    if (z < r0 && -halfL < r0) y += rearLift * std::pow(clamp((r0 - z) / (r0 + halfL), 0.0f, 1.0f), 2.0f);
    return y + endInset(z);
  }

  /// Half width of the outline seen from above at the waist, without the arch flares.
  float halfWidthAt(float z) const {
    float x = W;
    const float rc = clamp(s.cornerRadius, 0.05f, W * 0.95f);
    const float u = std::max(z - (halfL - rc), (-halfL + rc) - z);
    if (u > 0) x = W - rc + std::sqrt(std::max(0.0f, rc * rc - std::min(u, rc) * std::min(u, rc)));
    if (z > zBonnet && s.noseLength > 0) x -= W * s.noseTaper * clamp((z - zBonnet) / s.noseLength, 0.0f, 1.0f);
    return std::max(0.12f, x - endInset(z));
  }

  float flareAt(float z) const {
    float f = 0;
    for (int i = 0; i < 2; ++i) f = std::max(f, flare * bump(archOffset(i, z) / (archR + 0.3f)));
    return f;
  }

  /// Lower edge of the body side: the sill, or the arch over a wheel (`sill` forces the sill,
  /// for the outer ring of the step at an arch's edge).
  float skirtAt(float z, bool sill) const {
    const float yb = bottomAt(z);
    if (sill) return yb;
    float y = yb;
    for (int i = 0; i < 2; ++i) {
      const float d = archOffset(i, z);
      if (std::fabs(d) <= archR) y = std::max(y, w.axleHeight + std::sqrt(std::max(0.0f, archR * archR - d * d)));
    }
    return std::min(y, topAt(z) - kMinSide);
  }

  float lowerX(float z) const { return halfWidthAt(z) + flareAt(z); }
  float upperX(float z) const { return halfWidthAt(z) - lean + flareAt(z) * 0.3f; }
  /// Rounding of the shoulder (from the sill, so it runs on unbroken over the arches).
  float topBevel(float z) const {
    return std::min({s.bevel * 1.6f, (topAt(z) - bottomAt(z)) * 0.3f, upperX(z) * 0.3f});
  }
  /// Rounding of the side's lower edge above a skirt at ys.
  float lowBevel(float z, float ys) const {
    return std::min(s.bevel, std::max(0.005f, (topAt(z) - topBevel(z) - ys) * 0.4f));
  }
  /// Half width of the flat top (inside the shoulder's rounding).
  float topFlatX(float z) const { return upperX(z) - topBevel(z); }
  /// Body top height at x across the crown.
  float crownY(float z, float x) const {
    const float xt = std::max(0.05f, topFlatX(z));
    const float t = clamp(x / xt, 0.0f, 1.0f);
    return topAt(z) + crown * (1.0f - t * t);
  }
  /// Stripe edges across the top, narrowed on a narrow top.
  float stripeScale(float xt) const { return std::min(1.0f, xt / (stripeOuter + 0.08f)); }
  /// Where the glasshouse stands on the body top (half width).
  float cabinFoot(float z) const {
    const float xt = topFlatX(z);
    return clamp(upperX(z) - s.cabinInset, (stripeOuter + 0.02f) * stripeScale(xt), xt - 0.01f);
  }
  /// The side's x at height y (between the lower bevel and the shoulder) at z.
  float sideX(float z, float y) const {
    const float ys = skirtAt(z, false);
    const float y0 = ys + lowBevel(z, ys), y1 = topAt(z) - topBevel(z);
    const float t = clamp((y - y0) / std::max(0.01f, y1 - y0), 0.0f, 1.0f);
    return lowerX(z) + (upperX(z) - lowerX(z)) * t + kBulge * std::sin(kPi * t);
  }
  /// The mid-body side band, for stripes and numbers: its lower and upper heights.
  float sideBand(float t) const {
    const float z = (w.frontAxle + w.rearAxle) * 0.5f;
    const float ys = skirtAt(z, true);
    const float y0 = ys + lowBevel(z, ys), y1 = topAt(z) - topBevel(z);
    return y0 + (y1 - y0) * t;
  }

  bool inCabin(float z) const { return z > zR + 0.04f && z < zF - 0.04f; }
  /// Where an open cabin is hollow: under the glasshouse, clear of the wheel arches.
  bool openAt(float z) const {
    return s.openCabin != 0 && inCabin(z) && z < w.frontAxle - archR - 0.02f &&
           z > w.rearAxle + archR + 0.02f;
  }
  bool nearEnd(float z, float d) const { return z > halfL - d || z < -halfL + d; }
  bool nearArch(float z, float d) const {
    for (int i = 0; i < 2; ++i)
      if (z > axle(i) - archR - d && z < archFront(i) + d) return true;
    return false;
  }

  /// The glasshouse's height above its foot at z, from 0 at the windscreen and rear bases.
  float cabinTop(float z, float base) const {
    auto rise = [](float u) { u = clamp(u, 0.0f, 1.0f); return 1.4f * u - 0.4f * u * u; };
    if (z >= zRF) return base + (roofY - base) * rise((zF - z) / std::max(0.01f, zF - zRF));
    if (z <= zRR) return base + (roofY - base) * rise((z - zR) / std::max(0.01f, zRR - zR));
    const float v = (z - zRR) / std::max(0.01f, zRF - zRR);
    return roofY + 0.02f * std::sin(kPi * v);
  }
  float cabinBase(float z) const { return crownY(z, cabinFoot(z)) - 0.012f; }

  /// z of the body's front (zSign +1) or back (-1) at half width x, at the waist.
  float endZ(float x, float zSign) const {
    float lo = 0, hi = halfL;  // distance from the middle
    if (halfWidthAt(zSign * halfL) >= x) return zSign * halfL;
    for (int i = 0; i < 24; ++i) {
      const float mid = (lo + hi) * 0.5f;
      (halfWidthAt(zSign * mid) >= x ? lo : hi) = mid;
    }
    return zSign * lo;
  }

  /// The driver's seat: the hip point, on the left, at the front of the roof.
  Vec3 seat() const {
    const float x = -0.42f * std::max(0.3f, cabinFoot((zRF + zRR) * 0.5f));
    float z = std::max(zRR + 0.25f, std::min(zRF - 0.42f, (zRF + zRR) * 0.5f + 0.2f));
    z = std::min(z, zF - 0.3f);  // room for the wheel in front, even in a tiny cabin
    return {x, floor + 0.17f, z};
  }
};

// ---- The lower body ------------------------------------------------------------------------

struct Station {
  float z;
  bool sill;  // the skirt stays at the sill (outer ring of an arch's step)
};

std::vector<Station> bodyStations(const BodyPlan& p) {
  std::vector<Station> out;
  auto add = [&](float z, bool sill) {
    if (z >= -p.halfL - 1e-4f && z <= p.halfL + 1e-4f) out.push_back({clamp(z, -p.halfL, p.halfL), sill});
  };
  const int uniform = std::max(8, int(std::ceil(p.s.length / 0.14f)));
  for (int i = 0; i <= uniform; ++i) add(-p.halfL + p.s.length * float(i) / float(uniform), true);
  const float rc = clamp(p.s.cornerRadius, 0.05f, p.W * 0.95f);
  for (float zs : {1.0f, -1.0f})
    for (int k = 1; k < 6; ++k) {
      const float a = float(k) / 6.0f * kPi * 0.5f;
      add(zs * (p.halfL - rc + rc * std::sin(a)), true);
      add(zs * (p.halfL - p.endBevel + p.endBevel * std::sin(a)), true);
    }
  add(p.zF - 0.04f, true);
  add(p.zR + 0.04f, true);
  // Sort, then drop stations that fall inside an arch (the arch's own come next).
  std::sort(out.begin(), out.end(), [](const Station& a, const Station& b) { return a.z < b.z; });
  std::vector<Station> kept;
  for (const Station& st : out) {
    if (p.nearArch(st.z, 0.02f)) continue;
    if (!kept.empty() && st.z - kept.back().z < 0.02f) continue;
    kept.push_back(st);
  }
  // Each arch: its edges twice (sill, then arch, seen going forward) and its curve between.
  for (int i = 0; i < 2; ++i) {
    const float zc = p.axle(i);
    std::vector<Station> arch;
    const float run = p.archRun(i);
    arch.push_back({zc - p.archR, true});
    for (int k = 0; k <= 12; ++k) {
      const float a = kPi * (1.0f - float(k) / 12.0f);  // from the rear edge to the front
      const float c = p.archR * std::cos(a);
      if (k == 6 && run > 0) arch.push_back({zc, false});  // the top's run: its rear end
      arch.push_back({zc + c + (k >= 6 ? run : 0.0f), false});
    }
    arch.push_back({p.archFront(i), true});
    for (const Station& st : arch)
      if (st.z > -p.halfL + 0.01f && st.z < p.halfL - 0.01f) kept.push_back(st);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Station& a, const Station& b) { return a.z < b.z; });
  return kept;
}

constexpr size_t kHalf = 17;            // points on the right half of a body ring
constexpr size_t kRing = 2 * kHalf - 2; // whole ring

std::vector<Vec3> bodyRing(const BodyPlan& p, const Station& st) {
  const float z = st.z;
  const float yb = p.bottomAt(z), ys = std::max(yb, p.skirtAt(z, st.sill)), yt = p.topAt(z);
  const float xl = p.lowerX(z), xu = p.upperX(z);
  const float bT = p.topBevel(z), bL = p.lowBevel(z, ys);
  const float wi = std::min(p.wellX, xl - bL - 0.01f);
  const float y0 = ys + bL, y1 = yt - bT;
  auto side = [&](float y) {
    const float t = clamp((y - y0) / std::max(0.01f, y1 - y0), 0.0f, 1.0f);
    return Vec3{xl + (xu - xl) * t + BodyPlan::kBulge * std::sin(kPi * t), y, z};
  };
  const float xt = xu - bT;
  const float k = p.stripeScale(xt);
  const float so = p.stripeOuter * k, si = p.stripeInner * k;
  const float xc = p.cabinFoot(z);
  const float bandLo = clamp(p.sideBand(0.16f), y0 + 0.004f, y1 - 0.02f);
  const float bandHi = clamp(p.sideBand(0.30f), bandLo + 0.01f, y1 - 0.01f);
  std::vector<Vec3> half{
      {0, yb, z},
      {wi, yb, z},
      {wi, ys, z},
      {xl - bL, ys, z},
      {xl - bL + bL * 0.5f, ys + bL - bL * 0.866f, z},
      {xl - bL + bL * 0.866f, ys + bL - bL * 0.5f, z},
      side(y0),
      side(bandLo),
      side(bandHi),
      side(y1),
      {xt + bT * 0.866f, y1 + bT * 0.5f, z},
      {xt + bT * 0.5f, y1 + bT * 0.866f, z},
      {xt, yt, z},
      {xc, p.crownY(z, xc), z},
      {so, p.crownY(z, so), z},
      {si, p.crownY(z, si), z},
      {0, yt + p.crown, z},
  };
  std::vector<Vec3> ring(half);
  for (size_t i = kHalf - 2; i >= 1; --i) ring.push_back({-half[i].x, half[i].y, z});
  return ring;
}

/// The right-half segment of a whole-ring segment.
size_t halfSegment(size_t k, size_t half) { return k < half - 1 ? k : 2 * half - 3 - k; }

/// The inside of an open cabin, in trim seen from within: a floor and the inner walls from the
/// floor up to the waist where the glasshouse stands (the opening left in the body's top), and
/// the walls that close it in front (under the dashboard) and behind.
void cabinTub(PartMeshBuilder& b, const BodyPlan& p, const std::vector<Station>& stations) {
  const float floorY = p.floor + 0.03f;
  size_t first = stations.size(), last = 0;  // the open quads lie between these stations
  for (size_t i = 0; i + 1 < stations.size(); ++i)
    if (p.openAt((stations[i].z + stations[i + 1].z) * 0.5f)) {
      first = std::min(first, i);
      last = std::max(last, i + 1);
    }
  if (first >= last) return;
  auto wall = [&](const Station& st) {
    const float x = p.cabinFoot(st.z);
    return std::pair<float, float>{x, p.crownY(st.z, x) - 0.004f};
  };
  for (size_t i = first; i < last; ++i) {
    const float z0 = stations[i].z, z1 = stations[i + 1].z;
    if (z1 - z0 < 1e-4f) continue;
    const auto [x0, top0] = wall(stations[i]);
    const auto [x1, top1] = wall(stations[i + 1]);
    for (float side : {-1.0f, 1.0f})
      b.face(kCarTrim, {{side * x0, floorY, z0}, {side * x1, floorY, z1}, {side * x1, top1, z1}, {side * x0, top0, z0}},
             {-side, 0, 0});
    b.face(kCarTrim, {{-x0, floorY, z0}, {x0, floorY, z0}, {x1, floorY, z1}, {-x1, floorY, z1}}, Vec3::up());
  }
  for (const auto& [station, facing] : {std::pair{first, 1.0f}, std::pair{last, -1.0f}}) {
    const Station& st = stations[station];
    const auto [x, top] = wall(st);
    b.face(kCarTrim, {{-x, floorY, st.z}, {x, floorY, st.z}, {x, top, st.z}, {0, top + p.crown, st.z}, {-x, top, st.z}},
           {0, 0, facing});
  }
}

void lowerBody(PartMeshBuilder& b, const BodyPlan& p) {
  const std::vector<Station> stations = bodyStations(p);
  LoftRings loft;
  for (const Station& st : stations) loft.rings.push_back(bodyRing(p, st));
  loft.crease.assign(kRing, 0);
  for (size_t i : {size_t(1), size_t(2), size_t(3)}) loft.crease[i] = loft.crease[kRing - i] = 1;
  const CarBodyStyle style = p.s.style;
  auto partOf = [&](size_t s, size_t k) -> int {
    const float z = (stations[s].z + stations[s + 1].z) * 0.5f;
    const size_t j = halfSegment(k, kHalf);
    if (j <= 2) return kCarTrim;  // floor, wheel wells, the skirt's underside
    if (j <= 6) {
      if (p.nearEnd(z, 0.16f)) return kCarTrim;  // bumper lips
      if (style == CarBodyStyle::OffRoad && (p.nearArch(z, 0.1f) || j <= 4)) return kCarTrim;
      return kCarPaint;
    }
    if (j == 7) return p.s.stripe == CarStripe::Side && !p.nearEnd(z, 0.3f) ? kCarDecal : kCarPaint;
    if (j >= 13) {
      if (p.openAt(z)) return -1;         // open down to the cabin floor
      if (p.inCabin(z)) return kCarTrim;  // the floor of the glasshouse, seen through the glass
      if (j == 14 && p.s.stripe == CarStripe::Centre) return kCarDecal;
    }
    return kCarPaint;
  };
  const size_t mid = stations.size() / 2;
  b.loft(loft, partOf, mid, 6, Vec3::right());
  b.face(kCarPaint, loft.rings.front(), Vec3::back());
  b.face(kCarPaint, loft.rings.back(), Vec3::forward());
  if (p.s.openCabin) cabinTub(b, p, stations);
}

// ---- The glasshouse ------------------------------------------------------------------------

constexpr size_t kCabinHalf = 8;

void glasshouse(PartMeshBuilder& b, const BodyPlan& p) {
  std::vector<float> zs;
  auto range = [&](float a, float c, int n) {
    for (int i = 0; i < n; ++i) zs.push_back(a + (c - a) * float(i) / float(n));
  };
  range(p.zR, p.zRR, 6);
  range(p.zRR, p.zRF, 10);
  range(p.zRF, p.zF, 6);
  zs.push_back(p.zF);
  const float zB = p.seat().z - 0.3f;  // the B pillar, behind the driver's head
  const bool solidRear = p.s.style == CarBodyStyle::Coupe || p.s.style == CarBodyStyle::Supercar ||
                         p.s.style == CarBodyStyle::Muscle;
  if (zB > p.zRR + 0.05f && zB < p.zRF - 0.1f) {
    zs.push_back(zB - 0.045f);
    zs.push_back(zB + 0.045f);
  }
  std::sort(zs.begin(), zs.end());
  zs.erase(std::unique(zs.begin(), zs.end(), [](float a, float c) { return c - a < 0.01f; }), zs.end());

  LoftRings loft;
  loft.closed = false;
  const float fullHeight = std::max(0.05f, p.roofY - p.deck);
  for (float z : zs) {
    const float base = p.cabinBase(z), top = p.cabinTop(z, base);
    const float h = std::max(0.0f, top - base);
    const float q = std::min(1.0f, h / fullHeight);
    const float bw = p.cabinFoot(z);
    const float xTop = bw - std::min(p.s.roofInset, bw * 0.6f) * q;
    const float rr = std::min({0.07f, h * 0.35f, xTop * 0.3f});
    const float k = std::min(1.0f, (xTop - rr) / (p.stripeOuter + 0.06f));
    const float so = p.stripeOuter * k, si = p.stripeInner * k;
    const float roofCrown = 0.025f * q;
    auto roof = [&](float x) {
      const float t = clamp(x / std::max(0.05f, xTop - rr), 0.0f, 1.0f);
      return top + roofCrown * (1.0f - t * t);
    };
    std::vector<Vec3> half{
        {bw, base, z},
        {(bw + xTop) * 0.5f + 0.012f * q, base + (top - rr - base) * 0.5f, z},
        {xTop, top - rr, z},
        {xTop - rr + rr * 0.707f, top - rr + rr * 0.707f, z},
        {xTop - rr, roof(xTop - rr), z},
        {so, roof(so), z},
        {si, roof(si), z},
        {0, top + roofCrown, z},
    };
    std::vector<Vec3> ring(half);
    for (int i = int(kCabinHalf) - 2; i >= 0; --i) ring.push_back({-half[size_t(i)].x, half[size_t(i)].y, z});
    loft.rings.push_back(std::move(ring));
  }
  const size_t points = loft.rings[0].size();
  loft.crease.assign(points, 0);
  loft.crease[0] = loft.crease[points - 1] = 1;
  loft.crease[2] = loft.crease[points - 3] = 1;

  auto partOf = [&](size_t s, size_t k) -> int {
    const float z = (zs[s] + zs[s + 1]) * 0.5f;
    const size_t j = halfSegment(k, kCabinHalf);
    const bool screen = z > p.zRF, rear = z < p.zRR;
    if (j <= 1) {
      if (std::fabs(z - zB) < 0.045f) return kCarPaint;  // B pillar
      if (rear && solidRear) return kCarPaint;           // C pillar
      return kCarGlass;
    }
    if (j <= 3) return kCarPaint;  // A and C pillars, roof rails
    if (screen || rear) return kCarGlass;
    if (j == 5 && p.s.stripe == CarStripe::Centre) return kCarDecal;
    return kCarPaint;
  };
  const size_t paint = b.mark(kCarPaint);
  b.loft(loft, partOf, zs.size() / 2, 0, Vec3::right());
  // Pillars and roof lined inside, so the helmet view looks out of a closed cabin.
  b.lining(kCarPaint, paint, kCarTrim, 0.012f);
}

// ---- Details -------------------------------------------------------------------------------

/// A lamp (or any strip) following the body's outline round a corner at one end.
void lamp(PartMeshBuilder& b, const BodyPlan& p, int part, float zSign, float xIn, float xOut,
          float y0, float y1) {
  constexpr int kColumns = 4;
  std::vector<Vec3> front0, front1, back0, back1;
  for (int i = 0; i <= kColumns; ++i) {
    const float x = xIn + (xOut - xIn) * float(i) / float(kColumns);
    const float ze = p.endZ(x + p.lean * 0.7f, zSign);
    front0.push_back({x, y0, ze + zSign * 0.012f});
    front1.push_back({x, y1, ze + zSign * 0.012f});
    back0.push_back({x * 0.96f, y0, ze - zSign * 0.05f});
    back1.push_back({x * 0.96f, y1, ze - zSign * 0.05f});
  }
  for (float mirror : {1.0f, -1.0f}) {
    auto m = [&](Vec3 v) { return Vec3{v.x * mirror, v.y, v.z}; };
    for (int i = 0; i < kColumns; ++i) {
      const size_t a = size_t(i), c = size_t(i + 1);
      const Vec3 along = front0[c] - front0[a];
      Vec3 out = Vec3::cross(Vec3::up(), along);
      if (out.z * zSign < 0) out = -out;
      out.x *= mirror;
      b.face(part, {m(front0[a]), m(front0[c]), m(front1[c]), m(front1[a])}, out);
      b.face(part, {m(front1[a]), m(front1[c]), m(back1[c]), m(back1[a])}, Vec3::up());
      b.face(part, {m(front0[a]), m(front0[c]), m(back0[c]), m(back0[a])}, Vec3::down());
    }
    const size_t e = size_t(kColumns);
    b.face(part, {m(front0[e]), m(front1[e]), m(back1[e]), m(back0[e])}, Vec3{mirror, 0, 0});
    b.face(part, {m(front0[0]), m(front1[0]), m(back1[0]), m(back0[0])}, Vec3{-mirror, 0, 0});
  }
}

/// Seven-segment digits and their roundel on both doors.
void raceNumber(PartMeshBuilder& b, const BodyPlan& p, int number, float z) {
  if (number <= 0) return;
  number = std::min(number, 99);
  const float yc = p.sideBand(0.64f);
  const float radius = std::min(0.2f, (p.sideBand(1.0f) - p.sideBand(0.0f)) * 0.36f);
  if (radius < 0.05f) return;
  static constexpr uint8_t kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
  const int digits = number >= 10 ? 2 : 1;
  const float h = radius * (digits == 2 ? 1.0f : 1.15f), wDigit = h * 0.55f, stroke = h * 0.15f;
  for (float side : {1.0f, -1.0f}) {
    const float x = (p.sideX(z, yc) + 0.006f) * side;
    std::vector<Vec3> disc;
    for (int i = 0; i < 18; ++i) {
      const float a = float(i) / 18.0f * 2.0f * kPi;
      disc.push_back({x, yc + std::sin(a) * radius, z + std::cos(a) * radius});
    }
    b.face(kCarDecal, disc, {side, 0, 0});
    // Read left to right by someone facing this side: towards the front on the right side.
    const float dir = side;
    const float xd = x + side * 0.004f;
    auto quad = [&](float u0, float v0, float u1, float v1) {
      b.face(kCarTrim, {{xd, yc + v0, z + dir * u0}, {xd, yc + v0, z + dir * u1},
                        {xd, yc + v1, z + dir * u1}, {xd, yc + v1, z + dir * u0}}, {side, 0, 0});
    };
    const int values[2] = {digits == 2 ? number / 10 : number % 10, number % 10};
    for (int d = 0; d < digits; ++d) {
      const float cu = digits == 2 ? (d == 0 ? -wDigit * 0.62f : wDigit * 0.62f) : 0.0f;
      const float l = cu - wDigit * 0.5f, r = cu + wDigit * 0.5f, t = h * 0.5f, bo = -h * 0.5f;
      const uint8_t m = kSegments[values[d]];
      if (m & 0x01) quad(l, t - stroke, r, t);                       // a: top
      if (m & 0x02) quad(r - stroke, 0, r, t);                       // b: top right
      if (m & 0x04) quad(r - stroke, bo, r, 0);                      // c: bottom right
      if (m & 0x08) quad(l, bo, r, bo + stroke);                     // d: bottom
      if (m & 0x10) quad(l, bo, l + stroke, 0);                      // e: bottom left
      if (m & 0x20) quad(l, 0, l + stroke, t);                       // f: top left
      if (m & 0x40) quad(l, -stroke * 0.5f, r, stroke * 0.5f);       // g: middle
    }
  }
}

/// A rear wing on two posts.
void rearWing(PartMeshBuilder& b, const BodyPlan& p, float height) {
  const float z = -p.halfL + std::max(0.2f, p.s.tailLength * 0.45f);
  const float base = p.topAt(z);
  const float span = std::max(0.3f, p.upperX(z) - 0.06f);
  const float y = base + height;
  for (float side : {-1.0f, 1.0f}) {
    b.bevelBox(kCarTrim, {side * span * 0.62f, (base + y) * 0.5f - 0.02f, z - 0.02f},
               {0.02f, (y - base) * 0.5f + 0.03f, 0.05f}, 0.01f);
    b.bevelBox(kCarTrim, {side * (span + 0.01f), y + 0.02f, z - 0.04f}, {0.012f, 0.07f, 0.17f}, 0.005f);
  }
  b.bevelBox(kCarPaint, {0, y + 0.02f, z - 0.04f}, {span, 0.022f, 0.17f}, 0.02f);
}

void details(PartMeshBuilder& b, const BodyPlan& p, const CarBodyAnchors& a) {
  const CarBodyShape& s = p.s;
  const CarBodyStyle style = s.style;

  // Head and tail lights round the corners under the bonnet and boot edges.
  const float lightW = clamp(p.W * 0.36f, 0.2f, 0.42f);
  // Round the corners no further than the arches: the lamps stop short of them.
  float xOut = p.W - 0.1f;
  for (int i = 0; i < 40 && xOut > lightW * 0.6f; ++i) {
    const bool clear = p.endZ(xOut + p.lean * 0.7f, 1.0f) > p.archFront(0) + 0.04f &&
                       p.endZ(xOut + p.lean * 0.7f, -1.0f) < p.w.rearAxle - p.archR - 0.04f;
    if (clear) break;
    xOut -= 0.01f;
  }
  const float xIn = xOut - lightW;
  const float capFront = p.halfWidthAt(p.halfL - 0.001f) - 0.02f;
  auto band = [&](float zSign, float height) {
    float y1 = 1e9f;
    for (float x : {xIn, (xIn + xOut) * 0.5f, xOut}) {
      const float z = p.endZ(x, zSign);
      y1 = std::min(y1, p.topAt(z) - p.topBevel(z) - 0.015f);
    }
    const float zEnd = zSign * (p.halfL - 0.05f);
    const float lo = p.bottomAt(zEnd) + p.lowBevel(zEnd, p.bottomAt(zEnd)) + 0.06f;
    return std::pair<float, float>{std::max(lo, y1 - height), y1};
  };
  const float headH = style == CarBodyStyle::Supercar ? 0.06f : style == CarBodyStyle::OffRoad ? 0.14f : 0.1f;
  const auto [h0, h1] = band(1.0f, headH);
  lamp(b, p, kCarHeadlights, 1.0f, xIn, xOut, h0, h1);
  const auto [t0, t1] = band(-1.0f, style == CarBodyStyle::Muscle ? 0.07f : 0.1f);
  lamp(b, p, kCarTaillights, -1.0f, xIn, xOut, t0, t1);

  // Grille between the head lights, intake below; a plate between the tail lights.
  const float front = p.halfL;
  const float grille = std::min(xIn - 0.03f, capFront);
  if (style != CarBodyStyle::Supercar && grille > 0.1f)
    b.bevelBox(kCarTrim, {0, (h0 + h1) * 0.5f, front - 0.01f}, {grille, (h1 - h0) * 0.5f, 0.03f}, 0.01f);
  const float yLow = p.bottomAt(front - 0.05f) + 0.05f;
  if (h0 - 0.04f > yLow + 0.04f)
    b.bevelBox(kCarTrim, {0, (yLow + h0 - 0.04f) * 0.5f, front - 0.02f},
               {std::min(capFront, p.W * 0.55f), (h0 - 0.04f - yLow) * 0.5f, 0.03f}, 0.02f);
  const float rearCap = p.halfWidthAt(-p.halfL + 0.001f) - 0.02f;
  if (rearCap > 0.2f)
    b.bevelBox(kCarTrim, {0, (t0 + t1) * 0.5f - 0.02f, -front + 0.01f},
               {std::min(0.2f, rearCap * 0.5f), 0.055f, 0.02f}, 0.01f);

  // Door mirrors at the foot of the windscreen pillars.
  {
    const float z = p.zF - 0.16f;
    const float foot = p.cabinFoot(z);
    const float x = foot + 0.085f;
    const float y = p.cabinBase(z) + 0.08f;
    for (float side : {-1.0f, 1.0f}) {
      b.bevelBox(kCarPaint, {side * x, y, z}, {0.065f, 0.042f, 0.045f}, 0.02f);
      b.bevelBox(kCarTrim, {side * (x + 0.005f), y, z - 0.047f}, {0.055f, 0.034f, 0.003f}, 0.015f);
      b.bevelBox(kCarTrim, {side * (foot + 0.01f), y - 0.04f, z + 0.01f}, {0.02f, 0.03f, 0.025f}, 0.005f);
    }
  }

  // Tail pipes.
  for (int i = 0; i < a.exhaustCount; ++i)
    b.cylinder(kCarTrim, a.exhaust[i] + Vec3{0, 0, 0.2f}, a.exhaust[i], 0.04f, 10);

  // The style's own extras.
  switch (style) {
    case CarBodyStyle::Hatch: {
      const float x = std::max(0.3f, p.cabinFoot(p.zRR) - s.roofInset - 0.05f);
      b.bevelBox(kCarPaint, {0, p.roofY + 0.01f, p.zRR - 0.06f}, {x, 0.022f, 0.13f}, 0.03f);
      break;
    }
    case CarBodyStyle::Coupe: {
      const float z = -p.halfL + 0.14f;
      b.bevelBox(kCarPaint, {0, p.topAt(z) + 0.02f, z}, {std::max(0.3f, p.upperX(z) - 0.14f), 0.02f, 0.08f}, 0.02f);
      break;
    }
    case CarBodyStyle::Muscle: {
      const float z = p.halfL - s.noseLength * 0.5f;
      const float y = p.crownY(z, 0) + 0.03f;
      b.bevelBox(kCarPaint, {0, y, z}, {0.24f, 0.04f, std::min(0.3f, s.noseLength * 0.35f)}, 0.05f);
      b.face(kCarTrim, {{-0.17f, y - 0.02f, z + std::min(0.3f, s.noseLength * 0.35f) + 0.002f},
                        {0.17f, y - 0.02f, z + std::min(0.3f, s.noseLength * 0.35f) + 0.002f},
                        {0.17f, y + 0.03f, z + std::min(0.3f, s.noseLength * 0.35f) + 0.002f},
                        {-0.17f, y + 0.03f, z + std::min(0.3f, s.noseLength * 0.35f) + 0.002f}},
             Vec3::forward());
      break;
    }
    case CarBodyStyle::Supercar: {
      // Side intakes ahead of the rear wheels, a diffuser under the tail.
      const float z = p.w.rearAxle + p.archR + 0.28f;
      const float y0 = p.sideBand(0.2f), y1 = p.sideBand(0.75f);
      for (float side : {-1.0f, 1.0f}) {
        const float x0 = p.sideX(z - 0.22f, (y0 + y1) * 0.5f) + 0.004f, x1 = p.sideX(z + 0.22f, y1) + 0.004f;
        b.face(kCarTrim, {{side * x0, y0, z - 0.22f}, {side * x1, y0 + 0.04f, z + 0.22f},
                          {side * x1, y1, z + 0.22f}, {side * x0, y1 - 0.06f, z - 0.22f}},
               {side, 0, 0});
      }
      const float zt = -p.halfL + 0.08f;
      for (int k = -2; k <= 2; ++k)
        b.bevelBox(kCarTrim, {float(k) * 0.16f, p.bottomAt(zt) + 0.05f, zt}, {0.012f, 0.05f, 0.1f}, 0.005f);
      break;
    }
    case CarBodyStyle::OffRoad: {
      // Roof rack, bull bar, spare wheel, side steps.
      const float rx = std::max(0.25f, p.cabinFoot((p.zRF + p.zRR) * 0.5f) - s.roofInset - 0.06f);
      const float ry = p.roofY + 0.07f;
      for (float side : {-1.0f, 1.0f})
        b.bevelBox(kCarTrim, {side * rx, ry, (p.zRF + p.zRR) * 0.5f}, {0.02f, 0.02f, (p.zRF - p.zRR) * 0.5f}, 0.008f);
      for (int k = 0; k < 3; ++k) {
        const float z = p.zRR + (p.zRF - p.zRR) * (0.15f + 0.35f * float(k));
        b.bevelBox(kCarTrim, {0, ry + 0.01f, z}, {rx, 0.012f, 0.02f}, 0.005f);
        for (float side : {-1.0f, 1.0f})
          b.bevelBox(kCarTrim, {side * rx, p.roofY + 0.03f, z}, {0.015f, 0.035f, 0.015f}, 0.005f);
      }
      const float zb = p.halfL + 0.09f;
      const float yb0 = p.bottomAt(p.halfL) + 0.05f, yb1 = h1 + 0.04f;
      for (float side : {-1.0f, 1.0f})
        b.cylinder(kCarTrim, {side * 0.35f, yb0, zb}, {side * 0.35f, yb1, zb}, 0.03f, 8);
      b.cylinder(kCarTrim, {-0.5f, yb1, zb}, {0.5f, yb1, zb}, 0.03f, 8);
      b.cylinder(kCarTrim, {-0.45f, (yb0 + yb1) * 0.5f, zb}, {0.45f, (yb0 + yb1) * 0.5f, zb}, 0.025f, 8);
      const float sr = s.wheelRadius * 0.85f;
      const float sy = std::max(p.bottomAt(-p.halfL) + sr * 0.6f, p.topAt(-p.halfL) - sr - 0.02f);
      b.cylinder(kCarTrim, {0.1f, sy, -p.halfL + 0.01f}, {0.1f, sy, -p.halfL - 0.2f}, sr, 16);
      const float z0 = p.w.rearAxle + p.archR + 0.06f, z1 = p.w.frontAxle - p.archR - 0.06f;
      if (z1 > z0)
        for (float side : {-1.0f, 1.0f})
          b.bevelBox(kCarTrim, {side * (p.lowerX((z0 + z1) * 0.5f) + 0.03f), p.floor + 0.04f, (z0 + z1) * 0.5f},
                     {0.09f, 0.02f, (z1 - z0) * 0.5f}, 0.01f);
      break;
    }
    case CarBodyStyle::Saloon:
      break;
  }
  if (s.spoilerHeight > 0.01f) rearWing(b, p, s.spoilerHeight);
  raceNumber(b, p, s.number, a.seat.z + 0.12f);
}

}  // namespace

CarBodyShape CarBodyMesh::clamped(const CarBodyShape& s) {
  CarBodyShape c = s;
  c.style = s.style >= CarBodyStyle::Saloon && s.style <= CarBodyStyle::OffRoad ? s.style : CarBodyStyle::Saloon;
  c.stripe = s.stripe >= CarStripe::None && s.stripe <= CarStripe::Side ? s.stripe : CarStripe::None;
  c.length = clamp(s.length, 2.5f, 6.0f);
  c.width = clamp(s.width, 1.2f, 2.6f);
  c.floorHeight = clamp(s.floorHeight, -1.0f, 0.5f);
  c.deckHeight = clamp(s.deckHeight, 0.2f, 1.5f);
  c.noseLength = clamp(s.noseLength, 0.0f, c.length * 0.5f);
  c.tailLength = clamp(s.tailLength, 0.0f, c.length * 0.5f);
  c.noseDrop = clamp(s.noseDrop, 0.0f, c.deckHeight * 0.6f);
  c.tailDrop = clamp(s.tailDrop, 0.0f, c.deckHeight * 0.6f);
  c.cabinLength = clamp(s.cabinLength, 0.5f, c.length);
  c.cabinHeight = clamp(s.cabinHeight, 0.1f, 1.5f);
  c.cabinOffset = clamp(s.cabinOffset, -c.length * 0.5f, c.length * 0.5f);
  c.cabinInset = clamp(s.cabinInset, 0.0f, c.width * 0.25f);
  c.roofInset = clamp(s.roofInset, 0.0f, c.width * 0.25f);
  c.windscreenRake = clamp(s.windscreenRake, 0.0f, c.cabinLength * 0.5f);
  c.rearRake = clamp(s.rearRake, 0.0f, c.cabinLength * 0.5f);
  c.spoilerHeight = clamp(s.spoilerHeight, 0.0f, 0.6f);
  c.wheelRadius = clamp(s.wheelRadius, 0.2f, 0.6f);
  c.wheelWidth = clamp(s.wheelWidth, 0.1f, 0.5f);
  c.rimRatio = clamp(s.rimRatio, 0.3f, 0.9f);
  c.bevel = clamp(s.bevel, 0.01f, 0.2f);
  c.cornerRadius = clamp(s.cornerRadius, 0.05f, c.width * 0.5f);
  c.noseTaper = clamp(s.noseTaper, 0.0f, 0.4f);
  c.archFlare = clamp(s.archFlare, 0.0f, 0.15f);
  c.archGap = clamp(s.archGap, 0.0f, 0.2f);
  c.wellDepth = clamp(s.wellDepth, 0.03f, 0.4f);
  c.frontArchOpening = clamp(s.frontArchOpening, 0.0f, 0.4f);
  c.rimSpokes = s.rimSpokes == 0 ? 0 : clamp(s.rimSpokes, 3, 12);
  c.number = clamp(s.number, 0, 99);
  return c;
}

CarWheelLayout CarBodyMesh::defaultWheels(const CarBodyShape& shape) {
  const CarBodyShape s = clamped(shape);
  CarWheelLayout w;
  w.halfTrack = s.width * 0.5f - 0.1f;
  w.frontAxle = 0.31f * s.length;
  w.rearAxle = -0.31f * s.length;
  w.axleHeight = -0.35f;
  return w;
}

CarBodyAnchors CarBodyMesh::anchors(const CarBodyShape& shape, const CarWheelLayout& wheels) {
  const CarBodyShape s = clamped(shape);
  const BodyPlan p(s, wheels);
  CarBodyAnchors a;
  a.seat = p.seat();
  a.head = {a.seat.x, std::min(a.seat.y + 0.72f, p.roofY - 0.14f), a.seat.z - 0.08f};
  const float wheelZ = clamp(a.seat.z + 0.5f, a.seat.z + 0.12f, p.zF - 0.1f);
  a.steeringWheel = {a.seat.x, std::min(a.seat.y + 0.43f, p.cabinBase(p.zF) + 0.08f), wheelZ};
  a.steeringTilt = 25.0f;
  a.steeringRadius = 0.18f;
  a.windscreenBase = {0, p.cabinBase(p.zF), p.zF};
  a.dashboard = {0, p.cabinBase(p.zF) + 0.01f, p.zF - 0.12f};
  const float yPipe = p.bottomAt(-p.halfL + 0.1f) + 0.07f;
  const float zPipe = -p.halfL - 0.03f;
  const float side = p.W * 0.55f;
  switch (s.style) {
    case CarBodyStyle::Muscle:
      a.exhaustCount = 2;
      a.exhaust[0] = {-side, yPipe, zPipe};
      a.exhaust[1] = {side, yPipe, zPipe};
      break;
    case CarBodyStyle::Supercar:
      a.exhaustCount = 2;
      a.exhaust[0] = {-0.1f, yPipe + 0.1f, zPipe};
      a.exhaust[1] = {0.1f, yPipe + 0.1f, zPipe};
      break;
    case CarBodyStyle::OffRoad:
      a.exhaustCount = 1;
      a.exhaust[0] = a.exhaust[1] = {-side, yPipe, zPipe};
      break;
    default:
      a.exhaustCount = 1;
      a.exhaust[0] = a.exhaust[1] = {side * 0.8f, yPipe, zPipe};
      break;
  }
  a.archRadius = p.archR;
  for (int i = 0; i < 4; ++i) {
    const float x = (i % 2 == 0 ? -1.0f : 1.0f);
    const float z = i < 2 ? wheels.frontAxle : wheels.rearAxle;
    a.wheel[i] = {x * wheels.halfTrack, wheels.axleHeight, z};
    a.archTop[i] = {x * p.lowerX(z), std::min(wheels.axleHeight + p.archR, p.topAt(z) - BodyPlan::kMinSide), z};
  }
  a.roofHeight = p.roofY;
  a.bodyHalfWidth = p.W + p.flare;
  return a;
}

std::unique_ptr<Mesh> CarBodyMesh::body(const CarBodyShape& shape, const CarWheelLayout& wheels) {
  const CarBodyShape s = clamped(shape);
  const BodyPlan p(s, wheels);
  PartMeshBuilder b(kCarBodyPartCount);
  lowerBody(b, p);
  glasshouse(b, p);
  details(b, p, anchors(s, wheels));
  return b.finish();
}

}  // namespace racer
