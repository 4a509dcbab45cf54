#pragma once
// GpuResources: the renderer's caches of uploaded meshes and textures, keyed by the
// CPU object and checked against its version. Entries unused for a while are freed
// (meshes made in code come and go with their objects). A render texture gets a
// framebuffer with a colour texture and a depth buffer of its size; texture() of it is
// that colour texture (black until a camera draws into it).
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/gpu_mesh.h"

namespace racer {

class Mesh;
class Texture;

class GpuResources {
 public:
  GpuResources();
  ~GpuResources();
  GpuResources(const GpuResources&) = delete;
  GpuResources& operator=(const GpuResources&) = delete;

  /// The uploaded copy of `mesh`, uploading it when new or changed.
  const GpuMesh& mesh(const Mesh& mesh);
  /// The GL texture of `texture` (uploaded with mipmaps on first use or after a change).
  unsigned texture(const Texture& texture);
  struct RenderTarget {
    unsigned framebuffer = 0;
    unsigned color = 0;  ///< the GL texture images and materials sample
    unsigned depth = 0;  ///< depth renderbuffer
    int width = 0, height = 0;
  };
  /// The framebuffer of a render texture at its current size (re-made after a resize).
  const RenderTarget& renderTarget(const Texture& texture);
  /// A 1x1 white texture for materials without one.
  unsigned whiteTexture() const { return white_; }

  /// Frees what was not used during the last `frames` calls of endFrame.
  void endFrame(uint64_t keepFrames = 300);
  size_t meshCount() const { return meshes_.size(); }

 private:
  struct MeshEntry {
    std::unique_ptr<GpuMesh> gpu;
    uint64_t lastUsed = 0;
    std::weak_ptr<const void> owner;  // set once the mesh's CPU copy was released
  };
  struct TextureEntry {
    unsigned id = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
    RenderTarget target;  // render textures only (target.color is id)
  };
  static void release(TextureEntry& e);
  std::unordered_map<const Mesh*, MeshEntry> meshes_;
  std::unordered_map<const Texture*, TextureEntry> textures_;
  unsigned white_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace racer
