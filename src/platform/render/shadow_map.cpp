/*
 * Owns the depth texture and its framebuffer, and works out the matrix that maps the world onto
 * them. A shadow pass calls ensure() before begin(), then draws the casters with the matrix from
 * fit(). The mapSize given to fit() has to equal the map's size, or its snapping steps would not
 * be whole texels.
 */
#include "platform/render/shadow_map.h"

#include <cmath>

#include "platform/math/quat.h"
#include "platform/render/gl.h"

namespace racer {

ShadowMap::~ShadowMap() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
}

void ShadowMap::ensure(int size) {
  if (size == size_ && texture_) return;
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes lookups through sampler2DShadow return the outcome of "reference depth <= stored depth"
  // in place of the depth, as litFragment expects.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  // With no colour attachment, desktop GL may call the framebuffer incomplete unless drawing and
  // reading colour are turned off.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  size_ = size;
}

void ShadowMap::begin() {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  // A scissor left on by earlier drawing would limit the clear to its rectangle.
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
}

Mat4 ShadowMap::fit(const Vec3& lightDir, const Vec3& eye, const Vec3& forward, const Vec3& right,
                    const Vec3& up, float fovY, float aspect, float nearZ, float farZ, int mapSize,
                    float* depthRange) {
  // Bounding sphere of the view slice: its size depends only on the lens, so the box keeps
  // its size while the camera turns.
  const float t = std::tan(fovY * mathf::kDeg2Rad * 0.5f);
  Vec3 corners[8];
  int k = 0;
  for (float d : {nearZ, farZ})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f})
        corners[k++] = eye + forward * d + right * (sx * d * t * aspect) + up * (sy * d * t);
  Vec3 centre = Vec3::zero();
  for (const Vec3& c : corners) centre += c;
  centre /= 8.0f;
  float radius = 0.0f;
  for (const Vec3& c : corners) radius = std::fmax(radius, Vec3::distance(c, centre));
  // Whole metres absorb rounding noise in the corners, which would otherwise change the texel size
  // from frame to frame.
  radius = std::ceil(radius);

  const Vec3 dir = lightDir.normalized();
  // lookAt needs an up axis that is not parallel to the light, so a sun within about 8 degrees of
  // vertical uses forward.
  const Vec3 worldUp = std::fabs(dir.y) > 0.99f ? Vec3::forward() : Vec3::up();
  // Looking from the origin, not from the camera, keeps the texel grid fixed in the world while
  // the box moves.
  const Mat4 view = Mat4::lookAt(Vec3::zero(), dir, worldUp);
  Vec3 c = view.multiplyPoint3x4(centre);
  // With radius 64 and a 2048 map a texel is 0.0625 m, so c.x = 10.1 snaps down to 10.0625.
  const float texel = 2.0f * radius / float(mapSize);
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // Casters up to 150 m towards the sun still throw shadows into the box.
  if (depthRange) *depthRange = 2.0f * radius + 150.0f;
  const Mat4 proj = Mat4::orthographic(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                       c.z - radius - 150.0f, c.z + radius);
  return proj * view;
}

}  // namespace racer
