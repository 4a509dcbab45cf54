/*
 * Keeps the GL copies of meshes and textures, made on first use and found again by the address of
 * the source object. A differing version number makes the next request rebuild the copy, and each
 * request stamps the entry with the current frame. The end-of-frame call advances that frame count
 * and now and then drops entries that have gone unused for too long. Render textures share the
 * texture table but also carry a framebuffer and a depth buffer. A current GL context is needed
 * from construction to destruction.
 */
#include "platform/render/gpu_resources.h"

#include <algorithm>

#include "platform/render/gl.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace racer {

GpuResources::GpuResources() {
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps, and this texture has a single level, so it would
  // count as incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuResources::~GpuResources() {
  for (auto& [_, t] : textures_) release(t);
  if (white_) glDeleteTextures(1, &white_);
}

const GpuMesh& GpuResources::mesh(const Mesh& mesh) {
  MeshEntry& e = meshes_[&mesh];
  if (!e.gpu) e.gpu = std::make_unique<GpuMesh>();
  // A fresh GpuMesh reports version 0, so the first upload relies on the mesh having a different
  // version.
  if (e.gpu->version() != mesh.version()) {
    e.gpu->upload(mesh);
    if (mesh.releaseAfterUpload) {
      // The mesh objects the renderer draws are the game's own (not const); only the view
      // handed to the renderer is.
      const_cast<Mesh&>(mesh).releaseCpuCopy();
      e.owner = mesh.lifetime();
    }
  }
  e.lastUsed = frame_;
  return *e.gpu;
}

// Leaves the entry zeroed, so it can be released twice or filled again. The target's colour is the
// same GL texture as e.id and is therefore deleted only once.
void GpuResources::release(TextureEntry& e) {
  if (e.target.framebuffer) glDeleteFramebuffers(1, &e.target.framebuffer);
  if (e.target.depth) glDeleteRenderbuffers(1, &e.target.depth);
  if (e.id) glDeleteTextures(1, &e.id);
  e.id = 0;
  e.target = {};
}

const GpuResources::RenderTarget& GpuResources::renderTarget(const Texture& texture) {
  TextureEntry& e = textures_[&texture];
  e.lastUsed = frame_;
  // A changed version rebuilds the texture, depth buffer and framebuffer together, since their
  // sizes must match.
  if (e.target.framebuffer && e.version == texture.version()) return e.target;
  release(e);
  const int w = std::max(1, texture.width()), h = std::max(1, texture.height());
  glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &e.target.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, e.target.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glGenFramebuffers(1, &e.target.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, e.target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.id, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, e.target.depth);
  // Black until a camera draws: a texture nobody drew into never shows old memory.
  glViewport(0, 0, w, h);
  // Clearing obeys the scissor box, so a leftover one would keep part of the texture from turning
  // black.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  e.target.color = e.id;
  e.target.width = w;
  e.target.height = h;
  e.version = texture.version();
  return e.target;
}

unsigned GpuResources::texture(const Texture& texture) {
  if (texture.isRenderTexture()) {
    // Made here when an image shows it before any camera drew into it.
    auto it = textures_.find(&texture);
    if (it != textures_.end() && it->second.target.framebuffer && it->second.version == texture.version()) {
      it->second.lastUsed = frame_;
      return it->second.id;
    }
    // Making the target ends with framebuffer 0 bound and the viewport set to the texture's size.
    // This can happen in the middle of another drawing, so both are saved here and put back
    // afterwards.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const unsigned id = renderTarget(texture).color;
    glBindFramebuffer(GL_FRAMEBUFFER, unsigned(bound));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return id;
  }
  TextureEntry& e = textures_[&texture];
  e.lastUsed = frame_;
  if (e.id && e.version == texture.version()) return e.id;
  const Image& image = texture.image();
  // No version is recorded for an empty image, so later calls look at it again and upload it once
  // it has pixels.
  if (image.empty()) return white_;
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Images are stored from the top row; uv (0, 0) is the bottom-left corner.
  Image flipped = image;
  flipped.flipVertically();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, flipped.pixels().data());
  // The minifying filter below reads mipmaps, so they have to be rebuilt after every upload of the
  // base level.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  e.version = texture.version();
  return e.id;
}

// Sweeps only on every 60th frame, so an entry can outlive keepFrames a little. With keepFrames
// 300 and a last use in frame 10, the sweep at 300 keeps it (290) and the one at 360 drops it
// (350).
void GpuResources::endFrame(uint64_t keepFrames) {
  ++frame_;
  if (frame_ % 60 != 0) return;
  // A mesh whose CPU copy is gone cannot be uploaded again: its copy stays while it exists.
  std::erase_if(meshes_, [&](const auto& kv) {
    return frame_ - kv.second.lastUsed > keepFrames && kv.second.owner.expired();
  });
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > keepFrames) {
      // Erasing a texture entry does not free its GL objects, so they are released first. Meshes
      // need no such step because GpuMesh deletes its own buffers.
      release(it->second);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace racer
