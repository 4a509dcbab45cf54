/*
 * Builds a gate mesh in code and switches its renderer on and off with the player's progress.
 * onStart settles the size, takes the mesh from a cache keyed by that size, fits the filter,
 * renderer and two materials, and looks for the race manager two levels up. onLateUpdate depends
 * on the renderer and manager stored there.
 */
#include "race/checkpoint_arch.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "platform/assets/asset_database.h"
#include "platform/physics/box_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "race/race_manager.h"

namespace racer {

RACER_REFLECT_IMPL(CheckpointArch)

namespace {

/// Triangles sorted into two parts (posts, banner), each quad facing `normal`.
struct ArchBuilder {
  Mesh mesh;
  std::vector<uint32_t> parts[2];

  void quad(int part, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec3& normal, const Color& color) {
    // Corners may be given in either turning sense: when the triangle's cross product points
    // against normal, swapping b and d reverses it. On a box's low-z face the product points to +z
    // while the normal is back, so that quad is swapped.
    if (Vec3::dot(Vec3::cross(b - a, c - a), normal) < 0) std::swap(b, d);
    const uint32_t base = uint32_t(mesh.positions.size());
    for (const Vec3& p : {a, b, c, d}) {
      mesh.positions.push_back(p);
      mesh.normals.push_back(normal);
      mesh.colors.push_back(color);
      mesh.uvs.push_back({p.x, p.y});
    }
    parts[part].insert(parts[part].end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  void box(int part, const Vec3& lo, const Vec3& hi, const Color& color) {
    const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    quad(part, p[0], p[1], p[2], p[3], Vec3::back(), color);
    quad(part, p[4], p[5], p[6], p[7], Vec3::forward(), color);
    quad(part, p[0], p[4], p[7], p[3], Vec3::left(), color);
    quad(part, p[1], p[5], p[6], p[2], Vec3::right(), color);
    quad(part, p[3], p[2], p[6], p[7], Vec3::up(), color);
    quad(part, p[0], p[1], p[5], p[4], Vec3::down(), color);
  }
};

std::unique_ptr<Mesh> buildArch(float width, float height, float ground) {
  ArchBuilder b;
  // post is half a post's thickness, so the posts are 0.7 wide and centred on the ends of the
  // span.
  const float half = width * 0.5f, post = 0.35f, top = ground + height, band = 1.3f;
  const Color white = Color::white();
  for (float side : {-1.0f, 1.0f})
    b.box(0, {side * half - post, ground, -post}, {side * half + post, top + 0.35f, post}, white);
  // The banner: a chequered band on both faces, square by square, framed top and bottom.
  const Color yellow{1.0f, 0.84f, 0.1f, 1}, black{0.08f, 0.08f, 0.09f, 1};
  // With height 5.5 and ground -2.5 the top is 3.0 and the banner runs from 1.7 to 3.0, in two
  // rows 0.65 high.
  const float y0 = top - band, y1 = top, t = 0.12f;
  // Squares stay about 0.65 wide: a width of 20 gives 30.8, rounded to 31 columns.
  const int columns = std::max(2, int(std::round(width / 0.65f)));
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c < columns; ++c) {
      const float x0 = -half + width * float(c) / float(columns), x1 = -half + width * float(c + 1) / float(columns);
      const float ya = y0 + band * 0.5f * float(row), yb = ya + band * 0.5f;
      const Color colour = (c + row) % 2 == 0 ? yellow : black;
      for (float face : {-1.0f, 1.0f})
        b.quad(1, {x0, ya, face * t}, {x1, ya, face * t}, {x1, yb, face * t}, {x0, yb, face * t},
               {0, 0, face}, colour);
    }
  // Only the top and bottom are closed; the banner's open ends lie inside the posts.
  b.quad(1, {-half, y1, -t}, {half, y1, -t}, {half, y1, t}, {-half, y1, t}, Vec3::up(), yellow);
  b.quad(1, {-half, y0, -t}, {half, y0, -t}, {half, y0, t}, {-half, y0, t}, Vec3::down(), black);
  auto mesh = std::make_unique<Mesh>(std::move(b.mesh));
  for (const auto& part : b.parts) {
    // The start index is read before this part's indices are appended. Posts come first, the same
    // order in which onStart lists the materials.
    mesh->subMeshes.push_back({uint32_t(mesh->indices.size()), uint32_t(part.size())});
    mesh->indices.insert(mesh->indices.end(), part.begin(), part.end());
  }
  mesh->recalculateBounds();
  return mesh;
}

/// One mesh per size, shared by every gate of that size.
const std::shared_ptr<Mesh>& sharedArch(float width, float height, float ground) {
  static std::map<std::tuple<float, float, float>, std::shared_ptr<Mesh>> cache;
  // Sizes match only when all three floats are equal. A new key starts with a null pointer, which
  // is filled below; map entries do not move, so the returned reference stays valid as the cache
  // grows.
  auto& m = cache[{width, height, ground}];
  if (!m) m = buildArch(width, height, ground);
  return m;
}

}  // namespace

const Mesh& CheckpointArch::meshFor(float width, float height, float ground) {
  return *sharedArch(width, height, ground);
}

void CheckpointArch::onStart() {
  float span = width;
  // Without a width the parent's trigger box gives the span, and 20 stands in when there is no
  // parent or no box.
  if (span <= 0) {
    const Transform* parent = transform().parent();
    const BoxCollider* trigger = parent ? parent->gameObject().getComponent<BoxCollider>() : nullptr;
    span = trigger ? trigger->size.x : 20.0f;
  }
  span = std::clamp(span, 2.0f, 200.0f);
  const float h = std::clamp(height, 2.0f, 20.0f);
  const std::shared_ptr<Mesh>& mesh = sharedArch(span, h, ground);
  GameObject& o = gameObject();
  MeshFilter* filter = o.getComponent<MeshFilter>();
  if (!filter) filter = &o.addComponent<MeshFilter>();
  filter->setMesh(mesh);
  MeshRenderer* renderer = o.getComponent<MeshRenderer>();
  if (!renderer) renderer = &o.addComponent<MeshRenderer>();
  RACER_ASSERT(scene().assets() != nullptr);
  AssetDatabase& assets = *scene().assets();
  renderer->materials = {AssetRef<Material>(assets.get<Material>("Checkpoint Post")),
                         AssetRef<Material>(assets.get<Material>("Checkpoint Banner"))};
  renderer->castShadows = false;
  renderer_ = Ref<MeshRenderer>(renderer);
  // If no race manager is found, manager_ stays null and onLateUpdate leaves the renderer alone,
  // so the gate is not hidden there.
  if (const Transform* checkpoint = transform().parent())
    if (const Transform* course = checkpoint->parent())
      manager_ = Ref<RaceManager>(course->gameObject().getComponent<RaceManager>());
}

void CheckpointArch::onLateUpdate() {
  MeshRenderer* r = renderer_.get();
  RaceManager* m = manager_.get();
  if (!r || !m) return;
  // Entry 0 is the player; with no racers the target is null and the gate is hidden.
  const GameObject* target = m->racerInfo.empty() ? nullptr : m->racerInfo[0].targetCheckpoint.get();
  r->setEnabled(target && target == &transform().parent()->gameObject());
}

}  // namespace racer
