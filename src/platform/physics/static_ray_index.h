#pragma once
// StaticRayIndex: a bounding volume hierarchy over the triangles of the world's
// static meshes (the track's road, barriers, embankments and ground), for ray
// casts that do not have to go through Bullet's broadphase and per-mesh trees.
//
// The physics world fills it with world-space triangles, each tagged with the
// owner it came from, builds it once, and asks it first on every ray cast; only
// the few other objects (cars, triggers, boxes) still go to Bullet.
//
// The triangle test is the one Bullet uses for its triangle meshes, so both
// paths report the same surfaces:
//   * double-sided: a triangle is hit from either side;
//   * a segment that starts or ends exactly on a triangle's plane does not hit it;
//   * points a hair outside an edge still count (1e-4 of the triangle's height);
//   * the reported normal is the face normal turned towards the ray's start;
//   * only hits strictly nearer than the current closest one are taken.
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

  size_t triangleCount() const { return tris_.size(); }
  size_t nodeCount() const { return nodes_.size(); }
  bool built() const { return built_; }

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

  void subdivide(uint32_t node, int depth);
  void setBounds(Node& node) const;
  Ref flatten(uint32_t node);
  void leafHits(const Ref& leaf, const float* from, const float* to, const float* d, float& best,
                const Tri*& found, bool& flip) const;

  std::vector<Tri> tris_;
  std::vector<Node> nodes_;  ///< the hierarchy as built (root first)
  std::vector<Pair> pairs_;  ///< the same for traversal, in depth-first order
  Ref root_{0, 0};
  float rootLo_[3] = {0, 0, 0}, rootHi_[3] = {0, 0, 0};
  std::vector<float> centroids_;  ///< build scratch, 3 per triangle
  bool built_ = true;
};

}  // namespace racer
