#include "platform/physics/static_ray_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace racer {

namespace {

constexpr uint32_t kLeafSize = 4;  // triangles a leaf holds at most (unless they cannot be split)
constexpr int kBins = 12;          // SAH bins per axis
constexpr int kMaxDepth = 48;      // traversal stack is sized for this
constexpr float kEdgeTolerance = 1e-4f;

// The grid. A cell is this many times the median width (x or z) of the triangles, within
// the limits below, and grows when the extent would need more than kMaxCells cells.
constexpr float kCellPerTriangle = 2.0f;
constexpr float kMinCell = 0.5f;   // m
constexpr float kMaxCell = 64.0f;  // m
constexpr size_t kMaxCells = size_t(1) << 20;
constexpr size_t kWideCells = 256;        // a triangle over more cells joins the wide list
constexpr uint32_t kCrowdedEntries = 96;  // more triangles than this: the cell's rays use the tree
constexpr uint32_t kCrowded = 0xffffffffu;
constexpr int kMaxWalk = 16;   // a segment over more cells goes down the tree
constexpr int kSpanCells = 8;  // cells along each side of a height span

inline float dot3(const float* a, const float* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline void cross3(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

/// Padding (m) around a box of the given largest side and distance from the origin: hits a
/// hair outside an edge count too, and rounding must never lose one.
inline float boxPad(float extent, float reach) {
  return 1e-3f + 2e-4f * extent + 1e-6f * reach;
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
  /// Grows to take in the box lo..hi (the same as growing by the points it was grown by).
  void grow(const float* boxLo, const float* boxHi) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], boxLo[a]);
      hi[a] = std::max(hi[a], boxHi[a]);
    }
  }
  bool empty() const { return !(lo[0] <= hi[0]); }
  float area() const {
    if (empty()) return 0.0f;
    const float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
    return x * y + y * z + z * x;
  }
  /// Grows to take in a triangle stored as a corner and two edges from it.
  template <class Triangle>
  void growTriangle(const Triangle& t) {
    float p1[3], p2[3];
    for (int a = 0; a < 3; ++a) {
      p1[a] = t.v0[a] + t.e1[a];
      p2[a] = t.v0[a] + t.e2[a];
    }
    grow(t.v0);
    grow(p1);
    grow(p2);
  }
  /// The largest side, and the largest distance of a face from the origin along an axis.
  void extentAndReach(float& extent, float& reach) const {
    extent = 0.0f;
    reach = 0.0f;
    for (int a = 0; a < 3; ++a) {
      extent = std::max(extent, hi[a] - lo[a]);
      reach = std::max({reach, std::fabs(lo[a]), std::fabs(hi[a])});
    }
  }
};

}  // namespace

void StaticRayIndex::clear() {
  tris_.clear();
  nodes_.clear();
  pairs_.clear();
  root_ = Ref{0, 0};
  scratch_.clear();
  built_ = true;
  buildGrid();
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
    const Vec3 unit = Vec3{t.n[0], t.n[1], t.n[2]}.normalized();
    t.unit[0] = unit.x, t.unit[1] = unit.y, t.unit[2] = unit.z;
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
  scratch_.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const Tri& t = tris_[i];
    Box b;
    b.growTriangle(t);
    BuildTri& out = scratch_[i];
    for (int a = 0; a < 3; ++a) {
      out.c[a] = t.v0[a] + (t.e1[a] + t.e2[a]) * (1.0f / 3.0f);
      out.lo[a] = b.lo[a];
      out.hi[a] = b.hi[a];
    }
  }
  nodes_.reserve(size_t(n / 2 + 1) * 2);
  Node root{};
  root.first = 0;
  root.count = n;
  nodes_.push_back(root);
  subdivide(0, 0);
  scratch_.clear();
  scratch_.shrink_to_fit();
  pairs_.reserve(nodes_.size() / 2);
  root_ = flatten(0);
  for (int a = 0; a < 3; ++a) {
    rootLo_[a] = nodes_[0].lo[a];
    rootHi_[a] = nodes_[0].hi[a];
  }
  buildGrid();
}
void StaticRayIndex::buildGrid() {
  cells_.clear();
  cells_.shrink_to_fit();
  spans_.clear();
  spans_.shrink_to_fit();
  spansX_ = 0;
  blocks_.clear();
  blocks_.shrink_to_fit();
  wideFirst_ = wideBlocks_ = 0;
  cellsX_ = cellsZ_ = 0;
  wideCount_ = crowdedCount_ = 0;
  const size_t n = tris_.size();
  if (n == 0) return;

  // Every triangle's padded box, and the extent of them all on x and z.
  std::vector<float> boxes(n * 6);
  std::vector<float> widths(n);
  float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  for (size_t i = 0; i < n; ++i) {
    Box b;
    b.growTriangle(tris_[i]);
    float extent, reach;
    b.extentAndReach(extent, reach);
    // Crossings count up to 1e-4 of the triangle's height outside each edge: that moves
    // each corner by at most 2e-4 of the triangle's side along each axis, so a flat
    // triangle keeps a thin box. The rest covers rounding, as for the tree's boxes.
    const float slack = 1e-3f + 4e-6f * extent + 1e-6f * reach;
    float* out = &boxes[i * 6];
    for (int a = 0; a < 3; ++a) {
      const float pad = slack + 2e-4f * (b.hi[a] - b.lo[a]);
      out[a] = b.lo[a] - pad;
      out[3 + a] = b.hi[a] + pad;
    }
    widths[i] = std::max(b.hi[0] - b.lo[0], b.hi[2] - b.lo[2]);
    lo[0] = std::min(lo[0], out[0]);
    lo[1] = std::min(lo[1], out[2]);
    hi[0] = std::max(hi[0], out[3]);
    hi[1] = std::max(hi[1], out[5]);
  }
  const float spanX = hi[0] - lo[0], spanZ = hi[1] - lo[1];
  if (!std::isfinite(spanX) || !std::isfinite(spanZ)) return;
  std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(n / 2), widths.end());
  float cell = std::clamp(kCellPerTriangle * widths[n / 2], kMinCell, kMaxCell);
  auto cellsFor = [](float span, float size) { return std::max(1, int(std::ceil(span / size))); };
  while (size_t(cellsFor(spanX, cell)) * size_t(cellsFor(spanZ, cell)) > kMaxCells) cell *= 1.5f;
  cellSize_ = cell;
  invCell_ = 1.0f / cell;
  cellsX_ = cellsFor(spanX, cell);
  cellsZ_ = cellsFor(spanZ, cell);
  gridLo_[0] = lo[0];
  gridLo_[1] = lo[1];
  gridHi_[0] = lo[0] + float(cellsX_) * cell;
  gridHi_[1] = lo[1] + float(cellsZ_) * cell;

  // The cells each triangle box reaches; the widest go to one list every grid ray tests.
  auto cellRange = [&](const float* box, int& x0, int& x1, int& z0, int& z1) {
    x0 = std::clamp(int(std::floor((box[0] - gridLo_[0]) * invCell_)), 0, cellsX_ - 1);
    x1 = std::clamp(int(std::floor((box[3] - gridLo_[0]) * invCell_)), 0, cellsX_ - 1);
    z0 = std::clamp(int(std::floor((box[2] - gridLo_[1]) * invCell_)), 0, cellsZ_ - 1);
    z1 = std::clamp(int(std::floor((box[5] - gridLo_[1]) * invCell_)), 0, cellsZ_ - 1);
  };
  const size_t cellCount = size_t(cellsX_) * size_t(cellsZ_);
  std::vector<uint32_t> counts(cellCount, 0);
  std::vector<uint32_t> wide;
  for (size_t i = 0; i < n; ++i) {
    int x0, x1, z0, z1;
    cellRange(&boxes[i * 6], x0, x1, z0, z1);
    if (size_t(x1 - x0 + 1) * size_t(z1 - z0 + 1) > kWideCells) {
      wide.push_back(uint32_t(i));
      continue;
    }
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) ++counts[size_t(z) * size_t(cellsX_) + size_t(x)];
  }
  cells_.resize(cellCount);
  uint32_t blockTotal = 0;
  for (size_t c = 0; c < cellCount; ++c) {
    Cell& cellRef = cells_[c];
    cellRef.first = blockTotal;
    cellRef.yLo = INFINITY;
    cellRef.yHi = -INFINITY;
    if (counts[c] > kCrowdedEntries) {
      cellRef.blocks = kCrowded;
      ++crowdedCount_;
      continue;
    }
    cellRef.blocks = (counts[c] + 3) / 4;
    blockTotal += cellRef.blocks;
  }
  wideFirst_ = blockTotal;
  wideBlocks_ = uint32_t((wide.size() + 3) / 4);
  wideCount_ = wide.size();
  Block empty{};
  for (int a = 0; a < 3; ++a)
    for (int l = 0; l < 4; ++l) {
      empty.lo[a][l] = INFINITY;
      empty.hi[a][l] = -INFINITY;
    }
  blocks_.assign(size_t(blockTotal) + wideBlocks_, empty);

  // Filled in triangle order, so every cell lists its triangles as the tree stores them.
  auto place = [&](Block* first, uint32_t slot, uint32_t tri) {
    Block& b = first[slot / 4];
    const uint32_t lane = slot % 4;
    const float* box = &boxes[size_t(tri) * 6];
    for (int a = 0; a < 3; ++a) {
      b.lo[a][lane] = box[a];
      b.hi[a][lane] = box[3 + a];
    }
    b.tri[lane] = tri;
  };
  std::fill(counts.begin(), counts.end(), 0u);
  for (size_t i = 0, w = 0; i < n; ++i) {
    if (w < wide.size() && wide[w] == i) {
      place(&blocks_[wideFirst_], uint32_t(w), uint32_t(i));
      ++w;
      continue;
    }
    int x0, x1, z0, z1;
    const float* box = &boxes[i * 6];
    cellRange(box, x0, x1, z0, z1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const size_t c = size_t(z) * size_t(cellsX_) + size_t(x);
        Cell& cellRef = cells_[c];
        if (cellRef.blocks == kCrowded) continue;
        place(&blocks_[cellRef.first], counts[c]++, uint32_t(i));
        cellRef.yLo = std::min(cellRef.yLo, box[1]);
        cellRef.yHi = std::max(cellRef.yHi, box[4]);
      }
  }

  spansX_ = (cellsX_ + kSpanCells - 1) / kSpanCells;
  const int spansZ = (cellsZ_ + kSpanCells - 1) / kSpanCells;
  spans_.assign(size_t(spansX_) * size_t(spansZ), Span{INFINITY, -INFINITY});
  for (int z = 0; z < cellsZ_; ++z)
    for (int x = 0; x < cellsX_; ++x) {
      const Cell& cellRef = cells_[size_t(z) * size_t(cellsX_) + size_t(x)];
      Span& span = spans_[size_t(z / kSpanCells) * size_t(spansX_) + size_t(x / kSpanCells)];
      const bool crowded = cellRef.blocks == kCrowded;
      span.yLo = std::min(span.yLo, crowded ? -INFINITY : cellRef.yLo);
      span.yHi = std::max(span.yHi, crowded ? INFINITY : cellRef.yHi);
    }
}

StaticRayIndex::GridInfo StaticRayIndex::gridInfo() const {
  GridInfo info;
  if (cells_.empty()) return info;
  info.cellsX = cellsX_;
  info.cellsZ = cellsZ_;
  info.cellSize = cellSize_;
  info.entries = (blocks_.size() - wideBlocks_) * 4;
  info.wideTriangles = wideCount_;
  info.crowdedCells = crowdedCount_;
  info.bytes = cells_.capacity() * sizeof(Cell) + blocks_.capacity() * sizeof(Block) +
               spans_.capacity() * sizeof(Span);
  return info;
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
  for (uint32_t i = node.first; i < node.first + node.count; ++i)
    b.grow(scratch_[i].lo, scratch_[i].hi);
  float extent, reach;
  b.extentAndReach(extent, reach);
  const float pad = boxPad(extent, reach);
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
  for (uint32_t i = first; i < first + count; ++i) cb.grow(scratch_[i].c);
  int bestAxis = -1, bestSplit = 0;
  float bestCost = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = cb.lo[axis], span = cb.hi[axis] - cb.lo[axis];
    if (!(span > 0.0f)) continue;
    std::array<Box, kBins> boxes;
    std::array<uint32_t, kBins> counts{};
    const float scale = float(kBins) / span;
    for (uint32_t i = first; i < first + count; ++i) {
      const BuildTri& t = scratch_[i];
      const int bin = std::min(kBins - 1, int((t.c[axis] - lo) * scale));
      ++counts[size_t(bin)];
      boxes[size_t(bin)].grow(t.lo, t.hi);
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
      const int bin = std::min(kBins - 1, int((scratch_[i].c[bestAxis] - lo) * scale));
      if (bin < bestSplit) {
        ++i;
      } else {
        --j;
        std::swap(tris_[i], tris_[j]);
        std::swap(scratch_[i], scratch_[j]);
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

/// The segment as the tests need it: both ends, the direction (to - from), how far from the
/// origin it reaches (for rounding margins) and, once slabs() ran, the reciprocal direction
/// the box tests use.
struct StaticRayIndex::Segment {
  float from[3], to[3], d[3], inv[3];
  float reach = 0.0f;
  bool finite = true;  ///< no end has an infinite or undefined coordinate
  bool hasSlabs = false;
#if defined(__SSE2__)
  __m128 from4[3], inv4[3];
#endif

  Segment(const Vec3& a, const Vec3& b) {
    from[0] = a.x, from[1] = a.y, from[2] = a.z;
    to[0] = b.x, to[1] = b.y, to[2] = b.z;
    for (int k = 0; k < 3; ++k) {
      d[k] = to[k] - from[k];
      reach = std::max({reach, std::fabs(from[k]), std::fabs(to[k])});
      finite = finite && std::isfinite(from[k]) && std::isfinite(to[k]);
    }
  }
  void slabs() {
    if (hasSlabs) return;
    hasSlabs = true;
    for (int k = 0; k < 3; ++k) {
      // A tiny stand-in for zero keeps the slab products finite (no 0 * inf).
      const float dk = std::fabs(d[k]) < 1e-30f ? std::copysign(1e-30f, d[k]) : d[k];
      inv[k] = 1.0f / dk;
#if defined(__SSE2__)
      from4[k] = _mm_set1_ps(from[k]);
      inv4[k] = _mm_set1_ps(inv[k]);
#endif
    }
  }
};

template <bool kNoteTies>
inline void StaticRayIndex::triangleHit(const Tri& tri, const Segment& s, Closest& c) const {
  const float* from = s.from;
  const float* to = s.to;
  const float* d = s.d;
  // Signed distances (times |n|) of both ends from the triangle's plane.
  const float a[3] = {from[0] - tri.v0[0], from[1] - tri.v0[1], from[2] - tri.v0[2]};
  const float b[3] = {to[0] - tri.v0[0], to[1] - tri.v0[1], to[2] - tri.v0[2]};
  const float da = dot3(tri.n, a);
  const float db = dot3(tri.n, b);
  if (da * db >= 0.0f) return;  // same side, or an end on the plane
  const float t = da / (da - db);
  if (kNoteTies ? !(t <= c.best) : !(t < c.best)) return;
  // The crossing point relative to each corner.
  const float q[3] = {a[0] + d[0] * t, a[1] + d[1] * t, a[2] + d[2] * t};
  const float p0[3] = {-q[0], -q[1], -q[2]};
  const float p1[3] = {tri.e1[0] - q[0], tri.e1[1] - q[1], tri.e1[2] - q[2]};
  const float p2[3] = {tri.e2[0] - q[0], tri.e2[1] - q[1], tri.e2[2] - q[2]};
  const float tolerance = -kEdgeTolerance * dot3(tri.n, tri.n);
  float e[3];
  cross3(p0, p1, e);
  if (!(dot3(e, tri.n) >= tolerance)) return;
  cross3(p1, p2, e);
  if (!(dot3(e, tri.n) >= tolerance)) return;
  cross3(p2, p0, e);
  if (!(dot3(e, tri.n) >= tolerance)) return;
  if (kNoteTies && t == c.best) {
    // As near as the closest so far: the first one found stays.
    if (c.found && c.found != &tri) c.tie = t;
    return;
  }
  c.best = t;
  c.found = &tri;
  c.flip = da <= 0.0f;
}

void StaticRayIndex::leafHits(uint32_t first, uint32_t count, const Segment& s, Closest& c) const {
  for (uint32_t i = first; i < first + count; ++i) triangleHit<false>(tris_[i], s, c);
}

namespace {

/// Entry fractions of the segment from + t * inv^-1 into both boxes of a pair (lanes 0 and 1
/// of `box`), with the same arithmetic for each box as a one-box slab test: the per-axis
/// entry is the smaller of the two plane crossings, the exit the larger. Bit 0 / 1: left /
/// right entered no later than `best`.
template <class S>
inline unsigned enterPair(const float (&box)[3][4], const S& s, float best, float* t) {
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

void StaticRayIndex::treeHits(const Segment& s, Closest& c) const {
  if (nodes_.empty()) return;
  {
    float t0 = 0.0f, t1 = c.best;
    for (int a = 0; a < 3; ++a) {
      float n0 = (rootLo_[a] - s.from[a]) * s.inv[a];
      float n1 = (rootHi_[a] - s.from[a]) * s.inv[a];
      if (n0 > n1) std::swap(n0, n1);
      t0 = n0 > t0 ? n0 : t0;
      t1 = n1 < t1 ? n1 : t1;
    }
    if (!(t0 <= t1)) return;
  }
  struct Entry {
    Ref ref;
    float t;
  };
  Entry stack[2 * kMaxDepth + 4];
  int top = 0;
  Ref current = root_;
  for (;;) {
    if (current.count > 0) {
      leafHits(current.index, current.count, s, c);
    } else {
      const Pair& pair = pairs_[current.index];
      alignas(16) float t[4];
      const unsigned in = enterPair(pair.box, s, c.best, t);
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
      if (e.t < c.best) {
        current = e.ref;
        next = true;
        break;
      }
    }
    if (!next) break;
  }
}

void StaticRayIndex::batchHits(const uint32_t* cand, int count, const Segment& s,
                               Closest& c) const {
#if defined(__SSE2__)
  // The triangle test of triangleHit on four triangles at once, lane by lane the same
  // operations in the same order (so the same fractions); then the lanes in order as if
  // tested one after the other.
  static_assert(offsetof(Tri, v0) == 0 && offsetof(Tri, e1) == 12 && offsetof(Tri, e2) == 24 &&
                offsetof(Tri, n) == 36);
  __m128 r[3][4];
  for (int i = 0; i < 4; ++i) {
    const float* p = tris_[cand[i < count ? i : 0]].v0;
    r[0][i] = _mm_loadu_ps(p);
    r[1][i] = _mm_loadu_ps(p + 4);
    r[2][i] = _mm_loadu_ps(p + 8);
  }
  _MM_TRANSPOSE4_PS(r[0][0], r[0][1], r[0][2], r[0][3]);
  _MM_TRANSPOSE4_PS(r[1][0], r[1][1], r[1][2], r[1][3]);
  _MM_TRANSPOSE4_PS(r[2][0], r[2][1], r[2][2], r[2][3]);
  const __m128 v0[3] = {r[0][0], r[0][1], r[0][2]};
  const __m128 e1[3] = {r[0][3], r[1][0], r[1][1]};
  const __m128 e2[3] = {r[1][2], r[1][3], r[2][0]};
  const __m128 n[3] = {r[2][1], r[2][2], r[2][3]};
  auto dot = [](const __m128* x, const __m128* y) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x[0], y[0]), _mm_mul_ps(x[1], y[1])),
                      _mm_mul_ps(x[2], y[2]));
  };
  auto cross = [](const __m128* x, const __m128* y, __m128* out) {
    out[0] = _mm_sub_ps(_mm_mul_ps(x[1], y[2]), _mm_mul_ps(x[2], y[1]));
    out[1] = _mm_sub_ps(_mm_mul_ps(x[2], y[0]), _mm_mul_ps(x[0], y[2]));
    out[2] = _mm_sub_ps(_mm_mul_ps(x[0], y[1]), _mm_mul_ps(x[1], y[0]));
  };
  __m128 a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = _mm_sub_ps(_mm_set1_ps(s.from[k]), v0[k]);
    b[k] = _mm_sub_ps(_mm_set1_ps(s.to[k]), v0[k]);
  }
  const __m128 da = dot(n, a), db = dot(n, b);
  __m128 ok = _mm_cmplt_ps(_mm_mul_ps(da, db), _mm_setzero_ps());
  const __m128 t = _mm_div_ps(da, _mm_sub_ps(da, db));
  const __m128 sign = _mm_set1_ps(-0.0f);
  __m128 q[3], p0[3], p1[3], p2[3];
  for (int k = 0; k < 3; ++k) {
    q[k] = _mm_add_ps(a[k], _mm_mul_ps(_mm_set1_ps(s.d[k]), t));
    p0[k] = _mm_xor_ps(q[k], sign);
    p1[k] = _mm_sub_ps(e1[k], q[k]);
    p2[k] = _mm_sub_ps(e2[k], q[k]);
  }
  const __m128 tolerance = _mm_mul_ps(_mm_set1_ps(-kEdgeTolerance), dot(n, n));
  __m128 e[3];
  cross(p0, p1, e);
  ok = _mm_and_ps(ok, _mm_cmpge_ps(dot(e, n), tolerance));
  cross(p1, p2, e);
  ok = _mm_and_ps(ok, _mm_cmpge_ps(dot(e, n), tolerance));
  cross(p2, p0, e);
  ok = _mm_and_ps(ok, _mm_cmpge_ps(dot(e, n), tolerance));
  unsigned lanes = unsigned(_mm_movemask_ps(ok)) & ((1u << count) - 1u);
  if (!lanes) return;
  alignas(16) float ts[4], das[4];
  _mm_store_ps(ts, t);
  _mm_store_ps(das, da);
  while (lanes) {
    const int i = std::countr_zero(lanes);
    lanes &= lanes - 1;
    const Tri& tri = tris_[cand[i]];
    if (ts[i] < c.best) {
      c.best = ts[i];
      c.found = &tri;
      c.flip = das[i] <= 0.0f;
    } else if (ts[i] == c.best && c.found && c.found != &tri) {
      c.tie = ts[i];  // as near as the closest so far: the first one found stays
    }
  }
#else
  for (int i = 0; i < count; ++i) triangleHit<true>(tris_[cand[i]], s, c);
#endif
}

void StaticRayIndex::wideHits(const float* lo, const float* hi, const Segment& s,
                              Closest& c) const {
  // One by one: below a hit already found (the road over the ground) each is let go after
  // the first few steps of the test.
  for (uint32_t k = wideFirst_; k < wideFirst_ + wideBlocks_; ++k) {
    const Block& b = blocks_[k];
    for (int l = 0; l < 4; ++l) {
      bool inside = true;
      for (int a = 0; a < 3; ++a) inside = inside && b.lo[a][l] <= hi[a] && b.hi[a][l] >= lo[a];
      if (inside) triangleHit<true>(tris_[b.tri[l]], s, c);
    }
  }
}

void StaticRayIndex::blockHits(const Block* blocks, uint32_t count, const float* lo,
                               const float* hi, const Segment& s, Closest& c, Pending& p) const {
#if defined(__SSE2__)
  const __m128 lx = _mm_set1_ps(lo[0]), ly = _mm_set1_ps(lo[1]), lz = _mm_set1_ps(lo[2]);
  const __m128 hx = _mm_set1_ps(hi[0]), hy = _mm_set1_ps(hi[1]), hz = _mm_set1_ps(hi[2]);
#endif
  for (uint32_t k = 0; k < count; ++k) {
    const Block& b = blocks[k];
#if defined(__SSE2__)
    __m128 in =
        _mm_and_ps(_mm_cmple_ps(_mm_load_ps(b.lo[0]), hx), _mm_cmpge_ps(_mm_load_ps(b.hi[0]), lx));
    in = _mm_and_ps(in, _mm_cmple_ps(_mm_load_ps(b.lo[2]), hz));
    in = _mm_and_ps(in, _mm_cmpge_ps(_mm_load_ps(b.hi[2]), lz));
    in = _mm_and_ps(in, _mm_cmple_ps(_mm_load_ps(b.lo[1]), hy));
    in = _mm_and_ps(in, _mm_cmpge_ps(_mm_load_ps(b.hi[1]), ly));
    unsigned lanes = unsigned(_mm_movemask_ps(in));
#else
    unsigned lanes = 0;
    for (int l = 0; l < 4; ++l) {
      bool inside = true;
      for (int a = 0; a < 3; ++a) inside = inside && b.lo[a][l] <= hi[a] && b.hi[a][l] >= lo[a];
      lanes |= inside ? 1u << l : 0u;
    }
#endif
    while (lanes) {
      const int lane = std::countr_zero(lanes);
      lanes &= lanes - 1;
      p.cand[p.count++] = b.tri[lane];
      if (p.count == 4) {
        batchHits(p.cand, 4, s, c);
        p.count = 0;
      }
    }
  }
}

bool StaticRayIndex::gridHits(Segment& s, Closest& c) const {
  if (!s.finite) return false;
  // Rounding of the segment boxes, far below the triangle boxes' padding.
  const float margin = 1e-4f + 1e-6f * s.reach;
  auto boxOf = [&](float ta, float tb, float* lo, float* hi) {
    for (int a = 0; a < 3; ++a) {
      const float pa = s.from[a] + s.d[a] * ta, pb = s.from[a] + s.d[a] * tb;
      lo[a] = std::min(pa, pb) - margin;
      hi[a] = std::max(pa, pb) + margin;
    }
  };
  // Clamped first, so truncating is flooring.
  auto cellX = [&](float x) {
    return int(std::clamp((x - gridLo_[0]) * invCell_, 0.0f, float(cellsX_ - 1)));
  };
  auto cellZ = [&](float z) {
    return int(std::clamp((z - gridLo_[1]) * invCell_, 0.0f, float(cellsZ_ - 1)));
  };
  Pending p;
  auto flush = [&] {
    if (p.count > 0) batchHits(p.cand, p.count, s, c);
    p.count = 0;
  };

  {
    // Most rays (the wheels') stay within one cell: its triangles and the wide ones, tested
    // together. A box beside the grid lands in an edge cell, whose boxes it then misses.
    float lo[3], hi[3];
    boxOf(0.0f, c.best, lo, hi);
    const int x0 = cellX(lo[0]), z0 = cellZ(lo[2]);
    if (x0 == cellX(hi[0]) && z0 == cellZ(hi[2])) {
      const Cell& cell = cells_[size_t(z0) * size_t(cellsX_) + size_t(x0)];
      if (cell.blocks == kCrowded) return false;
      if (lo[1] <= cell.yHi && hi[1] >= cell.yLo)
        blockHits(&blocks_[cell.first], cell.blocks, lo, hi, s, c, p);
      flush();
      wideHits(lo, hi, s, c);
      return true;
    }
  }

  // The part of the segment over the grid's cells.
  s.slabs();
  float t0 = 0.0f, t1 = c.best;
  for (int k = 0; k < 2; ++k) {
    const int a = 2 * k;  // x, then z
    float n0 = (gridLo_[k] - s.from[a]) * s.inv[a];
    float n1 = (gridHi_[k] - s.from[a]) * s.inv[a];
    if (n0 > n1) std::swap(n0, n1);
    t0 = n0 > t0 ? n0 : t0;
    t1 = n1 < t1 ? n1 : t1;
  }
  if (!(t0 <= t1)) return true;  // passes beside every triangle
  int ix = cellX(s.from[0] + s.d[0] * t0), iz = cellZ(s.from[2] + s.d[2] * t0);
  {
    const int jx = cellX(s.from[0] + s.d[0] * t1), jz = cellZ(s.from[2] + s.d[2] * t1);
    if (std::abs(jx - ix) + std::abs(jz - iz) + 1 > kMaxWalk) return false;
  }
  {
    // Most feelers pass above everything on the cells under their box. Any triangle whose
    // box meets the segment's is listed in one of those cells, so when the box is wholly
    // above or below all of them the walk would test no triangle: only the wide ones are left.
    float lo[3], hi[3];
    boxOf(t0, t1, lo, hi);
    const int x0 = cellX(lo[0]) / kSpanCells, x1 = cellX(hi[0]) / kSpanCells;
    const int z0 = cellZ(lo[2]) / kSpanCells, z1 = cellZ(hi[2]) / kSpanCells;
    bool clear = true;
    for (int z = z0; z <= z1 && clear; ++z)
      for (int x = x0; x <= x1; ++x) {
        const Span& span = spans_[size_t(z) * size_t(spansX_) + size_t(x)];
        if (lo[1] <= span.yHi && hi[1] >= span.yLo) {
          clear = false;
          break;
        }
      }
    if (clear) {
      wideHits(lo, hi, s, c);
      return true;
    }
  }
  // Cell after cell in order along the segment, until the closest hit lies before the next.
  const int sx = s.d[0] > 0.0f ? 1 : (s.d[0] < 0.0f ? -1 : 0);
  const int sz = s.d[2] > 0.0f ? 1 : (s.d[2] < 0.0f ? -1 : 0);
  float ta = t0;
  for (int walked = 0;;) {
    const float nextX =
        sx == 0 ? INFINITY
                : (gridLo_[0] + float(ix + (sx > 0 ? 1 : 0)) * cellSize_ - s.from[0]) * s.inv[0];
    const float nextZ =
        sz == 0 ? INFINITY
                : (gridLo_[1] + float(iz + (sz > 0 ? 1 : 0)) * cellSize_ - s.from[2]) * s.inv[2];
    const float tb = std::min({nextX, nextZ, t1, c.best});
    const Cell& cell = cells_[size_t(iz) * size_t(cellsX_) + size_t(ix)];
    if (cell.blocks == kCrowded) return false;
    if (cell.blocks > 0) {
      float lo[3], hi[3];
      boxOf(ta, tb, lo, hi);
      if (lo[1] <= cell.yHi && hi[1] >= cell.yLo) {
        blockHits(&blocks_[cell.first], cell.blocks, lo, hi, s, c, p);
        flush();
      }
    }
    if (tb >= std::min(t1, c.best)) break;
    if (nextX <= nextZ) {
      ix += sx;
      if (ix < 0 || ix >= cellsX_) break;
    } else {
      iz += sz;
      if (iz < 0 || iz >= cellsZ_) break;
    }
    ta = tb;
    if (++walked > kMaxWalk + 2) return false;  // rounding kept the walk going: ask the tree
  }
  // Then the few wide triangles (the ground), which mostly lie below what the cells hold.
  if (wideBlocks_ > 0) {
    float lo[3], hi[3];
    boxOf(t0, std::min(t1, c.best), lo, hi);
    wideHits(lo, hi, s, c);
  }
  return true;
}

bool StaticRayIndex::report(const Closest& c, Hit& hit) const {
  if (!c.found) return false;
  const Tri* found = c.found;
  // Turning a vector round commutes with normalizing it, bit for bit.
  const float sign = c.flip ? -1.0f : 1.0f;
  hit.fraction = c.best;
  hit.normal = Vec3{found->unit[0] * sign, found->unit[1] * sign, found->unit[2] * sign};
  hit.owner = found->owner;
  hit.triangle = found->index;
  return true;
}

bool StaticRayIndex::raycast(const Vec3& from, const Vec3& to, float maxFraction, Hit& hit) const {
  if (tris_.empty() || !(maxFraction > 0.0f)) return false;
  // A segment beside the root's box (the feelers over a flat track pass above it) meets no
  // triangle: every crossing lies well inside that box.
  if (std::min(from.y, to.y) > rootHi_[1] || std::max(from.y, to.y) < rootLo_[1] ||
      std::min(from.x, to.x) > rootHi_[0] || std::max(from.x, to.x) < rootLo_[0] ||
      std::min(from.z, to.z) > rootHi_[2] || std::max(from.z, to.z) < rootLo_[2])
    return false;
  Segment s(from, to);
  Closest c;
  c.best = maxFraction;
  if (cells_.empty() || !gridHits(s, c) || c.tie == c.best) {
    // The tree answers alone: so does it when the nearest crossing is shared by two
    // triangles, where which one wins depends on the order they are met in.
    c = Closest{};
    c.best = maxFraction;
    s.slabs();
    treeHits(s, c);
  }
  return report(c, hit);
}

bool StaticRayIndex::raycastTree(const Vec3& from, const Vec3& to, float maxFraction,
                                 Hit& hit) const {
  if (tris_.empty() || !(maxFraction > 0.0f)) return false;
  Segment s(from, to);
  s.slabs();
  Closest c;
  c.best = maxFraction;
  treeHits(s, c);
  return report(c, hit);
}

}  // namespace racer
