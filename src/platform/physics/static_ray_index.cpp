#include "platform/physics/static_ray_index.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace racer {

namespace {

constexpr uint32_t kLeafSize = 4;  // triangles a leaf holds at most (unless they cannot be split)
constexpr int kBins = 12;          // SAH bins per axis
constexpr int kMaxDepth = 48;      // traversal stack is sized for this
constexpr float kEdgeTolerance = 1e-4f;

inline float dot3(const float* a, const float* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline void cross3(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

struct Box {
  float lo[3] = {INFINITY, INFINITY, INFINITY};
  float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  void grow(const float* p) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], p[a]);
      hi[a] = std::max(hi[a], p[a]);
    }
  }
  void grow(const Box& b) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], b.lo[a]);
      hi[a] = std::max(hi[a], b.hi[a]);
    }
  }
  bool empty() const { return !(lo[0] <= hi[0]); }
  float area() const {
    if (empty()) return 0.0f;
    const float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
    return x * y + y * z + z * x;
  }
};

}  // namespace

void StaticRayIndex::clear() {
  tris_.clear();
  nodes_.clear();
  pairs_.clear();
  root_ = Ref{0, 0};
  centroids_.clear();
  built_ = true;
}

void StaticRayIndex::addTriangles(const Vec3* vertices, size_t vertexCount, const uint32_t* indices,
                                  size_t indexCount, uint32_t owner) {
  built_ = false;
  tris_.reserve(tris_.size() + indexCount / 3);
  for (size_t i = 0; i + 2 < indexCount; i += 3) {
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
      continue;
    const Vec3& p0 = vertices[indices[i]];
    const Vec3& p1 = vertices[indices[i + 1]];
    const Vec3& p2 = vertices[indices[i + 2]];
    Tri t;
    t.v0[0] = p0.x, t.v0[1] = p0.y, t.v0[2] = p0.z;
    t.e1[0] = p1.x - p0.x, t.e1[1] = p1.y - p0.y, t.e1[2] = p1.z - p0.z;
    t.e2[0] = p2.x - p0.x, t.e2[1] = p2.y - p0.y, t.e2[2] = p2.z - p0.z;
    cross3(t.e1, t.e2, t.n);
    if (!(dot3(t.n, t.n) > 0.0f)) continue;  // no area: never hit
    t.owner = owner;
    t.index = uint32_t(i / 3);
    tris_.push_back(t);
  }
}

void StaticRayIndex::build() {
  nodes_.clear();
  pairs_.clear();
  root_ = Ref{0, 0};
  built_ = true;
  if (tris_.empty()) return;
  const uint32_t n = uint32_t(tris_.size());
  centroids_.resize(size_t(n) * 3);
  for (uint32_t i = 0; i < n; ++i) {
    const Tri& t = tris_[i];
    for (int a = 0; a < 3; ++a)
      centroids_[i * 3 + a] = t.v0[a] + (t.e1[a] + t.e2[a]) * (1.0f / 3.0f);
  }
  nodes_.reserve(size_t(n / 2 + 1) * 2);
  Node root{};
  root.first = 0;
  root.count = n;
  nodes_.push_back(root);
  subdivide(0, 0);
  centroids_.clear();
  centroids_.shrink_to_fit();
  pairs_.reserve(nodes_.size() / 2);
  root_ = flatten(0);
  for (int a = 0; a < 3; ++a) {
    rootLo_[a] = nodes_[0].lo[a];
    rootHi_[a] = nodes_[0].hi[a];
  }
}

StaticRayIndex::Ref StaticRayIndex::flatten(uint32_t nodeIndex) {
  const Node& node = nodes_[nodeIndex];
  if (node.count > 0) return Ref{node.first, node.count};
  const uint32_t l = node.first, r = node.first + 1;
  const uint32_t at = uint32_t(pairs_.size());
  Pair pair{};
  for (int a = 0; a < 3; ++a) {
    pair.box[a][0] = nodes_[l].lo[a];
    pair.box[a][1] = nodes_[r].lo[a];
    pair.box[a][2] = nodes_[l].hi[a];
    pair.box[a][3] = nodes_[r].hi[a];
  }
  pairs_.push_back(pair);
  const Ref left = flatten(l);
  const Ref right = flatten(r);
  pairs_[at].child[0] = left;
  pairs_[at].child[1] = right;
  return Ref{at, 0};
}

void StaticRayIndex::setBounds(Node& node) const {
  Box b;
  for (uint32_t i = node.first; i < node.first + node.count; ++i) {
    const Tri& t = tris_[i];
    float p1[3], p2[3];
    for (int a = 0; a < 3; ++a) {
      p1[a] = t.v0[a] + t.e1[a];
      p2[a] = t.v0[a] + t.e2[a];
    }
    b.grow(t.v0);
    b.grow(p1);
    b.grow(p2);
  }
  // Hits a hair outside an edge count too, and rounding must never lose one: pad the box.
  float extent = 0.0f, reach = 0.0f;
  for (int a = 0; a < 3; ++a) {
    extent = std::max(extent, b.hi[a] - b.lo[a]);
    reach = std::max({reach, std::fabs(b.lo[a]), std::fabs(b.hi[a])});
  }
  const float pad = 1e-3f + 2e-4f * extent + 1e-6f * reach;
  for (int a = 0; a < 3; ++a) {
    node.lo[a] = b.lo[a] - pad;
    node.hi[a] = b.hi[a] + pad;
  }
}

// Splits a node by the surface area heuristic over binned centroids, then its children.
void StaticRayIndex::subdivide(uint32_t nodeIndex, int depth) {
  setBounds(nodes_[nodeIndex]);
  const uint32_t first = nodes_[nodeIndex].first;
  const uint32_t count = nodes_[nodeIndex].count;
  if (count <= kLeafSize || depth >= kMaxDepth) return;

  Box cb;
  for (uint32_t i = first; i < first + count; ++i) cb.grow(&centroids_[size_t(i) * 3]);
  int bestAxis = -1, bestSplit = 0;
  float bestCost = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = cb.lo[axis], span = cb.hi[axis] - cb.lo[axis];
    if (!(span > 0.0f)) continue;
    std::array<Box, kBins> boxes;
    std::array<uint32_t, kBins> counts{};
    const float scale = float(kBins) / span;
    for (uint32_t i = first; i < first + count; ++i) {
      const int bin = std::min(kBins - 1, int((centroids_[size_t(i) * 3 + axis] - lo) * scale));
      ++counts[size_t(bin)];
      const Tri& t = tris_[i];
      float p1[3], p2[3];
      for (int a = 0; a < 3; ++a) {
        p1[a] = t.v0[a] + t.e1[a];
        p2[a] = t.v0[a] + t.e2[a];
      }
      boxes[size_t(bin)].grow(t.v0);
      boxes[size_t(bin)].grow(p1);
      boxes[size_t(bin)].grow(p2);
    }
    std::array<float, kBins> leftArea{}, leftCount{};
    Box acc;
    uint32_t sum = 0;
    for (int b = 0; b < kBins - 1; ++b) {
      acc.grow(boxes[size_t(b)]);
      sum += counts[size_t(b)];
      leftArea[size_t(b)] = acc.area();
      leftCount[size_t(b)] = float(sum);
    }
    acc = Box{};
    sum = 0;
    for (int b = kBins - 1; b > 0; --b) {
      acc.grow(boxes[size_t(b)]);
      sum += counts[size_t(b)];
      const float cost =
          leftArea[size_t(b - 1)] * leftCount[size_t(b - 1)] + acc.area() * float(sum);
      if (leftCount[size_t(b - 1)] > 0 && sum > 0 && cost < bestCost) {
        bestCost = cost;
        bestAxis = axis;
        bestSplit = b;
      }
    }
  }

  uint32_t mid = first;
  if (bestAxis >= 0) {
    const float lo = cb.lo[bestAxis];
    const float scale = float(kBins) / (cb.hi[bestAxis] - cb.lo[bestAxis]);
    uint32_t i = first, j = first + count;
    while (i < j) {
      const int bin = std::min(kBins - 1, int((centroids_[size_t(i) * 3 + bestAxis] - lo) * scale));
      if (bin < bestSplit) {
        ++i;
      } else {
        --j;
        std::swap(tris_[i], tris_[j]);
        for (int a = 0; a < 3; ++a)
          std::swap(centroids_[size_t(i) * 3 + a], centroids_[size_t(j) * 3 + a]);
      }
    }
    mid = i;
  }
  if (mid == first || mid == first + count) {
    // Every centroid in one place (or no split found): halve the list.
    if (count <= 2 * kLeafSize) return;
    mid = first + count / 2;
  }

  const uint32_t left = uint32_t(nodes_.size());
  Node a{}, b{};
  a.first = first;
  a.count = mid - first;
  b.first = mid;
  b.count = first + count - mid;
  nodes_.push_back(a);
  nodes_.push_back(b);
  nodes_[nodeIndex].first = left;
  nodes_[nodeIndex].count = 0;
  subdivide(left, depth + 1);
  subdivide(left + 1, depth + 1);
}

void StaticRayIndex::leafHits(const Ref& leaf, const float* from, const float* to, const float* d,
                              float& best, const Tri*& found, bool& flip) const {
  for (uint32_t i = leaf.index; i < leaf.index + leaf.count; ++i) {
    const Tri& tri = tris_[i];
    // Signed distances (times |n|) of both ends from the triangle's plane.
    const float a[3] = {from[0] - tri.v0[0], from[1] - tri.v0[1], from[2] - tri.v0[2]};
    const float b[3] = {to[0] - tri.v0[0], to[1] - tri.v0[1], to[2] - tri.v0[2]};
    const float da = dot3(tri.n, a);
    const float db = dot3(tri.n, b);
    if (da * db >= 0.0f) continue;  // same side, or an end on the plane
    const float t = da / (da - db);
    if (!(t < best)) continue;
    // The crossing point relative to each corner.
    const float q[3] = {a[0] + d[0] * t, a[1] + d[1] * t, a[2] + d[2] * t};
    const float p0[3] = {-q[0], -q[1], -q[2]};
    const float p1[3] = {tri.e1[0] - q[0], tri.e1[1] - q[1], tri.e1[2] - q[2]};
    const float p2[3] = {tri.e2[0] - q[0], tri.e2[1] - q[1], tri.e2[2] - q[2]};
    const float tolerance = -kEdgeTolerance * dot3(tri.n, tri.n);
    float c[3];
    cross3(p0, p1, c);
    if (!(dot3(c, tri.n) >= tolerance)) continue;
    cross3(p1, p2, c);
    if (!(dot3(c, tri.n) >= tolerance)) continue;
    cross3(p2, p0, c);
    if (!(dot3(c, tri.n) >= tolerance)) continue;
    best = t;
    found = &tri;
    flip = da <= 0.0f;
  }
}

namespace {

/// The segment as the box tests need it: start and reciprocal direction per axis.
struct Slabs {
  float from[3], inv[3];
#if defined(__SSE2__)
  __m128 from4[3], inv4[3];
#endif
};

/// Entry fractions of the segment into both boxes of a pair (lanes 0 and 1 of `box`), with
/// the same arithmetic for each box as a one-box slab test: the per-axis entry is the
/// smaller of the two plane crossings, the exit the larger. Bit 0 / 1: left / right entered
/// before `best`.
inline unsigned enterPair(const float (&box)[3][4], const Slabs& s, float best, float* t) {
#if defined(__SSE2__)
  __m128 t0 = _mm_setzero_ps(), t1 = _mm_set1_ps(best);
  for (int a = 0; a < 3; ++a) {
    const __m128 c = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(box[a]), s.from4[a]), s.inv4[a]);
    const __m128 other = _mm_shuffle_ps(c, c, _MM_SHUFFLE(1, 0, 3, 2));  // hi sides first
    t0 = _mm_max_ps(_mm_min_ps(c, other), t0);
    t1 = _mm_min_ps(_mm_max_ps(c, other), t1);
  }
  _mm_storel_pi(reinterpret_cast<__m64*>(t), t0);
  return unsigned(_mm_movemask_ps(_mm_cmple_ps(t0, t1))) & 3u;
#else
  unsigned bits = 0;
  for (int side = 0; side < 2; ++side) {
    float t0 = 0.0f, t1 = best;
    for (int a = 0; a < 3; ++a) {
      float n0 = (box[a][side] - s.from[a]) * s.inv[a];
      float n1 = (box[a][side + 2] - s.from[a]) * s.inv[a];
      if (n0 > n1) std::swap(n0, n1);
      t0 = n0 > t0 ? n0 : t0;
      t1 = n1 < t1 ? n1 : t1;
    }
    t[side] = t0;
    bits |= t0 <= t1 ? 1u << side : 0u;
  }
  return bits;
#endif
}

}  // namespace

bool StaticRayIndex::raycast(const Vec3& fromV, const Vec3& toV, float maxFraction,
                             Hit& hit) const {
  if (nodes_.empty() || !(maxFraction > 0.0f)) return false;
  Slabs s;
  const float to[3] = {toV.x, toV.y, toV.z};
  s.from[0] = fromV.x, s.from[1] = fromV.y, s.from[2] = fromV.z;
  const float* from = s.from;
  const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  for (int a = 0; a < 3; ++a) {
    // A tiny stand-in for zero keeps the slab products finite (no 0 * inf).
    const float da = std::fabs(d[a]) < 1e-30f ? std::copysign(1e-30f, d[a]) : d[a];
    s.inv[a] = 1.0f / da;
#if defined(__SSE2__)
    s.from4[a] = _mm_set1_ps(s.from[a]);
    s.inv4[a] = _mm_set1_ps(s.inv[a]);
#endif
  }
  float best = maxFraction;
  {
    float t0 = 0.0f, t1 = best;
    for (int a = 0; a < 3; ++a) {
      float n0 = (rootLo_[a] - from[a]) * s.inv[a];
      float n1 = (rootHi_[a] - from[a]) * s.inv[a];
      if (n0 > n1) std::swap(n0, n1);
      t0 = n0 > t0 ? n0 : t0;
      t1 = n1 < t1 ? n1 : t1;
    }
    if (!(t0 <= t1)) return false;
  }

  const Tri* found = nullptr;
  bool flip = false;
  struct Entry {
    Ref ref;
    float t;
  };
  Entry stack[2 * kMaxDepth + 4];
  int top = 0;
  Ref current = root_;
  for (;;) {
    if (current.count > 0) {
      leafHits(current, from, to, d, best, found, flip);
    } else {
      const Pair& pair = pairs_[current.index];
      alignas(16) float t[4];
      const unsigned in = enterPair(pair.box, s, best, t);
      if (in == 3u) {
        // Nearer child first; the other waits with its entry fraction.
        const int nearSide = t[0] <= t[1] ? 0 : 1;
        stack[top++] = Entry{pair.child[1 - nearSide], t[1 - nearSide]};
        current = pair.child[nearSide];
        continue;
      }
      if (in != 0u) {
        current = pair.child[in == 1u ? 0 : 1];
        continue;
      }
    }
    // Next pending node that still starts before the closest hit.
    bool next = false;
    while (top > 0) {
      const Entry e = stack[--top];
      if (e.t < best) {
        current = e.ref;
        next = true;
        break;
      }
    }
    if (!next) break;
  }
  if (!found) return false;
  const float sign = flip ? -1.0f : 1.0f;
  hit.fraction = best;
  hit.normal = Vec3{found->n[0] * sign, found->n[1] * sign, found->n[2] * sign}.normalized();
  hit.owner = found->owner;
  hit.triangle = found->index;
  return true;
}

}  // namespace racer
