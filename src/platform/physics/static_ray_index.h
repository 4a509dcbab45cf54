#pragma once
// StaticRayIndex: a bounding volume hierarchy over the triangles of the world's
// static meshes (the track's road, barriers, embankments and ground), for ray
// casts that do not have to go through Bullet's broadphase and per-mesh trees.
//
// The physics world fills it with world-space triangles, each tagged with the
// owner it came from, builds it once, and asks it first on every ray cast; only
// the few other objects (cars, triggers, boxes) still go to Bullet.
//
// Beside the hierarchy sits a uniform grid over the ground plane (x and z): each
// cell lists the triangles whose boxes reach into it, with those boxes packed four
// at a time. Short rays (the wheels' casts down, the opponents' feelers) walk the
// few cells under them in order of distance and stop once the closest hit lies
// before the next cell; rays that cross many cells, or a cell crowded with
// triangles, go down the hierarchy instead. Both ways give the same hit.
//
// The triangle test is the one Bullet uses for its triangle meshes, so both
// paths report the same surfaces:
//   * double-sided: a triangle is hit from either side;
//   * a segment that starts or ends exactly on a triangle's plane does not hit it;
//   * points a hair outside an edge still count (1e-4 of the triangle's height);
//   * the reported normal is the face normal turned towards the ray's start;
//   * only hits strictly nearer than the current closest one are taken, so of two
//     crossings at exactly the same fraction (a ray through an edge that two coplanar
//     triangles share) the one the hierarchy meets first wins; the grid hands such rays
//     to the hierarchy, so both ways pick the same triangle.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/vec3.h"

namespace racer {

class StaticRayIndex {
 public:
  struct Hit {
    float fraction = 1.0f;  ///< along the segment (0 = start, 1 = end)
    Vec3 normal;            ///< unit face normal, facing the segment's start
    uint32_t owner = 0;     ///< owner tag given to addTriangles
    uint32_t triangle = 0;  ///< triangle number within that owner's mesh
  };

  /// Drops every triangle (the index is empty and built).
  void clear();
  /// Adds `indexCount / 3` triangles over world-space `vertices`. Degenerate triangles
  /// (no area) are left out: they can never be hit.
  void addTriangles(const Vec3* vertices, size_t vertexCount, const uint32_t* indices,
                    size_t indexCount, uint32_t owner);
  /// Builds the hierarchy over everything added since the last clear().
  void build();

  /// The nearest triangle crossed by the segment from -> to strictly before
  /// `maxFraction` (<= 1). False when none.
  bool raycast(const Vec3& from, const Vec3& to, float maxFraction, Hit& hit) const;
  /// The same through the hierarchy alone (what raycast falls back to; for comparisons).
  bool raycastTree(const Vec3& from, const Vec3& to, float maxFraction, Hit& hit) const;

  size_t triangleCount() const { return tris_.size(); }
  size_t nodeCount() const { return nodes_.size(); }
  bool built() const { return built_; }

  /// What the grid looks like after build(); all zero when there is none.
  struct GridInfo {
    int cellsX = 0, cellsZ = 0;  ///< cells along x and z
    float cellSize = 0.0f;       ///< edge of a square cell (m)
    size_t entries = 0;          ///< triangle references over all cells (padding lanes too)
    size_t wideTriangles = 0;    ///< triangles too wide for cells, tested by every grid ray
    size_t crowdedCells = 0;     ///< cells whose rays go down the hierarchy instead
    size_t bytes = 0;            ///< memory the grid holds
  };
  GridInfo gridInfo() const;

 private:
  struct Node {
    float lo[3];
    uint32_t first;  ///< leaf: first triangle; inner: left child (right = first + 1)
    float hi[3];
    uint32_t count;  ///< triangles in a leaf; 0 for inner nodes
  };
  struct Tri {
    float v0[3], e1[3], e2[3], n[3];  ///< corner, two edges from it, e1 x e2
    uint32_t owner, index;
    float unit[3];  ///< n normalized (what a hit reports, turned towards the segment's start)
  };
  /// One reference to a node of the hierarchy: a leaf's triangles, or an inner node's pair
  /// of children.
  struct Ref {
    uint32_t index;  ///< leaf: first triangle; inner: its entry in pairs_
    uint32_t count;  ///< triangles of a leaf; 0 for an inner node
  };
  /// The two children of an inner node in one cache line, laid out for testing both boxes
  /// at once: per axis the left and right low sides, then the left and right high sides.
  struct alignas(64) Pair {
    float box[3][4];
    Ref child[2];
  };

  /// Triangle references of one grid cell (or of the wide list), four to a block: per
  /// axis the low sides of the four padded triangle boxes, then the high sides. Unused
  /// lanes have empty boxes.
  struct alignas(16) Block {
    float lo[3][4];
    float hi[3][4];
    uint32_t tri[4];  ///< positions in tris_
  };
  struct Cell {
    uint32_t first;   ///< first block in blocks_
    uint32_t blocks;  ///< blocks of the cell; kCrowded: rays here use the hierarchy
    float yLo, yHi;   ///< height range of the cell's triangle boxes
  };
  /// Height range of the triangle boxes over a square of cells (unbounded when one of them
  /// is crowded): a segment wholly above or below it crosses none of those cells' triangles.
  struct Span {
    float yLo, yHi;
  };
  /// The closest crossing so far.
  struct Closest {
    float best;  ///< its fraction (starts at maxFraction)
    const Tri* found = nullptr;
    bool flip = false;  ///< the segment starts on the side the normal points away from
    float tie = -1.0f;  ///< grid: the last fraction another triangle was crossed at too
  };
  struct Segment;

  void subdivide(uint32_t node, int depth);
  void setBounds(Node& node) const;
  Ref flatten(uint32_t node);
  void buildGrid();
  template <bool kNoteTies>
  void triangleHit(const Tri& tri, const Segment& seg, Closest& c) const;
  void leafHits(uint32_t first, uint32_t count, const Segment& seg, Closest& c) const;
  /// The triangle test on `count` (1..4) triangles (positions in tris_) at once.
  void batchHits(const uint32_t* cand, int count, const Segment& seg, Closest& c) const;
  /// Triangles waiting for batchHits.
  struct Pending {
    uint32_t cand[4];
    int count = 0;
  };
  /// Queues the triangles of `blocks` whose boxes overlap lo..hi, testing every four.
  void blockHits(const Block* blocks, uint32_t count, const float* lo, const float* hi,
                 const Segment& seg, Closest& c, Pending& p) const;
  /// The wide triangles whose boxes overlap lo..hi.
  void wideHits(const float* lo, const float* hi, const Segment& seg, Closest& c) const;
  void treeHits(const Segment& seg, Closest& c) const;  ///< seg.slabs() first
  /// False when the grid cannot answer this segment (the hierarchy must).
  bool gridHits(Segment& seg, Closest& c) const;
  bool report(const Closest& c, Hit& hit) const;

  std::vector<Tri> tris_;
  std::vector<Node> nodes_;  ///< the hierarchy as built (root first)
  std::vector<Pair> pairs_;  ///< the same for traversal, in depth-first order
  Ref root_{0, 0};
  float rootLo_[3] = {0, 0, 0}, rootHi_[3] = {0, 0, 0};
  /// Build scratch per triangle (kept in the order of tris_): its centroid and its box.
  struct BuildTri {
    float c[3], lo[3], hi[3];
  };
  std::vector<BuildTri> scratch_;
  bool built_ = true;

  // The grid (no cells: none).
  std::vector<Cell> cells_;    ///< row by row along x, z rows
  std::vector<Block> blocks_;  ///< every cell's blocks, then the wide triangles'
  uint32_t wideFirst_ = 0, wideBlocks_ = 0;
  int cellsX_ = 0, cellsZ_ = 0;
  std::vector<Span> spans_;  ///< row by row along x, z rows, kSpanCells cells a side
  int spansX_ = 0;
  float gridLo_[2] = {0, 0}, gridHi_[2] = {0, 0};  ///< x and z extent of the cells
  float cellSize_ = 1.0f, invCell_ = 1.0f;
  size_t wideCount_ = 0, crowdedCount_ = 0;
};

}  // namespace racer
