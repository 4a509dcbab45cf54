#include "track/track_surface.h"

#include "platform/engine/engine.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"

namespace racer {

RACER_REFLECT_IMPL(TrackSurface)

namespace {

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

Material* material(const char* name) { return engine().assets().get<Material>(name); }

}  // namespace

void TrackSurface::onCreate() {
  TrackAsset& asset = require(track.get(), "TrackSurface.track");
  const TrackGeometry& g = asset.geometry;
  Scene& s = scene();
  built_ = 0;

  // A part of the track: drawn (when it has a material), collided with, or both.
  auto part = [&](const char* name, const MeshData& data, const char* tag, const char* materialName,
                  bool collide, bool shadows) {
    const bool draw = buildVisuals && materialName;
    if (data.indices.empty() || (!draw && !collide)) return;
    GameObject& o = s.createObject(name, &gameObject());
    o.setActive(false);  // fill every component before the object comes alive
    o.setTag(tag);
    if (draw) {
      o.addComponent<MeshFilter>().setMesh(toMesh(data));
      auto& r = o.addComponent<MeshRenderer>();
      r.materials.push_back(AssetRef<Material>(material(materialName)));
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
  part("Ground", g.ground, "Terrain", "Grass", true, false);

  if (!buildScenery || !buildVisuals) return;
  GameObject& scenery = s.createObject("Scenery", &gameObject());
  auto prop = [&](GameObject& parent, const char* name, const char* mesh, const char* mat,
                  const Vec3& localPos, const Vec3& scale) {
    GameObject& o = s.createObject(name, &parent);
    o.transform().setLocalPosition(localPos);
    o.transform().setLocalScale(scale);
    o.addComponent<MeshFilter>().mesh.set(engine().assets().get<Mesh>(mesh));
    o.addComponent<MeshRenderer>().materials.push_back(AssetRef<Material>(material(mat)));
    ++built_;
  };
  for (const SceneryItem& item : g.scenery) {
    const char* kind = "Prop";
    switch (item.kind) {
      case SceneryItem::Kind::Tree: kind = "Tree"; break;
      case SceneryItem::Kind::Stand: kind = "Grandstand"; break;
      case SceneryItem::Kind::Light: kind = "Light Mast"; break;
      case SceneryItem::Kind::Sign: kind = "Sign"; break;
      case SceneryItem::Kind::Pillar: kind = "Pillar"; break;
    }
    GameObject& root = s.createObject(kind, &scenery);
    root.transform().setPositionAndRotation(item.position, Quat::euler(0, item.yaw, 0));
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
}

void registerTrackTypes() {
  auto& r = TypeRegistry::instance();
  if (r.find("TrackSurface")) return;
  r.add<TrackSurface>("TrackSurface");
  AssetDatabase::registerLoader<TrackAsset>(&TrackAsset::load);
}

}  // namespace racer
