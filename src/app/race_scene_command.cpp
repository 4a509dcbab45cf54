/*
 * Turns a loaded track and a HUD document into one scene document, and runs the command that
 * compares or writes it. makeRaceScene starts a headless engine for its asset database, loads both
 * inputs, hands them to buildRaceScene and test-loads the result before the file is touched.
 * buildRaceScene draws object ids from one shared IdSource, so the order of its calls fixes the
 * numbering in the file. HUD parts pass through SubtreeCopier, which must know their ids before
 * the first copy; the other objects are made from the track's geometry and look.
 */
#include "app/race_scene_command.h"
#include "app/option_checks.h"
#include "app/race_hud_source.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "data/race_data.h"
#include "platform/assets/asset_database.h"
#include "platform/json/json_file.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "track/track_asset.h"

namespace racer {

namespace {

using nlohmann::json;

// Used twice: to find the race manager in the HUD document and to name the new one that takes its
// place.
constexpr const char* kManagerName = "Race Scene Manager";
// Whether this template loads decides between the camera rig and a fixed overview camera, and with
// it whether the copied waypoint arrow goes into the scene.
constexpr const char* kRaceCameraTemplate = "Race Camera";
// Number of empty racerInfo entries given to the race manager. It equals the smallest grid that
// buildRaceScene accepts, so change the two together.
constexpr int kStandingsRows = 12;

// Three decimals also hide the noise of widening a float: 0.1f becomes 0.10000000149 as a double
// and is written as 0.1. A small negative such as -0.0004 rounds to -0.0, which the last line
// turns into 0.0.
double round3(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0" in the files
}

json vec3(const Vec3& v) { return json::array({round3(v.x), round3(v.y), round3(v.z)}); }

/// Euler angles (pitch, yaw, roll) in -180..180, rounded: easier to read than a quaternion.
json angles(const Quat& q) {
  // The wrap only takes a turn off angles above 180: 350 becomes -10, while 180 stays 180.
  Vec3 e = q.eulerAngles();
  auto wrap = [](float a) { return a > 180.0f ? a - 360.0f : a; };
  return json::array({round3(wrap(e.x)), round3(wrap(e.y)), round3(wrap(e.z))});
}

json ref(int id) { return json{{"ref", id}}; }
// The form with a type names the component that is meant, for an object that carries several, as
// the race manager does.
json ref(int id, const char* type) { return json{{"ref", id}, {"type", type}}; }

// Hands out 1, 2, 3 and so on, never the same id twice. Adding, dropping or moving a call shifts
// the later ids, so an existing scene file then no longer matches under --check.
class IdSource {
 public:
  int operator()() { return next_++; }

 private:
  int next_ = 1;
};

// Looks at the top level only, not into children, and takes the first of several objects with the
// same name. The pointer leads into `document`, which must outlive it unchanged. A document
// without "objects" makes at() throw, so buildRaceScene checks for the array first.
const json* findTopLevel(const json& document, std::string_view name) {
  for (const json& o : document.at("objects"))
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

// Gives the first component of that type, or null when there is none or the object has no
// component list. The pointer is only good while `object` lives unchanged.
const json* findComponent(const json& object, std::string_view type) {
  if (!object.contains("components")) return nullptr;
  for (const json& c : object.at("components"))
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

/// Copies objects of another scene file with fresh ids. References to copied objects follow
/// the copies; references to objects that were not copied must be given in `extra` (old id to
/// new id), any other is an error.
class SubtreeCopier {
 public:
  // Keeps a reference to the id source, which must outlive the copier. The label only serves to
  // begin error messages.
  SubtreeCopier(IdSource& ids, std::string label) : ids_(ids), label_(std::move(label)) {}

  // For an object that is replaced instead of copied: references to the old id then lead to
  // `newId`. It takes no id from the source.
  void mapId(int oldId, int newId) { map_[oldId] = newId; }

  /// Gives every object of `object` (and below) a new id; call for all subtrees first.
  void reserve(const json& object) {
    // Parents get their id before their children, in file order. Reserving the same subtree twice
    // would overwrite its ids in the map, and copies made in between would keep the old ones.
    if (object.contains("id")) map_[object.at("id").get<int>()] = ids_();
    if (object.contains("children"))
      for (const json& child : object.at("children")) reserve(child);
  }

  // Gives the whole rewritten value or the first error, never a partly mapped copy. It changes
  // nothing in the copier, so one map serves objects, reference blocks and single fields alike.
  Result<json> copy(const json& value) const {
    std::string error;
    json out = rewrite(value, error);
    if (!error.empty()) return Result<json>::failure(error);
    return out;
  }

 private:
  json rewrite(const json& value, std::string& error) const {
    if (value.is_object()) {
      json out = json::object();
      for (auto it = value.begin(); it != value.end(); ++it) {
        // An integer under "id" or "ref" is looked up at whatever depth it stands, inside
        // components too. Integers under other keys are plain data and pass through unchanged.
        if ((it.key() == "id" || it.key() == "ref") && it.value().is_number_integer()) {
          auto found = map_.find(it.value().get<int>());
          if (found == map_.end()) {
            // Only the first unknown id is reported. The walk goes on with the old number in
            // place, which does no harm because copy() drops the result once an error is set.
            if (error.empty())
              error = label_ + ": object " + it.value().dump() +
                      " is referred to by the HUD but is not part of it";
            out[it.key()] = it.value();
          } else {
            out[it.key()] = found->second;
          }
        } else {
          out[it.key()] = rewrite(it.value(), error);
        }
      }
      return out;
    }
    if (value.is_array()) {
      json out = json::array();
      for (const json& v : value) out.push_back(rewrite(v, error));
      return out;
    }
    return value;
  }

  IdSource& ids_;
  std::string label_;
  std::map<int, int> map_;
};

json spawnMesh(IdSource& ids) {
  return json{{"id", ids()},
              {"name", "Spawn Mesh"},
              {"position", json::array({0, -0.58, 0})},
              {"scale", json::array({2.0, 0.02, 4.4})},
              {"components",
               json::array({json{{"type", "MeshFilter"}, {"mesh", "cube"}},
                            json{{"type", "MeshRenderer"},
                                 {"materials", json::array({"Sign"})},
                                 {"castShadows", false}}})}};
}

/// Sponsor banners along the start straight: boards standing just behind the barriers, their
/// tops showing above them, whose stripes scroll. Drawn only (no collider): they are outside
/// the fences, and nothing in a race touches them.
json sponsorBanners(IdSource& ids, const TrackAsset& track) {
  const TrackDefinition& def = track.definition;
  const TrackGeometry& g = track.geometry;
  constexpr float kLength = 8.0f, kThickness = 0.1f, kShowing = 1.3f;  // m
  // (metres after the start line, side: -1 left, +1 right, scroll speed in widths per second)
  struct Placement { float along; float side; float rate; };
  constexpr Placement kPlacements[] = {{-30, -1, 0.2f}, {-30, 1, -0.2f}, {25, -1, 0.2f}, {25, 1, -0.2f}};
  // The board reaches from 1 m below the road to kShowing above the barrier. With a 1 m barrier it
  // is 1 + 1.3 + 1 = 3.3 m high, its middle lies 0.65 m above the road and its top at 2.3 m, 1.3 m
  // over the barrier.
  const float height = def.barrierHeight + kShowing + 1.0f;  // from 1 m below the road
  json banners = json::array();
  int number = 1;
  for (const Placement& p : kPlacements) {
    const TrackSection s = g.sampleAt(def.startDistance + p.along);
    // The right vector loses its height and is made unit length again, so that on a banked road
    // the sideways distance stays level and is not shortened.
    const Vec3 flatRight = Vec3{s.right.x, 0, s.right.z}.normalized();
    // Measured from the centre line: a road 12 m wide with a 1 m shoulder puts the board 6 + 1 +
    // 0.4 + 0.6 = 8 m out.
    const float out = s.width * 0.5f + g.shoulder + 0.4f + 0.6f;  // 0.6 m behind the barrier
    Vec3 at = s.centre + flatRight * (p.side * out);
    at.y = s.centre.y - 1.0f + height * 0.5f;
    banners.push_back(json{{"id", ids()},
                           {"name", "Sponsor Banner " + std::to_string(number++)},
                           {"position", vec3(at)},
                           {"rotation", json::array({0, round3(std::atan2(s.forward.x, s.forward.z) * 180.0 / M_PI), 0})},
                           {"scale", json::array({kThickness, round3(height), kLength})},
                           {"components",
                            json::array({json{{"type", "MeshFilter"}, {"mesh", "cube"}},
                                         json{{"type", "MeshRenderer"},
                                              {"materials", json::array({"Sponsor Board"})},
                                              {"castShadows", false}},
                                         json{{"type", "ScrollUV"},
                                              {"uvAnimationRate", json::array({round3(p.rate), 0})}}})}});
  }
  // The parent takes its id after its banners, so it has the highest id of the group. Its place is
  // left at the default, as the banner positions are already world positions.
  return json{{"id", ids()}, {"name", "Sponsor Banners"}, {"components", json::array()},
              {"children", banners}};
}

/// Yaw (degrees) of the direction from a to b on the ground plane.
double yawBetween(const Vec3& a, const Vec3& b) {
  // The x difference comes first in atan2, so 0 is along +z and 90 along +x: from (0,0,0) to
  // (1,0,0) gives 90. Height is ignored, and two equal points give 0.
  return round3(std::atan2(double(b.x - a.x), double(b.z - a.z)) * 180.0 / M_PI);
}

// A given scene wins over the template. The text appears in error messages and in the scene's own
// comment, so rewording it changes the written file.
std::string hudSourceName(const RaceSceneOptions& o) {
  return o.hudScene.empty() ? "template " + o.hudTemplate : "scene " + o.hudScene;
}

}  // namespace

// Race 2 called "Bay" gives "2Bay". The track's name stays when RaceData does not load or has no
// such entry; an entry that is empty is still used and leaves the bare number. The sign is tested
// before the cast, because a negative race would turn into a huge index.
std::string raceSceneNameFor(AssetDatabase& assets, const TrackAsset& track, int race) {
  std::string name = track.definition.name;
  if (auto data = assets.load<RaceData>("RaceData")) {
    const RaceData& d = *data.value();
    if (race >= 0 && size_t(race) < d.raceNames.size()) name = d.raceNames[size_t(race)];
  }
  return std::to_string(race) + name;
}


// Checks both inputs before building anything, then copies the HUD, makes the track's objects and
// puts them together at the end. It writes no file and leaves `track` and `hud` unchanged; the
// asset database is asked for the race name, the camera rig and the name card, so those affect the
// result too.
Result<json> buildRaceScene(AssetDatabase& assets, const TrackAsset& track, const json& hud,
                            const RaceSceneOptions& o) {
  using R = Result<json>;
  const TrackGeometry& g = track.geometry;
  const std::string hudLabel = hudSourceName(o);
  if (!hud.is_object() || !hud.contains("objects") || !hud.at("objects").is_array())
    return R::failure(hudLabel + ": not a scene document");
  // The code below reads grid[0] and looks from each route point to the next without further
  // tests, so these minimum sizes must hold. Slots beyond the twelfth get spawn points as well.
  if (g.grid.size() < 12 || g.checkpoints.empty() || g.route.size() < 2)
    return R::failure("track " + track.definition.name + ": no grid, checkpoints or route");

  const json* canvas = findTopLevel(hud, "Canvas");
  const json* arrow = findTopLevel(hud, "Waypoint Arrow");
  const json* openWorld = findTopLevel(hud, "Open World Manager");
  const json* hudManager = findTopLevel(hud, kManagerName);
  const json* hudLevel = findTopLevel(hud, "Level Manager");
  if (!canvas || !arrow || !openWorld || !hudManager || !hudLevel)
    return R::failure(hudLabel + ": needs the top-level objects Canvas, Waypoint Arrow, Open World "
                      "Manager, Race Scene Manager and Level Manager");
  const json* hudSceneManager = findComponent(*hudManager, "Vek_SceneManager");
  const json* hudLevelManager = findComponent(*hudLevel, "Vek_LevelManager");
  if (!hudSceneManager || !hudSceneManager->contains("managerReference") || !hudLevelManager)
    return R::failure(hudLabel + ": the race manager's references or the level manager are missing");

  IdSource ids;
  // These two take ids 1 and 2 before anything is copied. The HUD's references can so be pointed
  // at the manager long before the manager object is built.
  const int managerId = ids();
  const int levelManagerId = ids();

  // ---- The HUD, copied with fresh ids; its buttons call the new race manager ----------------
  SubtreeCopier copier(ids, hudLabel);
  // The HUD's own manager is not copied. Buttons and other references that lead to it are sent to
  // the new manager instead.
  copier.mapId(hudManager->at("id").get<int>(), managerId);
  // All three subtrees are reserved before the first copy, because they may refer to one another:
  // a canvas field that points at the arrow would otherwise fail as unknown.
  copier.reserve(*canvas);
  copier.reserve(*arrow);
  copier.reserve(*openWorld);
  auto canvasCopy = copier.copy(*canvas);
  if (!canvasCopy) return R::failure(canvasCopy.message());
  auto arrowCopy = copier.copy(*arrow);
  if (!arrowCopy) return R::failure(arrowCopy.message());
  auto openWorldCopy = copier.copy(*openWorld);
  if (!openWorldCopy) return R::failure(openWorldCopy.message());
  // The reference block goes through the same map, so its entries lead to the new copies. An entry
  // for an object outside the reserved subtrees, other than the manager, stops the build.
  auto references = copier.copy(hudSceneManager->at("managerReference"));
  if (!references) return R::failure(references.message());
  json level = json{{"type", "Vek_LevelManager"}};
  // Only these fields are carried over from the HUD's level manager, and one that is absent is
  // left out without an error. The spawn meshes are added further down, once their ids are known.
  for (const char* field : {"openWorldManager", "pauseText", "restartButton"}) {
    if (!hudLevelManager->contains(field)) continue;
    auto copied = copier.copy(hudLevelManager->at(field));
    if (!copied) return R::failure(copied.message());
    level[field] = copied.value();
  }

  // ---- Track surface -------------------------------------------------------------------------
  json trackObject = {{"id", ids()},
                      {"name", "Track"},
                      {"components", json::array({json{{"type", "TrackSurface"},
                                                       {"track", o.track},
                                                       {"buildScenery", true},
                                                       {"buildVisuals", true}}})}};

  // ---- Route of the computer drivers ---------------------------------------------------------
  json routePoints = json::array();
  json routeRefs = json::array();
  // Each point faces the next one, and the modulo closes the loop: with four points, point 3 looks
  // at point (3 + 1) % 4 = 0. The references keep the order of the route.
  for (size_t k = 0; k < g.route.size(); ++k) {
    const Vec3& p = g.route[k];
    const Vec3& next = g.route[(k + 1) % g.route.size()];
    int id = ids();
    routePoints.push_back(json{{"id", id},
                               {"name", "Route Point " + std::to_string(k)},
                               {"position", vec3(p)},
                               {"rotation", json::array({0, yawBetween(p, next), 0})},
                               {"components", json::array()}});
    routeRefs.push_back(ref(id));
  }
  json route = {{"id", ids()}, {"name", "Race Route"}, {"components", json::array()},
                {"children", routePoints}};

  // ---- Checkpoints: copies of the Waypoint template, sized to the track ----------------------
  json checkpoints = json::array();
  json checkpointRefs = json::array();
  const Vec3& box = g.checkpointSize;
  // Numbers start at 1 while the geometry's index starts at 0, so the last number equals
  // TotalWaypoints below. The collider takes its size from the track, the same for each
  // checkpoint.
  for (size_t k = 0; k < g.checkpoints.size(); ++k) {
    const int number = int(k) + 1;
    int id = ids();
    checkpoints.push_back(json{
        {"template", "Waypoint"},
        {"id", id},
        {"name", "Waypoint " + std::to_string(number)},
        {"position", vec3(g.checkpoints[k].position)},
        {"rotation", angles(g.checkpoints[k].rotation)},
        {"components",
         json::array({json{{"type", "BoxCollider"},
                           {"center", json::array({0, 0, 0})},
                           {"size", vec3(box)}},
                      json{{"type", "Vek_Waypoint"}, {"waypointNumber", number}}})}});
    checkpointRefs.push_back(ref(id));
  }

  // ---- Grid ----------------------------------------------------------------------------------
  json spawns = json::array();
  json spawnRefs = json::array();
  json spawnMeshRefs = json::array();
  for (size_t k = 0; k < g.grid.size(); ++k) {
    // The spawn point takes its id before its mesh does. The mesh reference is kept in a list of
    // its own, because it goes to the level manager and not to the race manager.
    int id = ids();
    json mesh = spawnMesh(ids);
    spawnMeshRefs.push_back(ref(mesh.at("id").get<int>()));
    spawns.push_back(json{{"id", id},
                          {"name", "Spawn Point " + std::to_string(k)},
                          {"position", vec3(g.grid[k].position + Vec3{0, 0.1f, 0})},
                          {"rotation", angles(g.grid[k].rotation)},
                          {"components", json::array()},
                          {"children", json::array({mesh})}});
    spawnRefs.push_back(ref(id));
  }
  level["spawnPointMesh"] = spawnMeshRefs;

  // ---- Race manager --------------------------------------------------------------------------
  json racerInfo = json::array();
  for (int i = 0; i < kStandingsRows; ++i) racerInfo.push_back(json::object());
  // A working copy of the references. The circuit entry is set after the copying, so it replaces
  // whatever the HUD held under that key and leads to the WaypointCircuit on the new manager.
  json refs = references.value();
  refs["waypointCircut"] = ref(managerId, "WaypointCircuit");
  json manager = {
      {"id", managerId},
      {"name", kManagerName},
      {"components",
       json::array({json{{"type", "Vek_SceneManager"},
                         {"raceData", "RaceData"},
                         {"playableVehicles", "PlayableVehicles"},
                         {"opponentVehicles", "OpponentVehicles"},
                         {"audioData", "AudioData"},
                         {"inputData", "InputData"},
                         {"readyTime", round3(o.readyTime)},
                         {"racerInfo", racerInfo},
                         {"spawnPoints", spawnRefs},
                         {"managerReference", refs},
                         {"configureMode", "Off"},
                         {"TotalWaypoints", int(g.checkpoints.size())},
                         {"Waypoints", checkpointRefs},
                         {"waypointScripts", json::array()}},
                    json{{"type", "WaypointCircuit"},
                         {"smoothRoute", true},
                         {"waypointList", json{{"items", routeRefs}}}}})},
      {"children", checkpoints}};

  // The arrow starts over the grid; the race moves it.
  json arrowObject = arrowCopy.value();
  arrowObject["position"] = vec3(g.grid[0].position + Vec3{0, 3.0f, 0});

  // ---- Camera and sun ------------------------------------------------------------------------
  json camera;
  // The template is loaded only to learn whether it can be; a failure of whatever kind selects the
  // fixed camera.
  const bool cameraRig = bool(assets.load<ObjectTemplate>(kRaceCameraTemplate));
  if (cameraRig) {
    // The rig brings its own checkpoint arrow; the race manager finds it by name.
    camera = json{{"template", kRaceCameraTemplate}, {"id", ids()}};
    // With the rig, the copied arrow is not added to the scene, so a reference to its id would
    // lead to no object.
    refs["WaypointArrow"] = nullptr;
  } else {
    // An overview of the start until a camera rig is mounted on the player's car.
    const TrackPose& pole = g.grid[0];
    // The camera stands 30 m behind the first slot and 14 m above it. For the yaw only the
    // direction between the two points counts, so one step back from the slot is enough.
    Vec3 forward = pole.rotation * Vec3::forward();
    Vec3 at = pole.position - forward * 30.0f + Vec3{0, 14.0f, 0};
    camera = json{{"id", ids()},
                  {"name", "Main Camera"},
                  {"tag", "MainCamera"},
                  {"position", vec3(at)},
                  {"rotation", json::array({18, yawBetween(pole.position - forward, pole.position), 0})},
                  {"components",
                   json::array({json{{"type", "Camera"},
                                     {"fieldOfView", 60},
                                     {"nearClipPlane", 0.3},
                                     {"farClipPlane", 1500}},
                                json{{"type", "AudioListener"}}})}};
  }
  // The track's sky: its sun, sky colours and haze.
  const SkyLook sky = TrackLook::skyOf(track.definition.look.sky);
  // Writes red, green and blue only; alpha is dropped.
  auto colour = [](const Color& c) { return json::array({round3(c.r), round3(c.g), round3(c.b)}); };
  json sun = {{"id", ids()},
              {"name", "Sun"},
              {"position", json::array({0, 80, 0})},
              {"rotation", json::array({round3(sky.sunPitch), round3(sky.sunYaw), 0})},
              {"components", json::array({json{{"type", "Light"},
                                                {"color", colour(sky.sunColor)},
                                                {"intensity", round3(sky.sunIntensity)},
                                                {"shadowStrength", round3(sky.shadowStrength)}}})}};
  // The fog density is the one look value here that is not rounded: three decimals would turn
  // 0.0004 into 0 and remove the haze.
  json environment = {{"id", ids()},
                      {"name", std::string("Environment (") + TrackLook::skyName(track.definition.look.sky) + ")"},
                      {"components", json::array({json{{"type", "RenderEnvironment"},
                                                        {"skyTopColor", colour(sky.skyTop)},
                                                        {"skyHorizonColor", colour(sky.skyHorizon)},
                                                        {"groundColor", colour(sky.ground)},
                                                        {"ambientIntensity", round3(sky.ambient)},
                                                        {"fog", true},
                                                        {"fogColor", colour(sky.fog)},
                                                        {"fogDensity", sky.fogDensity},
                                                        {"sunSize", round3(sky.sunSize)}}})}};
  json levelManager = {{"id", levelManagerId},
                       {"name", "Level Manager"},
                       {"components", json::array({level})}};

  // The manager got its own copy of `refs` when it was built, so the arrow entry cleared since
  // then would be lost without this line. It must also come before `objects`, which copies the
  // manager in turn.
  manager["components"][0]["managerReference"] = refs;
  json objects = json::array({camera, sun, trackObject, route, manager});
  // The race's name card over the start, when the race has one (tools/name_cards): drawn
  // across the upper middle of the screen, fading, gone after five seconds.
  const std::string raceName = raceSceneNameFor(assets, track, o.race).substr(std::to_string(o.race).size());
  const std::string card = "Name Card - " + raceName;
  // The scene depends on whether the picture exists on disk. Adding or removing it changes the
  // object list and also shifts the ids of the sponsor banners, which are handed out later, so the
  // scene has to be written anew.
  if (auto file = assets.pathOf("textures", card, ".png"); file && std::filesystem::exists(file.value()))
    objects.push_back({{"id", ids()},
                       {"name", "Track Name Card"},
                       {"components", json::array({json{{"type", "Vek_FadeTextureOut"},
                                                         {"fadeOutTexture", card},
                                                         {"fadeSpeed", 0.09},
                                                         {"lifeTimer", 5},
                                                         {"positionX", 0.2},
                                                         {"positionY", 0.17},
                                                         {"width", 0.6},
                                                         {"height", 0.267},
                                                         {"drawDepth", -1000}}})}});
  for (const json& s : spawns) objects.push_back(s);
  if (!cameraRig) objects.push_back(arrowObject);
  objects.push_back(canvasCopy.value());
  objects.push_back(openWorldCopy.value());
  objects.push_back(levelManager);
  objects.push_back(environment);
  objects.push_back(sponsorBanners(ids, track));

  char summary[160];
  // snprintf cuts the text off at the buffer's end rather than overrunning it. The summary becomes
  // part of the document's comment and is compared under --check like the rest.
  std::snprintf(summary, sizeof summary, "%.0f m, %zu checkpoints, %zu route points, %zu grid slots",
                double(g.length), g.checkpoints.size(), g.route.size(), g.grid.size());
  return json{{"comment", "Race scene of the track \"" + o.track + "\" (" + summary +
                              "), made by racer make-race-scene; the HUD comes from " +
                              hudSourceName(o) + ". Regenerate instead of editing."},
              {"objects", objects}};
}

CLI::App* addRaceSceneCommand(CLI::App& app, RaceSceneOptions& o) {
  auto* command = app.add_subcommand("make-race-scene", "Write a race scene from a track file");
  // Lets options that the subcommand does not know be taken by the parent app, even when they
  // stand after the subcommand's name. CLI11 binds the option fields by reference, so `o` must
  // live until parsing is done.
  command->fallthrough();
  command->add_option("--track", o.track, "Track file under assets/tracks/")->required()->check(notEmpty());
  command->add_option("--race", o.race, "Race number; the scene is named by it and the race's name")
      ->required()
      ->check(wholeNumber(0, 9999));
  command->add_option("--out", o.out, "Output file (default: assets/scenes/<race><name>.json)")
      ->check(notEmpty());
  command->add_option("--hud-scene", o.hudScene, "Scene whose HUD objects are copied (default: the template)")
      ->check(notEmpty());
  command->add_option("--hud-template", o.hudTemplate, "Template of the HUD (default \"Race HUD\")")
      ->check(notEmpty());
  command->add_option("--ready-time", o.readyTime, "Countdown before the start (s, 0..60)")
      ->check(secondsUpTo(60, /*zeroAllowed=*/true));
  command->add_flag("--check", o.check,
                    "Write nothing; fail when the scene file is not what this command would write");
  return command;
}

int makeRaceScene(const RaceSceneOptions& o) {
  auto usage = [](const std::string& message) {
    // Prints only the first line of the message. Without a line break find() gives npos and substr
    // keeps the whole text.
    std::fprintf(stderr, "racer: %s\n", message.substr(0, message.find('\n')).c_str());
    return 2;
  };
  // Content that cannot be made into a scene (a broken track or HUD) is a failed run.
  auto failed = [](const std::string& message) {
    std::fprintf(stderr, "racer: %s\n", message.substr(0, message.find('\n')).c_str());
    return 1;
  };
  // Tested again here because a caller may fill the options without the command line's own checks.
  // The negated form of the countdown test also refuses NaN, which `< 0 || > 60` would let
  // through.
  if (o.track.empty()) return usage("--track needs a track name");
  if (o.race < 0) return usage("--race must be a race number from 0 up, got " + std::to_string(o.race));
  if (!(o.readyTime >= 0 && o.readyTime <= 60)) return usage("the countdown must be 0 to 60 s");

  Engine::Config config;
  // No window is needed to build a document, and the in-memory store keeps the player's saved
  // progress out of it.
  config.headless = true;
  config.inMemoryStore = true;
  if (!o.assetDir.empty()) config.assetRoot = o.assetDir;
  StandardEngine engine(config);
  AssetDatabase& assets = engine.assets();

  auto track = assets.load<TrackAsset>(o.track);
  if (!track) return failed(track.message());
  auto hud = loadHudSource(assets, o.hudScene, o.hudTemplate);
  if (!hud) return failed(hud.message());

  auto document = buildRaceScene(assets, *track.value(), hud.value(), o);
  if (!document) return failed(document.message());

  const std::string name = raceSceneNameFor(assets, *track.value(), o.race);
  std::filesystem::path out;
  if (o.out.empty()) {
    // A default path that cannot be formed counts as bad usage with status 2, unlike content that
    // does not load, which gives 1.
    auto path = assets.pathOf("scenes", name, ".json");
    if (!path) return usage("scene " + path.message());
    out = path.value();
  } else {
    out = o.out;
  }

  // A scene that the game would refuse is never written.
  {
    // Loaded as a scene that is not playing, and dropped at the end of the block. This also runs
    // under --check, so a document that does not load fails there before the comparison.
    Scene check(name, /*playing=*/false, &assets);
    Status loaded = check.loadObjects(document.value(), out.string());
    if (!loaded) return failed(loaded.message());
  }
  if (o.check) {
    // Read in binary, because the comparison is byte for byte and translated line ends would upset
    // it. A file that is missing or cannot be opened leaves `in` failed and counts as stale.
    std::ifstream in(out, std::ios::binary);
    std::ostringstream committed;
    committed << in.rdbuf();
    if (!in || committed.str() != jsonFileText(document.value())) {
      std::fprintf(stderr, "racer: %s is stale; rewrite it with: racer make-race-scene --track \"%s\" --race %d\n",
                   out.string().c_str(), o.track.c_str(), o.race);
      return 1;
    }
    std::printf("%s: up to date\n", out.string().c_str());
    return 0;
  }
  Status written = writeJsonFile(out, document.value());
  if (!written) return failed(written.message());
  const TrackGeometry& g = track.value()->geometry;
  std::printf("%s: race %d \"%s\", %.0f m, %zu checkpoints, %zu route points, %zu grid slots\n",
              out.string().c_str(), o.race, name.c_str(), double(g.length), g.checkpoints.size(),
              g.route.size(), g.grid.size());
  return 0;
}

}  // namespace racer
