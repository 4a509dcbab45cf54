/*
 * Builds the HUD part of a race scene as a JSON scene document. loadHudSource picks the route: a
 * named scene file is returned as parsed, while a template's "object" tree goes through
 * hudSourceFromTemplate. That function looks objects up by name, stores their ids as references
 * and adds the manager objects beside a copy of the tree. The first lookup that fails is
 * remembered while the rest carry on, and it turns the whole result into a failure before the
 * document is assembled.
 */
#include "app/race_hud_source.h"

#include <algorithm>
#include <functional>

#include "platform/assets/asset_database.h"
#include "platform/json/json_file.h"

namespace racer {

using nlohmann::json;

namespace {

// A template needs rows "Position 1" to "Position 12"; a missing one fails the conversion, and
// rows beyond 12 are left unwired.
constexpr int kStandingsRows = 12;

// Searches depth first, testing an object before its children, so with duplicate names the first
// in document order wins. The result points into the caller's tree and is good only while that
// tree is unchanged.
const json* findNamed(const json& object, const std::string& name) {
  if (object.value("name", "") == name) return &object;
  if (object.contains("children"))
    for (const json& child : object.at("children"))
      if (const json* found = findNamed(child, name)) return found;
  return nullptr;
}

// An object without an integer id counts as 0, so a tree with no ids at all gives 0 and the added
// objects start at 1.
int largestId(const json& object) {
  int most =
      object.contains("id") && object.at("id").is_number_integer() ? object.at("id").get<int>() : 0;
  if (object.contains("children"))
    for (const json& child : object.at("children")) most = std::max(most, largestId(child));
  return most;
}

}  // namespace

Result<json> hudSourceFromTemplate(const json& hudObject, const std::string& label) {
  using R = Result<json>;
  if (!hudObject.is_object() || !hudObject.contains("children"))
    return R::failure(label + ": not an object tree with children");
  std::string missing;
  // Returns 0 for an object that is absent or has no integer id, and notes the first such name in
  // missing. That 0 never reaches a caller, because a non-empty missing makes the function fail.
  // Passing within limits the search to one subtree.
  auto id = [&](const std::string& name, const json* within = nullptr) -> int {
    const json* found = findNamed(within ? *within : hudObject, name);
    if (!found || !found->contains("id") || !found->at("id").is_number_integer()) {
      if (missing.empty()) missing = name;
      return 0;
    }
    return found->at("id").get<int>();
  };
  auto ref = [&](const std::string& name) { return json{{"ref", id(name)}}; };
  auto componentRef = [&](const std::string& name, const char* type) {
    return json{{"ref", id(name)}, {"type", type}};
  };

  json refs = {{"pauseWindow", ref("Pause Window")},
               {"raceCompleteWindow", ref("Race Complete Window")},
               {"racePositionWindow", ref("Race Position Window")},
               {"nextLevelButton", ref("Next Level Button")},
               {"cameraSwitchButton", ref("Camera Switch Button")},
               {"pauseButton", ref("Pause Button")},
               {"wrongWayWarning", ref("Wrong Way")},
               {"miniMap", ref("Mini Map")},
               {"miniMapBorder", ref("Mini Map Border")},
               {"WaypointArrow", nullptr},
               {"playerPositionText", componentRef("Position Text", "Text")},
               {"playerLapText", componentRef("Lap Text", "Text")},
               {"timerText", componentRef("Timer Text", "Text")},
               {"completeTime", componentRef("Complete Time", "Text")},
               {"finalStanding", componentRef("Final Standing", "Text")},
               {"rewardText", componentRef("Reward Text", "Text")}};
  json lines = json::array(), rows = json::array(), places = json::array();
  for (int p = 1; p <= kStandingsRows; ++p) {
    const std::string rowName = "Position " + std::to_string(p);
    const json* row = findNamed(hudObject, rowName);
    if (!row) {
      if (missing.empty()) missing = rowName;
      break;
    }
    rows.push_back(json{{"ref", id(rowName)}, {"type", "RectTransform"}});
    // The search starts at the row, not at the root, since a search from the root would give every
    // row the same first "Text".
    lines.push_back(json{{"ref", id("Text", row)}, {"type", "Text"}});
    json at = json::array({0, 0});
    for (const json& c : row->value("components", json::array()))
      if (c.value("type", "") == "RectTransform" && c.contains("anchoredPosition"))
        at = c.at("anchoredPosition");
    // Lines, rows and places grow together, so index p - 1 in each belongs to "Position p". A row
    // without an anchored position keeps 0, 0.
    places.push_back(at);
  }
  refs["positionText"] = lines;
  refs["positionObject"] = rows;
  refs["displayPositions"] = places;

  // New ids follow the largest one in use so they cannot clash with the tree: if that is 57, the
  // arrow gets 58 and the level manager 61.
  const int next = largestId(hudObject) + 1;
  const int arrowId = next, openWorldId = next + 1, managerId = next + 2, levelId = next + 3;
  json level = {{"type", "Vek_LevelManager"},
                {"openWorldManager", json{{"ref", openWorldId}}},
                {"pauseText", ref("Pause Text")},
                {"restartButton", ref("Restart Button")}};
  // Tested only here because the two lookups for the level manager just above can also fill
  // missing.
  if (!missing.empty()) return R::failure(label + ": has no object named \"" + missing + "\"");

  // Only the copy is renamed; its ids are unchanged, so references looked up in hudObject hold for
  // it too.
  json canvas = hudObject;
  canvas["name"] = "Canvas";
  return json{
      {"objects",
       json::array(
           {canvas,
            json{{"id", arrowId}, {"name", "Waypoint Arrow"}, {"components", json::array()}},
            json{{"id", openWorldId},
                 {"name", "Open World Manager"},
                 {"active", false},
                 {"components", json::array()}},
            json{{"id", managerId},
                 {"name", "Race Scene Manager"},
                 {"components",
                  json::array({json{{"type", "Vek_SceneManager"}, {"managerReference", refs}}})}},
            json{{"id", levelId},
                 {"name", "Level Manager"},
                 {"components", json::array({level})}}})}};
}

// A non-empty sceneName wins and templateName is then ignored. The scene's content is not checked
// here, whereas a template must be an object with an "object" entry.
Result<json> loadHudSource(AssetDatabase& assets, const std::string& sceneName,
                           const std::string& templateName) {
  using R = Result<json>;
  if (!sceneName.empty()) {
    auto path = assets.pathOf("scenes", sceneName, ".json");
    if (!path) return R::failure("HUD scene " + path.message());
    return readJsonFile(path.value());
  }
  auto path = assets.pathOf("templates", templateName, ".json");
  if (!path) return R::failure("HUD template " + path.message());
  auto document = readJsonFile(path.value());
  if (!document) return R::failure(document.message());
  if (!document.value().is_object() || !document.value().contains("object"))
    return R::failure(path.value().string() + ": a template file holds {\"object\": ...}");
  return hudSourceFromTemplate(document.value().at("object"), "template " + templateName);
}

}  // namespace racer
