#include "track/track_surface.h"

#include <map>
#include <memory>

#include "platform/physics/mesh_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/planar_reflection.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"
#include "props/scroll_uv.h"
#include "track/track_scenery.h"

namespace racer {

RACER_REFLECT_IMPL(TrackSurface)

namespace {

// Copies the vertex and index arrays, so the drawn mesh has its own data apart from the asset.
// markChanged comes last, once every array is filled.
std::shared_ptr<Mesh> toMesh(const MeshData& data) {
  auto mesh = std::make_shared<Mesh>();
  mesh->positions = data.positions;
  mesh->normals = data.normals;
  mesh->uvs = data.uvs;
  mesh->colors = data.colors;
  mesh->indices = data.indices;
  mesh->markChanged();
  return mesh;
}

Material* material(AssetDatabase& assets, const char* name) {
  return assets.get<Material>(name);
}

/// A track's themed scenery and its meshes, built once per track and shared by every scene
/// that shows it.
struct ThemedMeshes {
  ThemedScenery scenery;
  std::vector<std::shared_ptr<Mesh>> meshes;  // one per scenery.meshes entry
  std::vector<Vec3> origins;                  // where each mesh's object stands
};

const ThemedMeshes& themedMeshesOf(const TrackAsset& asset) {
  static std::map<const TrackAsset*, std::unique_ptr<ThemedMeshes>> cache;
  auto& entry = cache[&asset];
  if (entry) return *entry;
  entry = std::make_unique<ThemedMeshes>();
  entry->scenery = buildThemedScenery(asset.definition, asset.geometry);
  for (SceneryMesh& m : entry->scenery.meshes) {
    // A mirror stands level with its surface, where its reach is measured from.
    Vec3 origin;
    if (m.mirrorStrength > 0) origin = {m.mirrorCentre.x, m.mirrorHeight, m.mirrorCentre.z};
    for (Vec3& p : m.mesh.positions) p -= origin;
    entry->meshes.push_back(toMesh(m.mesh));
    entry->origins.push_back(origin);
    m.mesh = MeshData{};  // the mesh holds it now
  }
  return *entry;
}

}  // namespace

void TrackSurface::onCreate() {
  TrackAsset& asset = require(track.get(), "TrackSurface.track");
  const TrackGeometry& g = asset.geometry;
  Scene& s = scene();
  RACER_ASSERT(s.assets() != nullptr);
  AssetDatabase& assets = *s.assets();
  built_ = 0;
  const ThemedMeshes* theme = buildScenery && buildVisuals ? &themedMeshesOf(asset) : nullptr;

  // A part of the track: drawn (when it has a material), collided with, or both.
  auto part = [&](const char* name, const MeshData& data, const char* tag, const char* materialName,
                  bool collide, bool shadows) {
    const bool draw = buildVisuals && materialName;
    if (data.indices.empty() || (!draw && !collide)) return;
    GameObject& o = s.createObject(name, &gameObject());
    o.setActive(false);  // fill every component before the object comes alive
    o.setTag(tag);
    if (draw) {
      // Only drawn (the collider and the track asset keep their own copies): the renderer
      // keeps it on the GPU alone.
      std::shared_ptr<Mesh> mesh = toMesh(data);
      mesh->releaseAfterUpload = true;
      o.addComponent<MeshFilter>().setMesh(std::move(mesh));
      auto& r = o.addComponent<MeshRenderer>();
      r.materials.push_back(AssetRef<Material>(material(assets, materialName)));
      r.castShadows = shadows;
    }
    if (collide) {
      auto& c = o.addComponent<MeshCollider>();
      Status st = c.setMesh(data.positions, data.indices);
      if (!st) Log::error("track", std::string(name) + ": " + st.message());
    }
    o.setActive(true);
    ++built_;
  };
  part("Road", g.road, "Road", "Track Surface", true, false);
  part("Markings", g.markings, "Road", "Track Surface", false, false);
  part("Barriers", g.barriers, "Wall", "Track Surface", false, true);
  // What cars meet at the barriers: their inner faces, so tall that no car gets over them.
  part("Fences", g.fences, "Wall", nullptr, true, false);
  part("Embankments", g.embankments, "Terrain", "Track Surface", true, false);
  // Under rolling hills the flat ground is only what cars would land on.
  part("Ground", g.ground, "Terrain", theme && theme->scenery.coversGround ? nullptr : "Grass", true, false);

  if (!buildScenery || !buildVisuals) return;
  GameObject& scenery = s.createObject("Scenery", &gameObject());
  int detail = 0;  // the lowest scenery detail that draws the next prop
  auto prop = [&](GameObject& parent, const char* name, const char* mesh, const char* mat,
                  const Vec3& localPos, const Vec3& scale) {
    GameObject& o = s.createObject(name, &parent);
    o.transform().setLocalPosition(localPos);
    o.transform().setLocalScale(scale);
    o.addComponent<MeshFilter>().mesh.set(assets.get<Mesh>(mesh));
    auto& r = o.addComponent<MeshRenderer>();
    r.materials.push_back(AssetRef<Material>(material(assets, mat)));
    r.minimumDetail = detail;
    ++built_;
  };
  int trees = 0;
  for (size_t index = 0; index < g.scenery.size(); ++index) {
    const SceneryItem& item = g.scenery[index];
    if (theme && index < theme->scenery.drawn.size() && !theme->scenery.drawn[index]) continue;
    // Sparse scenery (the lowest detail) keeps every other tree.
    detail = item.kind == SceneryItem::Kind::Tree && trees++ % 2 == 1 ? 1 : 0;
    const char* kind = "Prop";
    switch (item.kind) {
      case SceneryItem::Kind::Tree: kind = "Tree"; break;
      case SceneryItem::Kind::Stand: kind = "Grandstand"; break;
      case SceneryItem::Kind::Light: kind = "Light Mast"; break;
      case SceneryItem::Kind::Sign: kind = "Sign"; break;
      case SceneryItem::Kind::Pillar: kind = "Pillar"; break;
    }
    GameObject& root = s.createObject(kind, &scenery);
    Vec3 at = item.position;
    if (theme && index < theme->scenery.standHeight.size()) at.y = theme->scenery.standHeight[index];
    root.transform().setPositionAndRotation(at, Quat::euler(0, item.yaw, 0));
    float k = item.scale;
    switch (item.kind) {
      case SceneryItem::Kind::Tree:
        prop(root, "Trunk", "cylinder", "Tree Trunk", {0, 1.4f * k, 0}, {0.45f * k, 2.8f * k, 0.45f * k});
        prop(root, "Crown", "sphere", "Tree Leaves", {0, 4.2f * k, 0}, {3.4f * k, 4.0f * k, 3.4f * k});
        break;
      case SceneryItem::Kind::Stand:
        prop(root, "Seats", "cube", "Grandstand", {0, 2.5f, 0}, {30, 5, 8});
        prop(root, "Roof", "cube", "Concrete", {0, 8.5f, 1.5f}, {32, 0.4f, 10});
        break;
      case SceneryItem::Kind::Light:
        prop(root, "Mast", "cylinder", "Concrete", {0, 6, 0}, {0.3f, 12, 0.3f});
        prop(root, "Lamp", "cube", "Lamp", {0, 12, -0.6f}, {1.6f, 0.4f, 1.2f});
        break;
      case SceneryItem::Kind::Sign:
        prop(root, "Post", "cylinder", "Concrete", {0, 1, 0}, {0.15f, 2, 0.15f});
        prop(root, "Board", "cube", "Sign", {0, 2.4f, 0}, {3, 1.2f, 0.15f});
        break;
      case SceneryItem::Kind::Pillar:
        prop(root, "Column", "cube", "Concrete", {0, item.scale * 0.5f, 0}, {1.2f, item.scale, 1.2f});
        break;
    }
  }

  // The track's own look: water, quays, cranes, landmark steelwork, hills, dense woods.
  if (!theme) return;
  for (size_t i = 0; i < theme->meshes.size(); ++i) {
    const SceneryMesh& m = theme->scenery.meshes[i];
    GameObject& o = s.createObject(m.name, &scenery);
    o.setActive(false);
    o.transform().setLocalPosition(theme->origins[i]);
    o.addComponent<MeshFilter>().setMesh(theme->meshes[i]);
    auto& r = o.addComponent<MeshRenderer>();
    r.materials.push_back(AssetRef<Material>(material(assets, m.material.c_str())));
    r.minimumDetail = m.minimumDetail;
    r.castShadows = m.castShadows;
    if (m.mirrorStrength > 0) {
      auto& mirror = o.addComponent<PlanarReflection>();
      mirror.strength = m.mirrorStrength;
      mirror.radius = m.mirrorRadius;
    }
    if (m.scrollUv != Vec2{}) o.addComponent<ScrollUv>().uvAnimationRate = m.scrollUv;
    o.setActive(true);
    ++built_;
  }
}

void registerTrackTypes() {
  auto& r = TypeRegistry::instance();
  // Makes repeated calls harmless: the type and the asset loader are registered together, once.
  if (r.find("TrackSurface")) return;
  r.add<TrackSurface>("TrackSurface");
  AssetDatabase::registerLoader<TrackAsset>(&TrackAsset::load);
}

}  // namespace racer
