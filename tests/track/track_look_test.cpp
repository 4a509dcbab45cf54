// A track's look: the "look" object of a track file, and the themed scenery built from it,
// which stays off the road and never collides.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game_registry.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/planar_reflection.h"
#include "platform/startup/standard_engine.h"
#include "props/scroll_uv.h"
#include "track/track_asset.h"
#include "track/track_scenery.h"
#include "track/track_surface.h"

namespace racer {
namespace {

nlohmann::json oval(const nlohmann::json& look) {
  nlohmann::json t = {{"name", "Test Oval"},
                      {"defaults", {{"width", 14}}},
                      {"points", {{0, 0}, {0, 300}, {60, 360}, {140, 360}, {200, 300}, {200, 0}, {140, -60}, {60, -60}}},
                      {"scenery", {{"trees", 40}, {"seed", 5}}}};
  if (!look.is_null()) t["look"] = look;
  return t;
}

TEST(TrackLook, ReadsTheLookAndNamesWhatIsWrong) {
  auto good = TrackDefinition::fromJson(
      oval({{"sky", "dusk"}, {"harbour", {{"water", "east"}, {"cranes", 3}}}, {"bridge", true}, {"hills", 20}}), "t.json");
  ASSERT_TRUE(good) << good.message();
  EXPECT_EQ(good.value().look.sky, TrackSky::Dusk);
  EXPECT_TRUE(good.value().look.harbour.on);
  EXPECT_EQ(good.value().look.harbour.water, "east");
  EXPECT_EQ(good.value().look.harbour.cranes, 3);
  EXPECT_EQ(good.value().look.harbour.containers, 120);  // as given by default
  EXPECT_TRUE(good.value().look.bridge);
  EXPECT_FLOAT_EQ(good.value().look.hills, 20.0f);
  auto plain = TrackDefinition::fromJson(oval(nullptr), "t.json");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain.value().look.sky, TrackSky::Noon);
  EXPECT_FALSE(plain.value().look.harbour.on);

  struct Case {
    nlohmann::json look;
    const char* message;
  } cases[] = {
      {"dusk", "t.json: /look: expected an object"},
      {{{"sky", "night"}}, "t.json: /look/sky: expected \"noon\", \"afternoon\", \"dusk\" or \"overcast\""},
      {{{"weather", "rain"}}, "t.json: /look/weather: unknown field"},
      {{{"hills", 400}}, "t.json: /look/hills: expected a number from 0 to 150"},
      {{{"bridge", 1}}, "t.json: /look/bridge: expected true or false"},
      {{{"harbour", {{"water", "up"}}}}, "t.json: /look/harbour/water: expected \"west\", \"east\", \"north\" or \"south\""},
      {{{"harbour", {{"cranes", -1}}}}, "t.json: /look/harbour/cranes: expected a whole number from 0 to 40"},
      {{{"harbour", {{"ships", 2}}}}, "t.json: /look/harbour/ships: unknown field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look.dump());
    auto bad = TrackDefinition::fromJson(oval(c.look), "t.json");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.message(), c.message);
  }
}

/// Plan distance from (x, z) to the nearest road edge's barrier line (negative inside it).
float beyondBarrier(const TrackGeometry& g, float x, float z) {
  float best = 1e9f;
  for (const TrackSection& s : g.sections) {
    const float d = std::hypot(x - s.centre.x, z - s.centre.z) - (s.width * 0.5f + g.shoulder);
    best = std::min(best, d);
  }
  return best;
}

TEST(TrackLook, ThemedSceneryStandsClearOfTheRoad) {
  auto def = TrackDefinition::fromJson(
      oval({{"harbour", {{"water", "west"}, {"cranes", 4}, {"containers", 200}}}, {"hills", 25}}), "t.json");
  ASSERT_TRUE(def) << def.message();
  auto geometry = buildTrackGeometry(def.value());
  ASSERT_TRUE(geometry) << geometry.message();
  const TrackGeometry& g = geometry.value();
  const ThemedScenery theme = buildThemedScenery(def.value(), g);
  EXPECT_TRUE(theme.coversGround);
  ASSERT_EQ(theme.standHeight.size(), g.scenery.size());

  int mirrors = 0;
  for (const SceneryMesh& m : theme.meshes) {
    SCOPED_TRACE(m.name);
    EXPECT_FALSE(m.mesh.indices.empty());
    ASSERT_EQ(m.mesh.positions.size(), m.mesh.normals.size());
    if (m.mirrorStrength > 0) ++mirrors;
    if (m.name == "Hills") {
      // Beside the road the terrain stays under the road's lower edge; out in the fields it rises.
      float highest = g.groundHeight;
      for (const Vec3& p : m.mesh.positions) {
        highest = std::max(highest, p.y);
        if (beyondBarrier(g, p.x, p.z) < 0.0f) {
          float road = 1e9f;
          for (const TrackSection& s : g.sections)
            if (std::hypot(p.x - s.centre.x, p.z - s.centre.z) < s.width * 0.5f + g.shoulder + 1.0f)
              road = std::min(road, s.centre.y - std::fabs(s.right.y) * (s.width * 0.5f + g.shoulder));
          EXPECT_LE(p.y, road) << p.x << " " << p.z;
        }
      }
      EXPECT_GT(highest, g.groundHeight + 10.0f);
      continue;
    }
    if (m.name == "Harbour Water") {
      // The water lies below the ground, all of it beyond the ground's edges.
      for (const Vec3& p : m.mesh.positions) EXPECT_LT(p.y, g.groundHeight - 0.5f);
      continue;
    }
    // Cranes, containers, quays, the ship, the woods: nothing on the road or its run-off.
    int onRoad = 0;
    for (const Vec3& p : m.mesh.positions)
      if (p.y < g.groundHeight + 30.0f && beyondBarrier(g, p.x, p.z) < 0.5f) ++onRoad;
    EXPECT_EQ(onRoad, 0);
  }
  EXPECT_EQ(mirrors, 1);
}

TEST(TrackLook, TheQuayComesInSightOfTheRoadAndNothingStandsInTheWater) {
  auto def = TrackDefinition::fromJson(oval({{"harbour", {{"water", "east"}, {"cranes", 3}}}}), "t.json");
  ASSERT_TRUE(def) << def.message();
  auto geometry = buildTrackGeometry(def.value());
  ASSERT_TRUE(geometry) << geometry.message();
  const TrackGeometry& g = geometry.value();
  const ThemedScenery theme = buildThemedScenery(def.value(), g);
  // The look draws the land; the flat ground under the water stays a collider only.
  EXPECT_TRUE(theme.coversGround);
  const SceneryMesh* land = nullptr;
  const SceneryMesh* water = nullptr;
  const SceneryMesh* woods = nullptr;
  for (const SceneryMesh& m : theme.meshes) {
    if (m.name == "Harbour Land") land = &m;
    if (m.name == "Harbour Water") water = &m;
    if (m.name == "Dense Woods Crowns") woods = &m;
  }
  ASSERT_TRUE(land && water && woods);

  float quay = -1e9f, groundEdge = -1e9f, roadEdge = -1e9f;
  for (const Vec3& p : land->mesh.positions) quay = std::max(quay, p.x);
  for (const Vec3& p : g.ground.positions) groundEdge = std::max(groundEdge, p.x);
  for (const TrackSection& s : g.sections) roadEdge = std::max(roadEdge, s.centre.x + s.width * 0.5f + g.shoulder);
  EXPECT_LT(quay, groundEdge - 10.0f);  // brought in from the ground's edge
  EXPECT_GT(quay, roadEdge + 10.0f);    // well clear of the fences
  EXPECT_LT(quay, roadEdge + 30.0f);    // and in sight of them
  // The other three shores come in sight of the road too, where it runs along them.
  float x0 = 1e9f, z0 = 1e9f, z1 = -1e9f;
  for (const Vec3& p : land->mesh.positions) x0 = std::min(x0, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
  float west = 1e9f, south = 1e9f, north = -1e9f;
  for (const TrackSection& s : g.sections) {
    const float reach = s.width * 0.5f + g.shoulder;
    west = std::min(west, s.centre.x - reach), south = std::min(south, s.centre.z - reach);
    north = std::max(north, s.centre.z + reach);
  }
  for (const float gap : {west - x0, south - z0, z1 - north}) {
    EXPECT_GT(gap, 10.0f);
    EXPECT_LT(gap, 40.0f);
  }
  // The water begins at the quay: none of it lies under the land.
  for (const Vec3& p : water->mesh.positions) {
    EXPECT_LT(p.y, g.groundHeight - 0.5f);
    EXPECT_FALSE(p.x > x0 + 0.01f && p.x < quay - 0.01f && p.z > z0 + 0.01f && p.z < z1 - 0.01f) << p.x << " " << p.z;
  }
  float nearestWater = 1e9f;
  for (const Vec3& p : water->mesh.positions) nearestWater = std::min(nearestWater, std::fabs(p.x - quay));
  EXPECT_LT(nearestWater, 0.01f);  // its edge is the quay

  // Scenery past the quay is not drawn: the road's trees and the dense woods alike.
  ASSERT_EQ(theme.drawn.size(), g.scenery.size());
  int inWater = 0;
  for (size_t i = 0; i < g.scenery.size(); ++i) {
    const Vec3& at = g.scenery[i].position;
    EXPECT_EQ(theme.drawn[i], at.x >= x0 && at.x <= quay && at.z >= z0 && at.z <= z1) << i;
    if (!theme.drawn[i]) ++inWater;
  }
  EXPECT_GT(inWater, 0);  // the fixture has trees out there
  for (const Vec3& p : woods->mesh.positions) {
    EXPECT_LT(p.x, quay + 4.0f);
    EXPECT_GT(p.z, z0 - 4.0f);
    EXPECT_LT(p.z, z1 + 4.0f);
  }
}

TEST(TrackLook, TrackSurfaceDrawsTheLookWithoutColliders) {
  registerGameTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  Scene& scene = engine.newScene("Track");
  GameObject& holder = scene.createObject("Track");
  holder.setActive(false);
  auto& surface = holder.addComponent<TrackSurface>();
  surface.track.set(engine.assets().get<TrackAsset>("Harbour Circuit"));
  ASSERT_TRUE(surface.track.isSet());
  holder.setActive(true);
  const Transform* scenery = holder.transform().find("Scenery");
  ASSERT_NE(scenery, nullptr);
  int byDetail[3] = {0, 0, 0}, themed = 0;
  for (size_t i = 0; i < scenery->childCount(); ++i) {
    const GameObject& o = scenery->child(i)->gameObject();
    EXPECT_EQ(o.getComponentInChildren<MeshCollider>(), nullptr) << o.name();
    if (const MeshRenderer* r = o.getComponent<MeshRenderer>()) {
      ++themed;
      ++byDetail[std::clamp(r->minimumDetail, 0, 2)];
      EXPECT_EQ(o.getComponent<PlanarReflection>() != nullptr, o.name() == "Harbour Water");
      EXPECT_EQ(o.getComponent<ScrollUv>() != nullptr, o.name() == "Harbour Water");  // its ripples drift
    }
    if (o.name() == "Tree")
      for (size_t k = 0; k < o.transform().childCount(); ++k)
        ++byDetail[o.transform().child(k)->gameObject().getComponent<MeshRenderer>()->minimumDetail];
  }
  EXPECT_GE(themed, 5);         // water, quays, cranes, containers, ship, woods
  EXPECT_GT(byDetail[0], 0);    // always drawn
  EXPECT_GT(byDetail[1], 0);    // every other tree: from Medium up
  EXPECT_GT(byDetail[2], 0);    // the dense woods: High only
}

}  // namespace
}  // namespace racer
