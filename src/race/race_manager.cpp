/*
 * Runs one race scene from the start delay to the results screen. onCreate sizes racerInfo, the
 * list that most steps share with racer 0 as the player; startGame then loads the stored race,
 * spawns the cars and raises gameStarted, which lets onUpdate work. A frame moves the clock,
 * sweeps for finishers, turns the arrow and ranks the racers, in that order. checkpointEntered
 * brings in progress from outside that loop: RaceRules judges the crossing, and the player's
 * finish leads to playerResults, which saves it through RaceCareer. The checkpoint tool at the end
 * works only while configureMode is on.
 */
#include "race/race_manager.h"

#include <algorithm>
#include <string>

#include "data/audio_data.h"
#include "data/input_data.h"
#include "data/opponent_vehicles.h"
#include "data/playable_vehicles.h"
#include "data/race_data.h"
#include "data/saved_keys.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/services/resources.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "presentation/music_playlist.h"
#include "race/checkpoint_gate.h"
#include "race/fall_recovery.h"
#include "race/opponent_assist.h"
#include "race/player_car_setup.h"
#include "race/race_career.h"
#include "race/race_rules.h"
#include "race/race_time_format.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_user_control.h"
#include "vehicle/vehicle_wiring.h"
#include "vehicle/waypoint_circuit.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {

RACER_REFLECT_IMPL(RaceManager)

namespace {

constexpr const char* kLogTag = "race";

/// Entry `i` of an authored list, or throws like a missing reference (ends the current call).
template <class List>
auto& entry(List& list, int i, const char* what) {
  // The sign is tested first because the cast would turn -1 into a huge number. An empty list
  // throws for every i.
  if (i < 0 || size_t(i) >= list.size())
    throw MissingReferenceError(std::string(what) + " has no entry " + std::to_string(i));
  return list[size_t(i)];
}

void setActive(const Ref<GameObject>& object, bool active) {
  require(object.get(), "a scene object").setActive(active);
}

}  // namespace

// ---- Engine moments ----------------------------------------------------------------------------

int RaceManager::racerCount() const {
  // Unlike entry(), a missing record or a race number outside the list gives 0 here instead of an
  // exception.
  if (!raceData) return 0;
  const int r = raceData->raceNumber;
  if (r < 0 || size_t(r) >= raceData->numberOfRacers.size()) return 0;
  return raceData->numberOfRacers[size_t(r)];
}

RaceRules RaceManager::rules() const {
  const RaceData& data = require(raceData.get(), "raceData");
  return RaceRules({totalCheckpoints, entry(data.raceLaps, data.raceNumber, "RaceData raceLaps")});
}

RaceCareer RaceManager::career() {
  return RaceCareer(context().store(), require(raceData.get(), "raceData"));
}

void RaceManager::sizeRacerList(int count) {
  racerInfo.resize(size_t(std::max(count, 0)));
}

void RaceManager::onCreate() {
  if (!scene().isPlaying()) return;
  // The number is read from the store because the record receives its raceNumber only later, in
  // loadPlayerData. This way racerInfo already has its size when startGame loops over it.
  const int r = context().store().getInt(keys::kRaceNumber, 0);
  const RaceData& data = require(raceData.get(), "raceData");
  sizeRacerList(entry(data.numberOfRacers, r, "RaceData numberOfRacers"));
}

void RaceManager::onStart() {
  if (scene().isPlaying()) invoke("StartGame", kStartDelay);
  // A race loaded while the game was paused starts at normal speed.
  Time::setTimeScale(1.0f);
}

void RaceManager::onUpdate() {
  // Before startGame has run to its end there may be no cars, and the lookups below would throw.
  // If startGame itself throws part way, the flag stays false and the race stays idle.
  if (!gameStarted) return;
  const RaceData& data = require(raceData.get(), "raceData");
  const int n = racerCount();
  const int r = data.raceNumber;

  if (scene().isPlaying()) musicStep();

  if (inputData && inputData->pauseKey != Key::None) {
    Input* input = context().findModule<Input>();
    if (input && input->getKeyDown(inputData->pauseKey)) togglePause();
  }

  // The position shown is the one ranked in an earlier frame, since calculateRacerPositions runs
  // at the end of this method.
  RacerInfo& player = entry(racerInfo, 0, "racerInfo");
  Text& positionLabel = require(managerReference.playerPositionText.get(), "playerPositionText");
  Text& lapLabel = require(managerReference.playerLapText.get(), "playerLapText");
  const int laps = entry(data.raceLaps, r, "RaceData raceLaps");
  // The labels are formatted again only when a number in them changes (or someone else
  // wrote to them since).
  const ShownLabels shown{player.position, n, player.lap, laps};
  if (!(shown == shownLabels_) || positionLabel.text != shownPositionText_ ||
      lapLabel.text != shownLapText_) {
    shownLabels_ = shown;
    shownPositionText_ = std::to_string(player.position) + "/" + std::to_string(n);
    shownLapText_ = "Lap     " + std::to_string(player.lap) + " / " + std::to_string(laps);
    positionLabel.text = shownPositionText_;
    lapLabel.text = shownLapText_;
  }

  countdownStep(Time::deltaTime());
  // The clock reads 0 until the start: the time left is the start signal's to show.
  showRaceTime(countUp ? gameTime : 0.0f);
  finishSweep();
  arrowStep();
  if (canCalculatePosition) calculateRacerPositions();
}

// ---- Set-up
// --------------------------------------------------------------------------------------

void RaceManager::startGame() {
  if (!scene().isPlaying()) return;
  const int n = int(racerInfo.size());
  // Places start in grid order, racer 0 in place 1 and racer 3 in place 4, until the first
  // ranking. Every racer needs a text line of its own, or the set-up ends here with an exception.
  for (int i = 0; i < n; ++i) {
    require(entry(managerReference.positionText, i, "positionText").get(), "positionText")
        .gameObject()
        .setActive(true);
    racerInfo[size_t(i)].position = i + 1;
  }
  // The order matters: spawnVehicles needs the checked car number and the player's name that
  // loadPlayerData writes, and startMusic puts its object under audioContainer. gameStarted comes
  // after them all so that onUpdate does not meet a half-built race.
  loadPlayerData();
  spawnVehicles(raceData->vehicleNumber);
  audioContainer = &scene().createObject("Audio Container");
  startMusic();
  gameStarted = true;
  canCalculatePosition = true;
}

void RaceManager::loadPlayerData() {
  if (!scene().isPlaying()) return;
  ProgressStore& store = context().store();
  RaceData& data = require(raceData.get(), "raceData");

  // A missing setting counts as on. A stored value that is neither of the two leaves the listener
  // as it was.
  if (store.getString(keys::kAudio, keys::kAudioOn) == keys::kAudioOn)
    AudioListener::setPause(false);
  if (store.getString(keys::kAudio, keys::kAudioOn) == keys::kAudioOff)
    AudioListener::setPause(true);

  // Called only for its check: a race with no racers throws here, before racerInfo[0] is touched.
  entry(racerInfo, 0, "racerInfo");
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  racerInfo[0].racerName = cars.playerName;

  // A new player's money is the starting money here too, as in the garage: a race finished
  // before anything was bought adds its prize to it.
  const std::string problem = RaceCareer(store, data).load(cars.startingCurrency);
  if (!problem.empty()) throw MissingReferenceError(problem);
  // A damaged save's car number drives car 0 rather than stopping the race.
  data.vehicleNumber = storedVehicleNumber(store, cars, kLogTag);
}

GameObject& RaceManager::spawnCar(const ObjectTemplate& car, const GameObject& spawnPoint) {
  const Vec3 position = spawnPoint.transform().position();
  const Quat rotation = spawnPoint.transform().rotation();
  GameObject& copy = scene().instantiate(car, position, rotation);
  copy.transform().setRotation(rotation);
  // The car templates cannot know this scene's route: point the tracker at the circuit and
  // the computer driver at the tracker's target before the car's first frame.
  if (copy.getComponent<WaypointProgressTracker>() && copy.getComponent<CarAiControl>()) {
    if (WaypointCircuit* circuit = getComponent<WaypointCircuit>()) wireSpawnedCar(copy, *circuit);
  }
  return copy;
}

void RaceManager::spawnVehicles(int vehicle) {
  if (!scene().isPlaying()) return;
  readyTimer = true;
  gameTime = readyTime;
  countDown = true;

  const int n = int(racerInfo.size());
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");

  // The player.
  {
    GameObject& spawn = require(entry(spawnPoints, 0, "spawnPoints").get(), "spawn point 0");
    spawn.setActive(false);
    const AssetRef<ObjectTemplate>& tmpl =
        entry(cars.vehicles, vehicle, "PlayableVehicles vehicles");
    GameObject& car = spawnCar(require(tmpl.get(), "player car template"), spawn);
    setUpPlayerCar(car, PlayerCarTuning::fromStore(context().store(), vehicle));
    RacerInfo& player = racerInfo[0];
    // The player's input stays off during the countdown; countdownStep switches it on through
    // playerController when the cars are released.
    if (auto* input = car.getComponent<CarUserControl>()) input->setEnabled(false);
    player.racer = car;
    car.setName(player.racerName);
    player.lap = 1;
    playerController = car.getComponent<CarUserControl>();
    player.assist = car.getComponent<OpponentAssist>();
    player.aiControl = car.getComponent<CarAiControl>();
    player.progressTracker = car.getComponent<WaypointProgressTracker>();
    player.targetCheckpoint = entry(checkpoints, 0, "Waypoints");
  }

  Log::info(kLogTag, "Number of racers: " + std::to_string(n));

  // The opponents: opponent k drives the k-th car of the list and carries the k-th name.
  const OpponentVehicles* opponents =
      n > 1 ? &require(opponentVehicles.get(), "opponentVehicles") : nullptr;
  // Racer 0 is the player, so the opponent lists are read one entry lower than the spawn points:
  // racer 3 starts at spawnPoints[3] and drives vehicles[2]. A race with a single racer never
  // enters this loop and needs no opponent record.
  for (int k = 1; k < n; ++k) {
    GameObject& spawn = require(entry(spawnPoints, k, "spawnPoints").get(), "spawn point");
    spawn.setActive(false);
    const AssetRef<ObjectTemplate>& tmpl =
        entry(opponents->vehicles, k - 1, "OpponentVehicles vehicles");
    GameObject& car = spawnCar(require(tmpl.get(), "opponent car template"), spawn);
    RacerInfo& info = racerInfo[size_t(k)];
    info.racer = car;
    info.racerName = entry(opponents->opponentNames, k - 1, "OpponentVehicles opponentNames");
    car.setName(info.racerName);
    // A car without a tracker still has its name and its place in the list, but aiControl and
    // targetCheckpoint stay unset here. countdownStep and calculateRacerPositions test for that
    // and pass over it.
    if (auto* tracker = car.getComponent<WaypointProgressTracker>()) {
      info.assist = car.getComponent<OpponentAssist>();
      if (info.assist) info.assist->opponentNumber = k;
      info.aiControl = car.getComponent<CarAiControl>();
      info.progressTracker = tracker;
      info.positionScore = 0.0f;
      info.targetCheckpoint = entry(checkpoints, 0, "Waypoints");
    }
  }

  for (const Ref<GameObject>& spawn : spawnPoints)
    if (spawn) spawn->setActive(false);

  // A car that falls out of the world is put back at once.
  if (!getComponent<FallRecovery>()) gameObject().addComponent<FallRecovery>();
}

void RaceManager::startMusic() {
  if (!scene().isPlaying()) return;
  AudioData& audio = require(audioData.get(), "audioData");
  if (audio.music.empty()) return;
  GameObject& music = scene().createObject("Audio Clip: Music", audioContainer.get());
  emptyObject = music;
  MusicPlaylist& playlist = music.addComponent<MusicPlaylist>();
  playlist.audioData = audioData;
  musicPlaylist = playlist;
  raceMusicAudioSource = playlist.start();
}

void RaceManager::playNextTrack() {
  require(musicPlaylist.get(), "raceMusicAudioSource").playNextTrack();
}

void RaceManager::musicStep() {
  // Same test as in startMusic, which makes no playlist when there is no music; without it the
  // require below would throw every frame.
  if (!audioData || audioData->music.empty()) return;
  require(musicPlaylist.get(), "raceMusicAudioSource").keepPlaying();
}

// One clock serves both phases. With gameTime at 0.01 and a dt of 0.02 it drops to -0.01 and the
// cars are still held. The next frame sets it to 0, releases the cars and, as countUp is now true,
// adds its own dt, so the race clock ends that frame at 0.02.
void RaceManager::countdownStep(float dt) {
  // The release check comes first: the cars go in the first frame that begins at or below 0.
  if (readyTimer && gameTime <= 0.0f) {
    readyTimer = false;
    countUp = true;
    countDown = false;
    gameTime = 0.0f;
    // Starts at 1 because racer 0 is driven by the player's input, switched on just below.
    for (size_t k = 1; k < racerInfo.size(); ++k)
      if (racerInfo[k].aiControl) racerInfo[k].aiControl->setEnabled(true);
    require(playerController.get(), "playerController").setEnabled(true);
  }
  if (countUp) gameTime += dt;
  if (countDown) {
    gameTime -= dt;
    // The time stays under the threshold for the rest of the countdown, so the flag is what keeps
    // the sound from being created again every frame.
    if (gameTime <= kRaceTimerSoundAt && !playedRaceTimerAudio) {
      playedRaceTimerAudio = true;
      if (GameObject* sound = Resources::instantiate(scene(), "Audio Clip - Race Timer"))
        sound->setName("Audio Clip - Race Timer");
    }
  }
}

// ---- Progress and standings
// ------------------------------------------------------------------------

void RaceManager::finishSweep() {
  const RaceRules race = rules();
  for (size_t i = 0; i < racerInfo.size(); ++i)
    if (race.finishPastLastLap(racerInfo[i], gameTime))
      Log::info(kLogTag, "Racer " + std::to_string(i) + " finished the race.");
}

void RaceManager::arrowStep() {
  // The frame that finds the arrow only stores it; aiming and the wrong-way test begin with the
  // next one. As long as no arrow is found, wrongWay keeps its last value.
  if (!managerReference.checkpointArrow) {
    if (GameObject* arrow = scene().find("Waypoint Arrow"))
      managerReference.checkpointArrow = arrow;
    return;
  }
  RacerInfo& player = entry(racerInfo, 0, "racerInfo");
  GameObject& checkpoint =
      require(player.targetCheckpoint.get(), "the player's current checkpoint");
  GameObject& car = require(player.racer.get(), "the player's car");
  managerReference.checkpointArrow->transform().lookAt(checkpoint.transform());
  const Vec3 f = car.transform().forward();
  const Vec3 d = checkpoint.transform().localPosition() - car.transform().localPosition();
  // The dot product is negative when the checkpoint lies more than 90 degrees off the car's nose.
  // A car facing (0, 0, 1) with the checkpoint at an offset of (5, 0, -20) gives -20, the wrong
  // way; exactly sideways gives 0 and no warning.
  wrongWay = Vec3::dot(f, d) < 0.0f;
  setActive(managerReference.wrongWayWarning, wrongWay);
}

namespace {

/// True when `text` already reads "<place>   <name>" (the standings line is rebuilt only
/// when it would change).
bool isStandingsLine(const std::string& text, int place, const std::string& name) {
  // The digits come out lowest first, so place 12 is held as '2', '1' and compared from the back.
  // The len == 0 test gives place 0 its one digit. Working in a small buffer avoids building a
  // string for each racer on every pass.
  char digits[12];
  int len = 0;
  for (unsigned v = unsigned(place); len == 0 || v > 0; v /= 10) digits[len++] = char('0' + v % 10);
  const size_t head = size_t(len) + 3;
  if (text.size() != head + name.size()) return false;
  for (int k = 0; k < len; ++k)
    if (text[size_t(k)] != digits[len - 1 - k]) return false;
  return text.compare(size_t(len), 3, "   ") == 0 && text.compare(head, name.size(), name) == 0;
}

}  // namespace

void RaceManager::calculateRacerPositions() {
  canCalculatePosition = false;
  for (RacerInfo& info : racerInfo) {
    // A racer without a car or a checkpoint (an opponent spawned without a tracker) keeps
    // its last scores.
    if (info.racer && info.targetCheckpoint)
      RaceRules::measure(info, Vec3::distance(info.racer->transform().position(),
                                              info.targetCheckpoint->transform().position()));
    const int p = info.position;
    if (p >= 1 && size_t(p) <= managerReference.positionText.size()) {
      if (Text* line = managerReference.positionText[size_t(p - 1)].get())
        if (!isStandingsLine(line->text, p, info.racerName))
          line->text = std::to_string(p) + "   " + info.racerName;
    }
  }

  // The lines above show the places of the pass before; the new ones show next pass.
  standings_.rank(racerInfo);
  layoutStandingsPanel(racerCount());
  canCalculatePosition = true;
}

void RaceManager::layoutStandingsPanel(int count) {
  std::vector<Ref<RectTransform>>& rows = managerReference.positionObject;
  auto row = [&rows](int j) -> RectTransform& {
    return require(entry(rows, j, "positionObject").get(), "standings row");
  };
  // Rows for places nobody can take would show as empty boxes: only the race's are shown.
  // Once per racer count, not every pass.
  if (count != unusedRowsHiddenFor_) {
    // Row j belongs to place j + 1, so with 6 racers and 10 rows the rows at index 6 to 9 are
    // hidden.
    unusedRowsHiddenFor_ = count;
    for (size_t j = size_t(std::max(count, 0)); j < rows.size(); ++j)
      if (RectTransform* r = rows[j].get()) r->gameObject().setActive(false);
  }
  if (count <= kPanelRows) return;

  // Nine racers or more: places 1 .. 5 and three slots below them. The slots are where rows
  // 6, 7 and 8 are authored, taken before any row is moved.
  if (!panelSlotsTaken_) {
    for (int k = 0; k < 3; ++k) panelSlotY_[size_t(k)] = row(5 + k).anchoredPosition.y;
    panelSlotsTaken_ = true;
  }
  const std::vector<int32_t> lines =
      Standings::panelPlaces(count, entry(racerInfo, 0, "racerInfo").position);
  for (int place = 1; place <= count; ++place) {
    RectTransform& r = row(place - 1);
    const auto line = std::find(lines.begin(), lines.end(), place);
    if (line == lines.end()) {
      r.gameObject().setActive(false);
      continue;
    }
    // k is the place's index among the lines shown, not the place itself. If the lines were 1 to 5
    // and then 9, 10 and 11, place 10 would have k = 6 and take slot 1, the height where row 7 was
    // authored. The top places keep their own heights.
    const size_t k = size_t(line - lines.begin());
    if (k >= size_t(Standings::kPanelTop)) r.anchoredPosition.y = panelSlotY_[k - Standings::kPanelTop];
    r.gameObject().setActive(true);
  }
}

void RaceManager::showRaceTime(double seconds) {
  timeString = formatRaceTime(seconds);
  require(managerReference.timerText.get(), "timerText").text = timeString;
}

// ---- Checkpoint passage
// ----------------------------------------------------------------------------

void RaceManager::setMarkerVisible(GameObject* checkpoint, bool visible) {
  if (!checkpoint) return;
  if (Transform* marker = checkpoint->transform().find(kMarkerName))
    marker->gameObject().setActive(visible);
}

void RaceManager::checkpointEntered(int racerNumber, int waypointNumber) {
  if (!scene().isPlaying()) return;
  RacerInfo& info = entry(racerInfo, racerNumber, "racerInfo");
  const Passage passage = rules().pass(info, waypointNumber);
  if (!passage.counted()) return;  // a repeat, a skip or driving backwards
  if (racerNumber >= 1 && info.assist) info.assist->resetTimer();  // the opponent made progress

  const bool player = racerNumber == 0;
  // The old marker has to be hidden before targetCheckpoint is replaced, since that reference is
  // the way to it; the new one is shown afterwards. A negative passage.target keeps the old
  // target, and its marker simply comes back on.
  if (player) setMarkerVisible(info.targetCheckpoint.get(), false);
  if (passage.target >= 0) info.targetCheckpoint = entry(checkpoints, passage.target, "Waypoints");
  if (player && passage.outcome == Passage::Outcome::Finish) playerResults();
  if (player) setMarkerVisible(info.targetCheckpoint.get(), true);
}

void RaceManager::playerResults() {
  RacerInfo& player = racerInfo[0];
  RaceSceneReference& ui = managerReference;

  setActive(ui.miniMapBorder, false);
  setActive(ui.miniMap, false);

  // The car drives on under its computer driver after the finish. If the driver, the tracker or
  // the player's controller is missing, the method ends here, before anything is saved.
  require(player.aiControl.get(), "the player's computer driver").setEnabled(true);
  require(player.progressTracker.get(), "the player's tracker").setEnabled(true);
  require(playerController.get(), "playerController").setEnabled(false);

  require(ui.finalStanding.get(), "finalStanding").text =
      "Final Standing: " + std::to_string(player.position);
  // gameTime goes on counting after this, so the player's time is copied now, and the copy is what
  // gets shown and saved.
  player.finishTime = gameTime;
  timeString = formatRaceTime(player.finishTime);
  require(ui.completeTime.get(), "completeTime").text = "Finish Time: " + timeString;

  // What shows the prize is found before the finish is saved: a results screen that cannot
  // show it saves nothing.
  const bool podium = RaceCareer::onPodium(player.finalStanding);
  Text* rewardLabel = podium ? &require(ui.rewardText.get(), "rewardText") : nullptr;
  GameObject* nextButton = podium ? &require(ui.nextLevelButton.get(), "a scene object") : nullptr;

  // finish() applies the same onPodium test to the same finalStanding, so finish.podium is true
  // only when both pointers above were set. A problem in the records throws before the results
  // window opens.
  const RaceFinish finish = career().finish(player.finalStanding, player.finishTime);
  if (!finish.saved()) throw MissingReferenceError(finish.problem);
  if (finish.podium) {
    rewardLabel->text = "Reward: $" + std::to_string(finish.reward);
    // On the last race, or with automatic unlocking off, nextRace is still -1 and the button is
    // hidden.
    nextButton->setActive(finish.nextRace >= 0);
  }

  setActive(ui.raceCompleteWindow, true);
  setActive(ui.racePositionWindow, false);
  setActive(ui.checkpointArrow, false);
}

// ---- Controls and navigation
// ------------------------------------------------------------------------

void RaceManager::togglePause() {
  std::vector<AudioSource*> sources = scene().findComponents<AudioSource>();
  if (gamePaused) {
    setActive(managerReference.pauseWindow, false);
    gamePaused = false;
    Time::setTimeScale(1.0f);
    // Every enabled source starts, also those that were silent before the pause.
    for (AudioSource* source : sources)
      if (source->enabled()) source->play();
  } else {
    gamePaused = true;
    Time::setTimeScale(0.0f);
    for (AudioSource* source : sources) source->pause();
    setActive(managerReference.pauseWindow, true);
  }
}

void RaceManager::restartRace() {
  // A finish may have moved "Race Number" on to the next race: the restart replays this one,
  // with its own laps, racers, best time and unlock.
  if (raceData) career().restart();
  // The load comes after the store is written, because the new scene's onCreate and loadPlayerData
  // read the race number from there.
  context().loadScene(scene().name());
}

void RaceManager::loadGarage() {
  context().loadScene("Garage");
}

void RaceManager::loadNextRace() {
  const RaceData& data = require(raceData.get(), "raceData");
  // Counts on from the race just run, not from the stored number, which a finish may already have
  // raised: after race 2 this asks for race 3 either way.
  context().loadScene(raceSceneName(data.raceNumber + 1, data));
}

void RaceManager::resetLostRacer(int playerNumber) {
  const RacerInfo& info = entry(racerInfo, playerNumber, "racerInfo");
  // After 3 checkpoints the car goes to index 2, the third one. With none passed the index would
  // be -1, so it wraps to the last checkpoint of the list; if the list is empty it stays -1 and
  // entry() throws. Only the position is set, so the car keeps its heading.
  int i = info.checkpointsPassed - 1;
  if (i < 0) i = int(checkpoints.size()) - 1;
  GameObject& checkpoint = require(entry(checkpoints, i, "Waypoints").get(), "checkpoint");
  require(info.racer.get(), "the racer's car")
      .transform()
      .setPosition(checkpoint.transform().position());
}

// ---- Checkpoint tool
// -------------------------------------------------------------------------------

void RaceManager::layOutCheckpoints() {
  if (configureMode != Switch::On) return;
  const size_t total = size_t(std::max(totalCheckpoints, 0));
  checkpoints.resize(total);
  checkpointGates.resize(total);
  Transform& self = transform();
  for (size_t i = 0; i < total; ++i) {
    const std::string name = "Waypoint " + std::to_string(i + 1);
    if (!checkpoints[i]) {
      // Names count from 1, so slot 0 looks for "Waypoint 1". A child that already has the name is
      // taken over, and a new one is made only if none is found, which lets the tool run
      // repeatedly without doubling checkpoints.
      for (size_t c = 0; c < self.childCount(); ++c) {
        GameObject& child = self.child(c)->gameObject();
        if (child.name() == name) checkpoints[i] = child;
      }
    }
    if (!checkpoints[i]) {
      GameObject* created = Resources::instantiate(scene(), "Waypoint");
      if (!created) throw MissingReferenceError("the template 'Waypoint' is missing");
      created->setName(name);
      created->transform().setParent(&self);
      checkpoints[i] = created;
      CheckpointGate* script = created->getComponent<CheckpointGate>();
      checkpointGates[i] = script;
      // The number matches the name and is one more than the list index; cleanUpCheckpoints relies
      // on this when it compares it with the list size.
      require(script, "the new checkpoint's Vek_Waypoint").waypointNumber = int32_t(i + 1);
      Log::info(kLogTag, "Waypoint Controller created a new Waypoint: " + name);
    }
  }
  cleanUpCheckpoints();
}

void RaceManager::cleanUpCheckpoints() {
  if (configureMode != Switch::On) return;
  Transform& self = transform();
  if (self.childCount() <= checkpoints.size()) return;
  // Surplus children are collected first because destroying them during the walk would change the
  // child list under the loop. With 8 checkpoints and children numbered 1 to 10, numbers 9 and 10
  // go; a child without a CheckpointGate is kept.
  std::vector<GameObject*> surplus;
  for (size_t c = 0; c < self.childCount(); ++c) {
    GameObject& child = self.child(c)->gameObject();
    if (CheckpointGate* w = child.getComponent<CheckpointGate>();
        w && w->waypointNumber > int32_t(checkpoints.size()))
      surplus.push_back(&child);
  }
  for (GameObject* child : surplus) scene().destroyImmediate(*child);
}

}  // namespace racer
