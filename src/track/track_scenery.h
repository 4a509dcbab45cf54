#pragma once
// Themed scenery of a track (its TrackLook): the harbour's water, quays, cranes, container
// yards and a moored ship; the landmark bridge's arches, hangers and portals; rolling hills
// round the road; and the extra trees of the dense scenery. Pure data like TrackGeometry:
// meshes in world coordinates, merged per material (a few draws for hundreds of props), which
// TrackSurface turns into objects. Drawn only: nothing here is collided with, and nothing here
// changes the road, the barriers or the ground that cars can reach.
#include <string>
#include <vector>

#include "track/track_definition.h"
#include "track/track_geometry.h"

namespace racer {

struct SceneryMesh {
  std::string name;          ///< object name
  std::string material;      ///< material name
  MeshData mesh;             ///< world coordinates
  int minimumDetail = 0;     ///< lowest scenery detail that draws it (0..2, RenderSettings::detail)
  bool castShadows = true;
  float mirrorStrength = 0;  ///< > 0: a mirroring surface (water) level at mirrorHeight
  float mirrorHeight = 0;    ///< y of the mirror plane (m)
  Vec3 mirrorCentre;         ///< where its reach is measured from
  float mirrorRadius = 0;    ///< how far it mirrors (m)
  Vec2 scrollUv;             ///< texture drift (repeats per second, u and v); zero: still
};

struct ThemedScenery {
  std::vector<SceneryMesh> meshes;
  /// Rolling terrain covers the flat ground (which then stays a collider only).
  bool coversGround = false;
  /// Per TrackGeometry::scenery item: the height it stands at (the hills under a tree).
  std::vector<float> standHeight;
  /// Per TrackGeometry::scenery item: false where it would stand in the harbour's water.
  std::vector<bool> drawn;
};

ThemedScenery buildThemedScenery(const TrackDefinition& def, const TrackGeometry& g);

}  // namespace racer
