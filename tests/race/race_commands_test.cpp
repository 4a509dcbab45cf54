// The race tools of the racer command, and the race test scene they run on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/race_commands.h"
#include "data/saved_keys.h"
#include "platform/json/json_file.h"
#include "platform/startup/standard_engine.h"
#include "platform/store/progress_store.h"
#include "race_world.h"
#include "support/temp_dir.h"
#include "vehicle/waypoint_circuit.h"

namespace racer::test {
namespace {

namespace fs = std::filesystem;

/// A scratch asset root: its own scenes/ folder, everything else shared with the fixture's.
struct ScratchAssets {
  // A fresh folder for each: ctest runs these tests side by side, and two runs may overlap.
  racer::testing::TempDir dir{"racer-race-commands"};
  // Initialised from dir, which therefore has to be declared above it.
  fs::path root = dir.path();
  ScratchAssets() {
    fs::create_directories(root / "scenes");
    // These folders are linked because the tests only read them. The scenes folder is a real one,
    // since the waypoint tool rewrites scene files and must not touch the fixture's. The canonical
    // path is absolute, so the links hold even if the data folder is given as a relative path,
    // which a link would resolve from its own location.
    for (const char* folder : {"data", "templates", "materials", "sounds", "settings", "tracks"})
      fs::create_directory_symlink(fs::canonical(fs::path(RACER_TEST_DATA_DIR) / folder), root / folder);
    fs::copy_file(fs::path(RACER_TEST_DATA_DIR) / "scenes" / "0TestRace.json",
                  root / "scenes" / "0TestRace.json");
    // A readable scene with no race manager, for the refusal test. The temporary stream closes at
    // the end of the statement, so the file is complete before a tool opens it.
    std::ofstream(root / "scenes" / "NoRace.json") << R"({"objects": [{"id": 1, "name": "Lonely"}]})";
  }
  // Reads the file again on every call, so a test sees what the tool has saved so far. It looks
  // through the top-level objects only.
  nlohmann::json manager() const {
    auto doc = readJsonFile(root / "scenes" / "0TestRace.json");
    EXPECT_TRUE(doc.isOk()) << doc.message();
    for (const auto& o : doc.value()["objects"])
      if (o["name"] == "Race Scene Manager") return o;
    return {};
  }
  // An object without a "children" entry gives an empty list.
  static std::vector<std::string> childNames(const nlohmann::json& object) {
    std::vector<std::string> out;
    for (const auto& c : object.value("children", nlohmann::json::array())) out.push_back(c["name"]);
    return out;
  }
};

TEST(EditWaypoints, RunsTheToolOnTheSceneFileAndPrintsWhatItCreated) {
  registerGameTypes();
  ScratchAssets assets;
  ::testing::internal::CaptureStdout();
  // The scene starts with 8 waypoints, so a total of 10 creates numbers 9 and 10 and leaves the
  // others.
  EXPECT_EQ(editWaypoints({"0TestRace", 10, assets.root.string()}), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Waypoint Controller created a new Waypoint: Waypoint 9\n"
                     "Waypoint Controller created a new Waypoint: Waypoint 10\n"),
            std::string::npos)
      << out;
  nlohmann::json manager = assets.manager();
  EXPECT_EQ(ScratchAssets::childNames(manager).size(), 10u);
  const auto& fields = manager["components"][0];
  EXPECT_EQ(fields["TotalWaypoints"], 10);
  EXPECT_EQ(fields["Waypoints"].size(), 10u);
  EXPECT_EQ(fields["configureMode"], "Off");  // the switch was on for the edit only

  ::testing::internal::CaptureStdout();
  // Goes on from the 10 waypoints just saved. Shrinking to 3 drops them from the end and reports
  // no creation.
  EXPECT_EQ(editWaypoints({"0TestRace", 3, assets.root.string()}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout().find("created"), std::string::npos);
  EXPECT_EQ(ScratchAssets::childNames(assets.manager()),
            (std::vector<std::string>{"Waypoint 1", "Waypoint 2", "Waypoint 3"}));
}

TEST(EditWaypoints, RefusesBadCountsNamesAndScenesWithOneLine) {
  registerGameTypes();
  ScratchAssets assets;
  struct Case {
    const char* scene;
    int total;
    const char* message;
  };
  // The counts sit just outside both ends of the range 1 to 100. The names cover a path that
  // leaves the scenes folder, an empty name, a scene that does not exist and one that exists but
  // holds no race manager.
  const Case cases[] = {
      {"0TestRace", 0, "--total must be a whole number from 1 to 100, got 0"},
      {"0TestRace", 101, "--total must be a whole number from 1 to 100, got 101"},
      {"../0TestRace", 5, "is not a valid asset name"},
      {"", 5, "--scene needs a scene name"},
      {"Missing", 5, "there is no scene named 'Missing'"},
      {"NoRace", 5, "no object \"Race Scene Manager\" with a Vek_SceneManager"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(editWaypoints({c.scene, c.total, assets.root.string()}), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Other log lines may come before the refusal, so the check takes the text from the last
    // "racer: " onwards. With no such prefix, substr throws and the test fails.
    const std::string last = err.substr(err.rfind("racer: "));
    EXPECT_NE(last.find(c.message), std::string::npos) << err;
    // Exactly one line break means that the message is a single line and that nothing was printed
    // after it.
    EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << err;
  }
  // Still the authored 8: no refused call wrote to the scene file.
  EXPECT_EQ(ScratchAssets::childNames(assets.manager()).size(), 8u);  // untouched
}

TEST(AutopilotRace, RefusesChoicesTheGarageWouldNotOffer) {
  registerGameTypes();
  struct Case {
    int race;
    int racers;
    int laps;
  };
  // Each case changes one value of race 0, 2 racers, 1 lap, the choice that the next test runs to
  // the finish. A refusal can therefore be put down to that value.
  for (const Case& c : {Case{2, 2, 1}, Case{-1, 2, 1}, Case{0, 9, 1}, Case{0, 0, 1}, Case{0, 2, 6}}) {
    AutopilotRaceOptions o;
    o.race = c.race;
    o.racers = c.racers;
    o.laps = c.laps;
    o.assetDir = RACER_TEST_DATA_DIR;
    // A new data folder per case keeps one run's saved progress out of the next.
    const racer::testing::TempDir data("racer-autopilot-refused");
    o.dataDir = data.path().string();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runAutopilotRace(o), 2) << c.race << " " << c.racers << " " << c.laps;
    ::testing::internal::GetCapturedStderr();
  }
}

TEST(AutopilotRace, DrivesEveryCarToTheFinishAndSavesThePlayersResult) {
  registerGameTypes();
  AutopilotRaceOptions o;
  o.race = 0;
  o.racers = 2;
  o.laps = 1;
  o.assetDir = RACER_TEST_DATA_DIR;
  const racer::testing::TempDir data("racer-autopilot-race");
  o.dataDir = data.path().string();
  ::testing::internal::CaptureStdout();
  const int status = runAutopilotRace(o);
  // Taken before the status is asserted, so that stdout is released even when the run failed, and
  // its text can go into the failure message.
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Player (player)"), std::string::npos) << out;
  EXPECT_NE(out.find("Marco"), std::string::npos) << out;
  EXPECT_EQ(out.find("did not finish"), std::string::npos) << out;

  // Opens the file the run left behind, so the checks below cover what was really saved.
  auto store = ProgressStore::open(fs::path(o.dataDir) / ProgressStore::kFileName);
  EXPECT_EQ(store->getString(keys::kGameMode), keys::kSinglePlayer);
  EXPECT_EQ(store->getInt(keys::raceLaps(0)), 1);
  EXPECT_EQ(store->getInt(keys::raceReward(1)), 1 * 100 * 2);  // laps x prize x racers
  EXPECT_EQ(store->getInt(keys::raceReward(2)), 1 * 50 * 2);
  EXPECT_EQ(store->getInt(keys::raceReward(3)), 1 * 25 * 2);
  // The default of -1 tells a missing key from a balance of zero.
  const int32_t money = store->getInt(keys::kCurrency, -1);
  // A new player's 5000, and the prize of first or second of two.
  EXPECT_TRUE(money == 5000 + 200 || money == 5000 + 100) << money;
  // Wide bounds, because the exact time depends on how the car drove.
  EXPECT_GT(store->getFloat(keys::bestTime(0)), 10.0f);
  EXPECT_LT(store->getFloat(keys::bestTime(0)), 9999.0f);
  // Closes the store while its temporary folder still exists.
  store.reset();
}

// ---- The race test scene ---------------------------------------------------------------------------

TEST(TestRaceScene, HoldsEverythingARaceNeeds) {
  registerGameTypes();
  StandardEngine engine(raceTestConfig());
  ASSERT_TRUE(engine.loadSceneNow("0TestRace").isOk()) << engine.lastLoadError();
  Scene& scene = engine.scene();
  GameObject* managerObject = scene.find("Race Scene Manager");
  ASSERT_NE(managerObject, nullptr);
  RaceManager& manager = *managerObject->getComponent<RaceManager>();
  ASSERT_NE(managerObject->getComponent<WaypointCircuit>(), nullptr);
  EXPECT_EQ(manager.racerInfo.size(), 6u);  // race 0's racers, as authored
  // Asserted, not just expected, because the loop below indexes the list up to totalCheckpoints.
  ASSERT_EQ(int(manager.checkpoints.size()), manager.totalCheckpoints);
  // Numbers count from 1 and the list from 0: index 2 must hold "Waypoint 3", whose gate carries
  // the number 3. Name, gate and position in the list have to agree.
  for (int n = 1; n <= manager.totalCheckpoints; ++n) {
    GameObject& cp = *manager.checkpoints[size_t(n - 1)];
    EXPECT_EQ(cp.name(), "Waypoint " + std::to_string(n));
    EXPECT_EQ(cp.transform().parentObject(), managerObject);
    EXPECT_EQ(cp.getComponent<CheckpointGate>()->waypointNumber, n);
    EXPECT_EQ(cp.tag(), "Waypoint");
  }
  // The autopilot race refuses 9 racers on race 0, so 8 places are enough for its fullest grid.
  EXPECT_GE(manager.spawnPoints.size(), 8u);
  const RaceSceneReference& ui = manager.managerReference;
  EXPECT_TRUE(ui.pauseWindow && ui.raceCompleteWindow && ui.racePositionWindow &&
              ui.nextLevelButton && ui.wrongWayWarning && ui.miniMap && ui.miniMapBorder &&
              ui.checkpointArrow);
  EXPECT_TRUE(ui.playerPositionText && ui.playerLapText && ui.timerText && ui.completeTime &&
              ui.finalStanding && ui.rewardText);
  // The standings have 12 rows although race 0 is authored with 6 racers.
  EXPECT_EQ(ui.positionText.size(), 12u);
  EXPECT_EQ(ui.positionObject.size(), 12u);
  for (const char* name : {"Speed Text", "MPH Text", "Gear Text", "RPM Slider", "Nitro Slider",
                           "Nitro Button", "Car Input", "Waypoint Arrow", "Player Arrow",
                           "Camera Switch Button", "Level Manager", "Main Camera"})
    EXPECT_NE(scene.find(name), nullptr) << name;
}

}  // namespace
}  // namespace racer::test
