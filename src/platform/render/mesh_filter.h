#pragma once
// MeshFilter: which mesh an object shows (drawn by the MeshRenderer beside it).
//
// Scene file: {"type": "MeshFilter", "mesh": "cube"} names a built-in primitive or a mesh
// asset (assets/meshes/<name>.json), shared by every filter that names it.
// Code that builds its own geometry (the track, car bodies) hands it over with
// setMesh(); such a mesh belongs to this filter and is not written to scene files.
#include <memory>

#include "platform/assets/asset.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace racer {

class MeshFilter : public Component {
 public:
  AssetRef<Mesh> mesh;  ///< shared mesh by name (used when no own mesh was set)

  /// The mesh drawn: the own mesh if set, else the shared one, else null.
  Mesh* currentMesh() const { return own_ ? own_.get() : mesh.get(); }
  /// Gives the filter a mesh made in code (null drops it and falls back to `mesh`).
  void setMesh(std::shared_ptr<Mesh> ownMesh);
  const std::shared_ptr<Mesh>& ownMesh() const { return own_; }

  template <class V>
  void reflect(V& v) {
    v("mesh", mesh);
  }
  RACER_REFLECT()

 private:
  std::shared_ptr<Mesh> own_;
};

}  // namespace racer
