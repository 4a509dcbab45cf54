#pragma once
// ShaderSources: the renderer's GLSL, written once for OpenGL 3.3 core and OpenGL ES 3.0
// (ShaderProgram adds the version line). Vertex inputs use fixed locations:
//   0 position, 1 normal, 2 uv, 3 colour.
#include <string>

namespace racer {

class ShaderSources {
 public:
  /// Lit surfaces: sun with shadow map, sky ambient and reflection, fog, emission.
  /// `shadowFilter`: 0 no shadow look-ups, 1 four filtered taps, 2 a 3x3 grid (soft edges).
  static std::string litVertex();
  static std::string litFragment(int shadowFilter);
  /// Depth-only pass into the sun's shadow map.
  static std::string depthVertex();
  static std::string depthFragment();
  /// Full-screen sky gradient with a sun disc.
  static std::string skyVertex();
  static std::string skyFragment();
  /// World-space sprites and ribbons (particles, trails) with vertex colours and fog.
  static std::string spriteVertex();
  static std::string spriteFragment();
};

}  // namespace racer
