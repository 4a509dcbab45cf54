#pragma once
// RaceManager: the race manager, one per race scene on the object named
// "Race Scene Manager" (which also carries the route's WaypointCircuit and has
// the checkpoints as children).
//
// It sizes the racer list when created, runs startGame 0.3 s after the scene
// starts (store read, spawning, music, countdown), and then every frame keeps
// the music going, polls the pause key, refreshes the labels, runs the
// countdown and the race clock, sweeps finished racers, points the checkpoint
// arrow, raises the wrong-way warning and ranks the racers. Checkpoints report
// passages to checkpointEntered. How passages, laps, the finish and the standings
// count is RaceRules' (race/race_rules.h); what the player's finish earns and saves
// is RaceCareer's (race/race_career.h). The manager binds the scene to them: it
// hands them the racers' records and distances and shows what they decide.
//
// Racer index 0 is the player, 1 .. N-1 the opponents in spawn order, with N the
// racer count of the chosen race (RaceData numberOfRacers[race number]).
//
// layOutCheckpoints / cleanUpCheckpoints are the edit-time checkpoint tool: with
// configureMode On they create, number and prune the checkpoint children so that
// there are exactly totalCheckpoints of them.
//
// Scene and template files name this type "Vek_SceneManager" (docs/type-names.md).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/json/enum_names.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "race/race_career.h"
#include "race/race_rules.h"
#include "race/race_scene_reference.h"
#include "race/racer_info.h"

namespace racer {

class AudioData;
class AudioSource;
class CarUserControl;
class GameObject;
class InputData;
class MusicPlaylist;
class ObjectTemplate;
class OpponentVehicles;
class PlayableVehicles;
class RaceData;
class CheckpointGate;

class RaceManager : public Behaviour {
 public:
  /// The checkpoint tool's switch.
  enum class Switch : int32_t { Off = 0, On = 1 };

  /// Rows the standings panel shows at most. With more racers it shows places 1 .. 5 and
  /// three slots below them (where rows 6, 7 and 8 are authored): places 6 .. 8 while the
  /// player is among the first eight, else the two places ahead of the player and its own.
  static constexpr int kPanelRows = Standings::kPanelLines;
  /// Delay between the scene's first frame and startGame (s of game time).
  static constexpr float kStartDelay = 0.3f;
  /// Time left on the countdown at which its sound starts (s).
  static constexpr float kRaceTimerSoundAt = 2.0f;
  /// Name of the checkpoints' marker child, shown for the player's next checkpoint.
  static constexpr const char* kMarkerName = "Marker";

  // ---- Authored ----------------------------------------------------------------------------
  AssetRef<RaceData> raceData;                  ///< shared race record
  AssetRef<PlayableVehicles> playableVehicles;  ///< the player's cars
  AssetRef<OpponentVehicles> opponentVehicles;  ///< opponent names and cars
  AssetRef<AudioData> audioData;                ///< music list and selection rule
  AssetRef<InputData> inputData;                ///< pause key
  /// Set the amount of time to be counted down before the race starts. (s, 0..60)
  float readyTime = 0.0f;
  bool canCalculatePosition = false;         ///< a standings pass may start
  std::vector<RacerInfo> racerInfo;          ///< one record per racer, index = racer index
  std::vector<Ref<GameObject>> spawnPoints;  ///< entry 0 the player's start, k opponent k's
  RaceSceneReference managerReference;       ///< the scene's UI and course references
  /// Configure mode should only be turned on when you're ready to update your waypoint settings.
  Switch configureMode = Switch::Off;
  /// Set the number of waypoints for this scene. (1..100)
  int32_t totalCheckpoints = 0;
  std::vector<Ref<GameObject>> checkpoints;          ///< the checkpoints in course order
  std::vector<Ref<CheckpointGate>> checkpointGates;  ///< checkpoints created by the tool

  // ---- Working state -----------------------------------------------------------------------
  Ref<GameObject> audioContainer;         ///< "Audio Container", made at set-up
  Ref<GameObject> emptyObject;            ///< the music object "Audio Clip: Music"
  Ref<AudioSource> raceMusicAudioSource;  ///< the music's source
  Ref<MusicPlaylist> musicPlaylist;       ///< the music player
  Ref<CarUserControl> playerController;   ///< the player's input on the player's car
  float gameTime = 0.0f;                  ///< countdown: time left; from the start: race time (s)
  std::string timeString;                 ///< last formatted time
  bool wrongWay = false;                  ///< the player drives away from the next checkpoint
  bool gamePaused = false;                ///< the pause window is open
  bool gameStarted = false;               ///< set-up done; the per-frame loop runs
  bool readyTimer = false;                ///< countdown armed, cars not yet released
  bool countUp = false;                   ///< the race clock runs
  bool countDown = false;                 ///< the countdown clock runs
  bool playedRaceTimerAudio = false;      ///< the countdown sound has started

  template <class V>
  void reflect(V& v) {
    v("raceData", raceData)("playableVehicles", playableVehicles)(
        "opponentVehicles", opponentVehicles)("audioData", audioData)("inputData", inputData)(
        "readyTime", readyTime)("racerInfo", racerInfo)("spawnPoints", spawnPoints)(
        "managerReference", managerReference)("configureMode", configureMode)(
        "TotalWaypoints", totalCheckpoints)("Waypoints", checkpoints)("waypointScripts",
                                                                      checkpointGates);
  }
  RACER_REFLECT()

  // ---- Engine moments ----------------------------------------------------------------------
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  // ---- Set-up ------------------------------------------------------------------------------
  void startGame();
  void loadPlayerData();
  void spawnVehicles(int vehicle);
  void startMusic();
  void playNextTrack();

  // ---- Progress and standings --------------------------------------------------------------
  void calculateRacerPositions();
  /// Formats `seconds` as MM:SS.mmm into timeString and the timer label.
  void showRaceTime(double seconds);

  // ---- Checkpoint passage ------------------------------------------------------------------
  /// A checkpoint reports that racer `racerNumber`'s car entered checkpoint `waypointNumber`
  /// (1-based). Accepted only when it is that racer's next checkpoint.
  void checkpointEntered(int racerNumber, int waypointNumber);

  // ---- Controls and navigation -------------------------------------------------------------
  void togglePause();
  void restartRace();
  void loadGarage();
  void loadNextRace();
  /// Puts racer `playerNumber`'s car on the checkpoint it passed last.
  void resetLostRacer(int playerNumber);

  // ---- Checkpoint tool (edit time, configureMode On) ----------------------------------------
  void layOutCheckpoints();
  void cleanUpCheckpoints();

  /// The racer count of the chosen race: numberOfRacers[raceNumber] (0 without race data).
  int racerCount() const;

 private:
  /// The rules of the race being run: totalCheckpoints per lap, its laps.
  RaceRules rules() const;
  /// The player's progress in the store and the shared race record.
  RaceCareer career();
  void sizeRacerList(int count);
  GameObject& spawnCar(const ObjectTemplate& car, const GameObject& spawnPoint);
  void countdownStep(float dt);
  void musicStep();
  void finishSweep();
  void arrowStep();
  void layoutStandingsPanel(int count);
  void playerResults();
  void setMarkerVisible(GameObject* checkpoint, bool visible);

  struct ShownLabels {
    int position = -1, racers = -1, lap = -1, laps = -1;
    bool operator==(const ShownLabels&) const = default;
  };
  Standings standings_;            // the places of the racers, from their scores
  ShownLabels shownLabels_;        // the numbers the player's place and lap labels show
  std::string shownPositionText_;  // what was written to the place label
  std::string shownLapText_;       // what was written to the lap label
  int unusedRowsHiddenFor_ = -1;  // racer count whose unused standings rows are hidden (-1: none)
  bool panelSlotsTaken_ = false;  // panelSlotY_ holds the authored rows 6, 7 and 8
  std::array<float, 3> panelSlotY_{};  // the standings slots 6, 7 and 8 (local UI units)
};
RACER_ENUM_NAMES(RaceManager::Switch, "Off", "On")

}  // namespace racer
