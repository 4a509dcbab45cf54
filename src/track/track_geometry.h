#pragma once
// Track geometry built from a TrackDefinition: the centreline sampled at even
// spacing, the road surface with its shoulders and kerbs, lane and start
// markings, barriers, embankments, the checkpoints, the computer drivers'
// route, the starting grid, the minimap outline and the scenery positions.
// Pure data: turning it into scene objects is the track scene builder's job.
#include <vector>

#include "platform/core/result.h"
#include "platform/math/color.h"
#include "platform/math/quat.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "track/track_definition.h"

namespace racer {

/// One cross-section of the road.
struct TrackSection {
  Vec3 centre;          ///< road centre on the surface (m)
  Vec3 forward;         ///< direction of travel (unit)
  Vec3 right;           ///< across the road to the right, tilted by the banking (unit)
  Vec3 up;              ///< surface normal (unit)
  float width = 12;     ///< road width (m)
  float distance = 0;   ///< metres from the first section along the centreline
  float curvature = 0;  ///< signed curvature (1/m; + bends right)
  bool kerb = false;    ///< kerbs are laid here
  bool bridge = false;  ///< the road passes over another part of the track here
};

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;

  size_t triangleCount() const { return indices.size() / 3; }
  /// Appends a quad a-b-c-d, whose corners run clockwise seen from its front (the side the
  /// normal points to), as the renderer expects.
  void addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal,
               const Color& color);
  void append(const MeshData& other);
};

struct TrackPose {
  Vec3 position;
  Quat rotation;
};

struct SceneryItem {
  enum class Kind { Tree, Stand, Light, Sign, Pillar };
  Kind kind;
  Vec3 position;      ///< on the ground (m)
  float yaw = 0;      ///< degrees
  float scale = 1;
};

struct TrackGeometry {
  /// Height of the fences above the road (m): no car gets over them.
  static constexpr float kFenceHeight = 10.0f;
  /// Room left between a fence and a bridge over it (m).
  static constexpr float kFenceClearance = 1.0f;

  float length = 0;                   ///< centreline length of one lap (m)
  std::vector<TrackSection> sections;
  MeshData road;        ///< asphalt, shoulders and kerbs (drawn and collided with)
  MeshData markings;    ///< lane lines and the start/finish band, just above the road, and
                        ///< the kerbs' end faces (drawn only)
  MeshData barriers;    ///< both barriers as drawn
  MeshData fences;      ///< what cars collide with at the barriers: their inner faces carried up
                        ///< to kFenceHeight (less under a bridge), not drawn; tag them as walls
  MeshData embankments; ///< slopes from raised road down to the ground (drawn and collided with)
  MeshData ground;      ///< the ground plane under everything
  std::vector<TrackPose> checkpoints;  ///< checkpoint k (from 1) at k - 1; the last on the start line
  Vec3 checkpointSize;                 ///< trigger box size (across, up, along) (m)
  std::vector<Vec3> route;             ///< route waypoints along the racing line
  std::vector<TrackPose> grid;         ///< twelve starting slots, 0 = pole, in two columns
  std::vector<Vec2> minimap;           ///< the centreline in 0..1 on both axes (x right, y forward)
  Rect bounds;                         ///< x, z extent of the track (m)
  float groundHeight = 0;              ///< y of the ground plane, under the lowest road
  float shoulder = 0;                  ///< paving beside each road edge up to the barrier (m)
  std::vector<SceneryItem> scenery;

  /// The section at `distance` (wrapped), interpolated between the two nearest.
  TrackSection sampleAt(float distance) const;
};

Result<TrackGeometry> buildTrackGeometry(const TrackDefinition& definition);

}  // namespace racer
