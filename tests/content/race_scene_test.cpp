// The race scene generator: every shipped race scene is what the generator makes of its
// track today, and a generated scene holds what a race needs, wired the right way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/race_hud_source.h"
#include "app/race_scene_command.h"
#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/json/json_file.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "props/scroll_uv.h"
#include "race/checkpoint_gate.h"
#include "race/race_manager.h"
#include "track/track_asset.h"

namespace racer {
namespace {

using nlohmann::json;

struct RaceSceneFixture : ::testing::Test {
  RaceSceneFixture() { registerGameTypes(); }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    c.assetRoot = RACER_ASSET_DIR;
    return c;
  }()};

  json hudSource() {
    const RaceSceneOptions defaults;
    auto doc = loadHudSource(engine.assets(), defaults.hudScene, defaults.hudTemplate);
    EXPECT_TRUE(doc) << doc.message();
    return doc ? doc.value() : json();
  }

  Result<json> generate(const std::string& track, int race, const json& hud) {
    TrackAsset* asset = engine.assets().get<TrackAsset>(track);
    EXPECT_NE(asset, nullptr) << track;
    if (!asset) return Result<json>::failure("no track");
    RaceSceneOptions o;
    o.track = track;
    o.race = race;
    return buildRaceScene(engine.assets(), *asset, hud, o);
  }
};

// A stale scene (a track or the HUD changed, the scene was not regenerated) fails here, and
// so does a generator whose output depends on anything but its inputs.
TEST_F(RaceSceneFixture, ShippedRaceScenesAreTheGeneratorsOutput) {
  RaceData* data = engine.assets().get<RaceData>("RaceData");
  ASSERT_NE(data, nullptr);
  ASSERT_GE(data->raceNames.size(), 4u);
  const json hud = hudSource();
  for (size_t r = 0; r < data->raceNames.size(); ++r) {
    const std::string& name = data->raceNames[r];
    SCOPED_TRACE(name);
    auto first = generate(name, int(r), hud);
    ASSERT_TRUE(first) << first.message();
    auto again = generate(name, int(r), hud);
    ASSERT_TRUE(again);
    EXPECT_EQ(first.value(), again.value());
    auto shipped = readJsonFile(std::string(RACER_ASSET_DIR) + "/scenes/" + std::to_string(r) +
                                name + ".json");
    ASSERT_TRUE(shipped) << shipped.message();
    EXPECT_TRUE(shipped.value() == first.value())
        << "regenerate it: racer make-race-scene --track \"" << name << "\" --race " << r;
  }
}

// The sponsor banners are scenery only: drawn, scrolling, with nothing a car could hit, and
// standing behind the barriers, never over the road or the run-off.
TEST_F(RaceSceneFixture, ShippedRaceScenesHaveScrollingBannersBehindTheBarriers) {
  RaceData* data = engine.assets().get<RaceData>("RaceData");
  ASSERT_NE(data, nullptr);
  for (size_t r = 0; r < data->raceNames.size(); ++r) {
    const std::string& name = data->raceNames[r];
    SCOPED_TRACE(name);
    auto file = readJsonFile(std::string(RACER_ASSET_DIR) + "/scenes/" + std::to_string(r) + name + ".json");
    ASSERT_TRUE(file) << file.message();
    Scene scene(std::to_string(r) + name, /*playing=*/false, &engine.assets());
    Status loaded = scene.loadObjects(file.value(), name);
    ASSERT_TRUE(loaded) << loaded.message();
    GameObject* group = scene.findIncludingInactive("Sponsor Banners");
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->transform().childCount(), 2u);
    EXPECT_EQ(group->getComponentInChildren<Collider>(true), nullptr);

    const TrackGeometry& g = engine.assets().get<TrackAsset>(name)->geometry;
    for (size_t i = 0; i < group->transform().childCount(); ++i) {
      GameObject& banner = group->transform().child(i)->gameObject();
      SCOPED_TRACE(banner.name());
      ASSERT_NE(banner.getComponent<MeshRenderer>(), nullptr);
      auto* scroll = banner.getComponent<ScrollUv>();
      ASSERT_NE(scroll, nullptr);
      EXPECT_NE(scroll->uvAnimationRate.x, 0.0f);
      // Nearest section of road on the ground plane: the banner is past its barrier.
      const Vec3 at = banner.transform().position();
      float nearest = 1e9f, reach = 0;
      for (const TrackSection& s : g.sections) {
        const float d = std::hypot(at.x - s.centre.x, at.z - s.centre.z);
        if (d < nearest) nearest = d, reach = s.width * 0.5f + g.shoulder + 0.4f;
      }
      EXPECT_GT(nearest, reach);
      EXPECT_LT(nearest, reach + 3.0f) << "seen from the road";
    }
  }
}

TEST_F(RaceSceneFixture, GeneratedSceneIsWiredForARace) {
  const char* track = "Harbour Circuit";
  auto doc = generate(track, 1, hudSource());
  ASSERT_TRUE(doc) << doc.message();
  Scene scene("1Harbour Circuit", /*playing=*/false, &engine.assets());
  Status loaded = scene.loadObjects(doc.value(), "generated");
  ASSERT_TRUE(loaded) << loaded.message();

  const TrackGeometry& g = engine.assets().get<TrackAsset>(track)->geometry;
  GameObject* managerObject = scene.findIncludingInactive("Race Scene Manager");
  ASSERT_NE(managerObject, nullptr);
  auto* manager = managerObject->getComponent<RaceManager>();
  ASSERT_NE(manager, nullptr);

  // Checkpoints: children of the manager, listed and numbered in course order.
  ASSERT_EQ(manager->totalCheckpoints, int(g.checkpoints.size()));
  ASSERT_EQ(manager->checkpoints.size(), g.checkpoints.size());
  for (size_t i = 0; i < manager->checkpoints.size(); ++i) {
    GameObject* wp = manager->checkpoints[i].get();
    ASSERT_NE(wp, nullptr) << i;
    EXPECT_EQ(wp->name(), "Waypoint " + std::to_string(i + 1));
    EXPECT_EQ(wp->transform().parent(), &managerObject->transform());
    ASSERT_NE(wp->getComponent<CheckpointGate>(), nullptr);
    EXPECT_EQ(wp->getComponent<CheckpointGate>()->waypointNumber, int(i) + 1);
  }

  // Twelve grid slots, all behind the finish line (the last checkpoint) and facing it.
  ASSERT_EQ(manager->spawnPoints.size(), 12u);
  const Transform& line = manager->checkpoints.back()->transform();
  for (size_t k = 0; k < manager->spawnPoints.size(); ++k) {
    GameObject* slot = manager->spawnPoints[k].get();
    ASSERT_NE(slot, nullptr);
    const Vec3 toLine = line.position() - slot->transform().position();
    const float ahead = Vec3::dot(toLine, line.forward());
    EXPECT_GT(ahead, 3.0f) << "slot " << k;
    EXPECT_LT(ahead, 80.0f) << "slot " << k;
    EXPECT_GT(Vec3::dot(slot->transform().forward(), line.forward()), 0.9f) << "slot " << k;
  }
  EXPECT_GT(manager->racerInfo.size(), 11u);

  // What the cars and the race look up by name, and the HUD references.
  for (const char* name : {"Car Input", "Camera Switch Button", "Player Arrow", "Waypoint Arrow",
                           "Gear Text", "Speed Text", "MPH Text", "RPM Slider", "Nitro Slider",
                           "Nitro Button", "Track", "Level Manager", "Sun"})
    EXPECT_NE(scene.findIncludingInactive(name), nullptr) << name;
  const RaceSceneReference& ui = manager->managerReference;
  EXPECT_TRUE(ui.pauseWindow && ui.raceCompleteWindow && ui.racePositionWindow &&
              ui.nextLevelButton && ui.wrongWayWarning && ui.miniMap && ui.playerPositionText &&
              ui.playerLapText && ui.timerText && ui.completeTime && ui.finalStanding &&
              ui.rewardText);
  // The arrow is the scene's own, or the camera rig's, which the race finds by name.
  EXPECT_TRUE(ui.checkpointArrow || scene.findIncludingInactive("Waypoint Arrow"));
  EXPECT_EQ(ui.positionText.size(), 12u);
  for (const auto& text : ui.positionText) EXPECT_TRUE(text);
}

TEST_F(RaceSceneFixture, RefusesAHudSourceThatLacksWhatTheRaceNeeds) {
  const json hud = hudSource();
  struct Case {
    const char* what;
    json source;
    const char* message;
  };
  json noCanvas = hud;
  auto& objects = noCanvas["objects"];
  for (auto it = objects.begin(); it != objects.end(); ++it)
    if ((*it)["name"] == "Canvas") {
      objects.erase(it);
      break;
    }
  // The HUD refers to an object that is not copied with it.
  json strayRef = hud;
  for (json& o : strayRef["objects"])
    if (o["name"] == "Race Scene Manager")
      o["components"][0]["managerReference"]["miniMap"] = json{{"ref", 987654}};
  const Case cases[] = {
      {"not a scene", json::array(), "not a scene document"},
      {"no canvas", noCanvas, "needs the top-level objects Canvas"},
      {"stray reference", strayRef, "is not part of it"},
  };
  for (const Case& c : cases) {
    auto doc = generate("Oval Speedway", 0, c.source);
    ASSERT_FALSE(doc) << c.what;
    EXPECT_NE(doc.message().find(c.message), std::string::npos) << c.what << ": " << doc.message();
  }
}

TEST_F(RaceSceneFixture, HudTemplateWithoutANamedObjectIsRefused) {
  auto path = engine.assets().pathOf("templates", "Race HUD", ".json");
  ASSERT_TRUE(path) << path.message();
  auto file = readJsonFile(path.value());
  ASSERT_TRUE(file) << file.message();
  json tree = file.value().at("object");
  ASSERT_TRUE(hudSourceFromTemplate(tree, "Race HUD"));

  // Rename the pause label: the level manager could not find it.
  std::function<bool(json&)> rename = [&](json& o) {
    if (o.value("name", "") == "Pause Text") {
      o["name"] = "Paused";
      return true;
    }
    if (o.contains("children"))
      for (json& c : o["children"])
        if (rename(c)) return true;
    return false;
  };
  ASSERT_TRUE(rename(tree));
  auto doc = hudSourceFromTemplate(tree, "Race HUD");
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.message(), "Race HUD: has no object named \"Pause Text\"");
  EXPECT_FALSE(hudSourceFromTemplate(json::array(), "Race HUD"));
}

}  // namespace
}  // namespace racer
