#pragma once
// ShadowMap: the sun's depth map and the light-space box it covers. The box is fitted
// around the part of the camera's view within the shadow distance and moves in whole
// texels, so shadows do not shimmer as the camera moves.
#include "platform/math/mat4.h"
#include "platform/math/vec3.h"

namespace racer {

class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  /// Makes the map `size` texels square (re-creating it when the size changes).
  void ensure(int size);
  int size() const { return size_; }
  unsigned texture() const { return texture_; }
  /// Binds the map's framebuffer and viewport and clears its depth.
  void begin();

  /// World to light clip space for a sun shining along `lightDir`, covering a view from
  /// `eye` along the unit axes `forward`/`right`/`up` with the given vertical field of
  /// view (degrees), aspect and depth range [nearZ, farZ] (m). `depthRange` receives the
  /// length (m) of the box along the light.
  static Mat4 fit(const Vec3& lightDir, const Vec3& eye, const Vec3& forward, const Vec3& right,
                  const Vec3& up, float fovY, float aspect, float nearZ, float farZ, int mapSize,
                  float* depthRange = nullptr);

 private:
  unsigned fbo_ = 0;
  unsigned texture_ = 0;
  int size_ = 0;
};

}  // namespace racer
