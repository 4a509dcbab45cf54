#pragma once
// MeshPrimitives: the built-in meshes, centred on the origin.
//   cube      1 m box, 24 vertices (4 per face, flat normals)
//   sphere    0.5 m radius, latitude/longitude grid
//   cylinder  0.5 m radius, 2 m tall along Y, with caps
//   plane     10 x 10 m in XZ facing +Y, 10 x 10 cells
//   quad      1 x 1 m in XY facing -Z (towards a camera that looks along +Z)
// Every primitive has unit normals, uvs and white colours.
#include <memory>
#include <string_view>

#include "platform/render/mesh.h"

namespace racer {

class MeshPrimitives {
 public:
  static std::unique_ptr<Mesh> cube();
  /// segments (>= 3) around, rings (>= 2) from pole to pole.
  static std::unique_ptr<Mesh> sphere(int segments = 32, int rings = 16);
  static std::unique_ptr<Mesh> cylinder(int segments = 24);
  /// cells (>= 1) along each side.
  static std::unique_ptr<Mesh> plane(int cells = 10);
  static std::unique_ptr<Mesh> quad();
  /// The primitive called `name` ("cube", "sphere", "cylinder", "plane", "quad"), or null.
  static std::unique_ptr<Mesh> byName(std::string_view name);
};

}  // namespace racer
