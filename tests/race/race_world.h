#pragma once
// A race scene built in code for the race tests: shared data records, the race
// manager with its checkpoints, labels, windows and standings rows, and plain
// car objects (or spawned test cars) for the racers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/audio_data.h"
#include "data/input_data.h"
#include "data/opponent_vehicles.h"
#include "data/playable_vehicles.h"
#include "data/race_data.h"
#include "data/saved_keys.h"
#include "game/game_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/checkpoint_gate.h"
#include "race/opponent_assist.h"
#include "race/race_manager.h"

namespace racer::test {

inline Engine::Config raceTestConfig() {
  Engine::Config c;
  c.inMemoryStore = true;
  c.assetRoot = RACER_TEST_DATA_DIR;
  return c;
}

/// Opponent names of the test records; the player keeps the default "Player".
inline const std::vector<std::string>& opponentNames() {
  static const std::vector<std::string> names = {"Marco", "Lena",  "Kenji", "Sofia", "Dmitri", "Ana",
                                                 "Jonas", "Mei",   "Omar",  "Iris",  "Tomas"};
  return names;
}

struct RaceWorld : ::testing::Test {
  explicit RaceWorld(Engine::Config config = raceTestConfig()) : engine(config) {
    registerGameTypes();
  }

  StandardEngine engine;
  Scene& scene = engine.newScene("0TestRace");
  RaceData* race = nullptr;
  PlayableVehicles* playable = nullptr;
  OpponentVehicles* opponents = nullptr;
  AudioData* audio = nullptr;
  InputData* input = nullptr;
  GameObject* managerObject = nullptr;
  RaceManager* manager = nullptr;
  std::vector<GameObject*> checkpoints;
  std::vector<GameObject*> windows;

  // ---- Records -------------------------------------------------------------------------------
  /// Shared records for `racers` racers in race 0 of two races ("TestRace", "Second").
  void makeRecords(int racers, int laps = 2) {
    auto r = std::make_unique<RaceData>();
    r->numberOfRaces = 2;
    r->raceNames = {"TestRace", "Second"};
    r->raceLaps = {laps, 1};
    r->lapLimit = {5, 5};
    r->numberOfRacers = {racers, racers};
    r->racerLimit = {12, 12};
    r->firstPrize = {100, 100};
    r->secondPrize = {50, 50};
    r->thirdPrize = {25, 25};
    r->raceRewards = {300, 200, 100};
    race = engine.assets().add("RaceData", std::move(r));
    playable = engine.assets().add("PlayableVehicles", std::make_unique<PlayableVehicles>());
    auto o = std::make_unique<OpponentVehicles>();
    o->opponentNames = opponentNames();
    opponents = engine.assets().add("OpponentVehicles", std::move(o));
    audio = engine.assets().add("AudioData", std::make_unique<AudioData>());
    auto in = std::make_unique<InputData>();
    in->pauseKey = Key::Escape;
    input = engine.assets().add("InputData", std::move(in));
  }

  // ---- The race manager ------------------------------------------------------------------------
  GameObject& makeObject(const std::string& name, GameObject* parent = nullptr) {
    return scene.createObject(name, parent);
  }
  Ref<Text> makeLabel(const std::string& name) { return makeObject(name).addComponent<Text>(); }
  Ref<GameObject> makeWindow(const std::string& name) {
    GameObject& w = makeObject(name);
    windows.push_back(&w);
    return w;
  }

  /// The manager object with `checkpointCount` checkpoints placed 100 m apart along +Z, its
  /// labels, windows and one standings row per racer (or `standingsRows`); created inactive, `configure` may set
  /// fields before it comes alive.
  int standingsRows = 0;  ///< standings rows makeManager makes; fewer than the racers: one per racer

  RaceManager& makeManager(int racers, int checkpointCount, int laps = 2) {
    makeRecords(racers, laps);
    managerObject = &makeObject("Race Scene Manager");
    managerObject->setActive(false);
    manager = &managerObject->addComponent<RaceManager>();
    manager->raceData.set(race);
    manager->playableVehicles.set(playable);
    manager->opponentVehicles.set(opponents);
    manager->audioData.set(audio);
    manager->inputData.set(input);
    manager->totalCheckpoints = checkpointCount;
    for (int i = 0; i < checkpointCount; ++i) {
      GameObject& cp = makeObject("Waypoint " + std::to_string(i + 1), managerObject);
      cp.setTag("Waypoint");
      cp.transform().setPosition(Vec3{0, 0, 100.0f * float(i + 1)});
      cp.addComponent<CheckpointGate>().waypointNumber = i + 1;
      makeObject(RaceManager::kMarkerName, &cp);
      checkpoints.push_back(&cp);
      manager->checkpoints.push_back(cp);
    }
    RaceSceneReference& ui = manager->managerReference;
    ui.pauseWindow = makeWindow("Pause Window");
    ui.raceCompleteWindow = makeWindow("Race Complete Window");
    ui.racePositionWindow = makeWindow("Race Position Window");
    ui.nextLevelButton = makeWindow("Next Level Button");
    ui.wrongWayWarning = makeWindow("Wrong Way");
    ui.miniMap = makeWindow("Mini Map");
    ui.miniMapBorder = makeWindow("Mini Map Border");
    ui.checkpointArrow = makeWindow("Waypoint Arrow");
    ui.pauseWindow->setActive(false);
    ui.raceCompleteWindow->setActive(false);
    for (int i = 0; i < std::max(racers, standingsRows); ++i) {
      GameObject& row = makeObject("Position " + std::to_string(i + 1));
      RectTransform& rect = row.addComponent<RectTransform>();
      rect.anchoredPosition = Vec2{10.0f, -20.0f - 35.0f * float(i)};
      GameObject& line = makeObject("Text", &row);
      Text& text = line.addComponent<Text>();
      line.setActive(false);
      ui.positionObject.push_back(rect);
      ui.positionText.push_back(text);
    }
    ui.playerPositionText = makeLabel("Position Text");
    ui.playerLapText = makeLabel("Lap Text");
    ui.timerText = makeLabel("Timer Text");
    ui.completeTime = makeLabel("Complete Time");
    ui.finalStanding = makeLabel("Final Standing");
    ui.rewardText = makeLabel("Reward Text");
    ui.rewardText->text = "authored reward";
    return *manager;
  }

  /// Brings the manager object alive (its racer list is sized from the store's race number).
  void activateManager() { managerObject->setActive(true); }

  // ---- Racers without spawning ----------------------------------------------------------------
  /// Plain car objects for every racer slot, named like the racers, at `z` metres; the opponents
  /// carry an assist so that checkpoint passages can restart its timer. Marks the race as set up
  /// and released.
  void placeRacers(float z = 0.0f) {
    // Let the manager start, then keep its own set-up from running: these racers are set by hand.
    engine.step();
    manager->cancelInvoke("StartGame");
    for (size_t i = 0; i < manager->racerInfo.size(); ++i) {
      RacerInfo& info = manager->racerInfo[i];
      info.racerName = i == 0 ? playable->playerName : opponents->opponentNames[i - 1];
      GameObject& car = makeObject(info.racerName);
      car.transform().setPosition(Vec3{0, 0, z});
      if (i > 0) {
        OpponentAssist& helper = car.addComponent<OpponentAssist>();
        helper.setEnabled(false);  // driven by hand in these tests
        helper.opponentNumber = int32_t(i);
        info.assist = helper;
      }
      info.racer = car;
      info.targetCheckpoint = manager->checkpoints.at(0);
      info.position = int32_t(i) + 1;
    }
    manager->gameStarted = true;
    manager->canCalculatePosition = true;
    manager->countUp = true;
  }

  GameObject& car(size_t racer) { return *manager->racerInfo.at(racer).racer; }
  RacerInfo& info(size_t racer) { return manager->racerInfo.at(racer); }
  bool markerVisible(int checkpoint) {
    return checkpoints.at(size_t(checkpoint - 1))
        ->transform()
        .find(RaceManager::kMarkerName)
        ->gameObject()
        .activeSelf();
  }

  /// Passes checkpoints first .. last (1-based, wrapping over the course) for a racer.
  void pass(int racer, int first, int count) {
    const int total = manager->totalCheckpoints;
    for (int k = 0; k < count; ++k) manager->checkpointEntered(racer, (first - 1 + k) % total + 1);
  }

  void stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine.step();
  }
  void simulate(double seconds) { stepFrames(int(seconds / 0.02 + 0.5)); }
};

}  // namespace racer::test
