/*
 * Uploads meshes and textures on demand and returns the cached copy while its version matches.
 * Each lookup stamps the entry with the current frame number, and endFrame() advances that number
 * and uses the stamps to find stale entries. The constructor and destructor make OpenGL calls, so
 * both need a current context.
 */
#include "platform/render/gpu_resources.h"

#include "platform/render/gl.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace racer {

GpuResources::GpuResources() {
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps, which this texture does not have; without this
  // it would be incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuResources::~GpuResources() {
  for (auto& [_, t] : textures_) glDeleteTextures(1, &t.id);
  if (white_) glDeleteTextures(1, &white_);
}

const GpuMesh& GpuResources::mesh(const Mesh& mesh) {
  MeshEntry& e = meshes_[&mesh];
  if (!e.gpu) e.gpu = std::make_unique<GpuMesh>();
  if (e.gpu->version() != mesh.version()) e.gpu->upload(mesh);
  e.lastUsed = frame_;
  // The GpuMesh lives behind a pointer, so this reference survives map growth, until endFrame()
  // erases the entry.
  return *e.gpu;
}

unsigned GpuResources::texture(const Texture& texture) {
  TextureEntry& e = textures_[&texture];
  e.lastUsed = frame_;
  if (e.id && e.version == texture.version()) return e.id;
  const Image& image = texture.image();
  // An empty image yields the shared white texture. The version is not recorded, so the image is
  // looked at again on the next call.
  if (image.empty()) return white_;
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Images are stored from the top row; uv (0, 0) is the bottom-left corner.
  Image flipped = image;
  // Flipping a copy leaves the CPU image in its own row order.
  flipped.flipVertically();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, flipped.pixels().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  e.version = texture.version();
  return e.id;
}

void GpuResources::endFrame(uint64_t keepFrames) {
  ++frame_;
  // Sweeps run on every 60th call. With keepFrames 300, an entry last used at frame 10 survives
  // the sweep at 300 (age 290) and goes at 360 (age 350).
  if (frame_ % 60 != 0) return;
  std::erase_if(meshes_, [&](const auto& kv) { return frame_ - kv.second.lastUsed > keepFrames; });
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > keepFrames) {
      // Erasing the entry does not free the texture, because the entry holds a bare name. Mesh
      // entries free theirs through GpuMesh's destructor.
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace racer
