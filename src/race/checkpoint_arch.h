#pragma once
// CheckpointArch: the gate that marks the player's next checkpoint: two posts beside the road
// and a chequered banner across it, as wide as the checkpoint's trigger box (the BoxCollider of
// the object's parent) unless given a width. Built before its first frame, shared by every
// gate of the same size. Visual only: it collides with nothing.
// Under a race manager (the checkpoint is a child of its object) the gate is drawn only while
// its checkpoint is the player's target, so one gate shows the way from the very first lap; the
// race manager's own showing and hiding of the marker object still applies on top.
//
// Template: {"name": "Marker", "components": [{"type": "CheckpointArch", "height": 5.5,
//            "ground": -2.5}]}
// ground is where the road lies in the object's own space: checkpoints stand 2.5 m above it.
// The mesh has two sub-meshes: posts, then the banner (whose colours are in its vertices).
#include "platform/scene/behaviour.h"

#include "platform/scene/ref.h"

namespace racer {

class Mesh;
class MeshRenderer;
class RaceManager;

class CheckpointArch : public Behaviour {
 public:
  float width = 0;       ///< distance between the posts' centres (m; 0 = the trigger's width)
  float height = 5.5f;   ///< the banner's top above the road (m, 2..20)
  float ground = -2.5f;  ///< the road's height in the object's own space (m)

  template <class V>
  void reflect(V& v) {
    v("width", width)("height", height)("ground", ground);
  }
  RACER_REFLECT()

  void onStart() override;
  void onLateUpdate() override;

  /// The arch's mesh for a span and height (shared; tests).
  static const Mesh& meshFor(float width, float height, float ground);

 private:
  Ref<MeshRenderer> renderer_;
  Ref<RaceManager> manager_;
};

}  // namespace racer
