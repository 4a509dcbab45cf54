/*
 * Turns a track's JSON into a TrackDefinition and holds the limits that such a definition must
 * meet. Reading goes through one Reader, which checks each value and gathers errors instead of
 * stopping, so an author sees many mistakes in a single run. A value that is absent or refused
 * leaves the field at its default, and a definition is returned only if no error was gathered.
 * checkRanges applies numeric limits to a finished definition, whether read from JSON or made in
 * code, and stops at the first failure.
 */
#include "track/track_definition.h"

#include <cmath>

namespace racer {

namespace {

// Holds the label by reference, so the label string must outlive the reader. The helpers return
// nothing on failure except coordinate, whose result tells the caller to drop the point.
struct Reader {
  const std::string& label;
  std::vector<std::string> errors;

  void error(const std::string& pointer, const std::string& what) {
    errors.push_back(label + ": " + pointer + ": " + what);
  }

  // Reads an optional number. A missing key is no error and leaves `out` alone, so the caller must
  // have put the default there first.
  void number(const nlohmann::json& obj, const char* key, const std::string& at, float& out,
              float lo, float hi) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    std::string p = at + "/" + key;
    // The type test has to come before inRange, whose get<double> throws on a value such as a
    // string.
    if (!it->is_number()) return error(p, "expected a number");
    if (!inRange(*it, lo, hi))
      return error(p, "expected a number from " + trim(lo) + " to " + trim(hi) + ", found " + it->dump());
    out = float(it->get<double>());
  }
  /// A coordinate or height given in a point's shorthand [x, z, elevation].
  bool coordinate(const nlohmann::json& v, const std::string& p, float lo, float hi, float& out) {
    // Callers must already know that `v` is a number, since no type test is made here.
    if (!inRange(v, lo, hi)) {
      error(p, "expected a number from " + trim(lo) + " to " + trim(hi) + ", found " + v.dump());
      return false;
    }
    out = float(v.get<double>());
    return true;
  }
  // Compared as doubles, so that a value too large for a float is refused rather than cast.
  static bool inRange(const nlohmann::json& v, float lo, float hi) {
    const double d = v.get<double>();
    return std::isfinite(d) && d >= double(lo) && d <= double(hi);
  }
  // Whole-number counterpart of number(). A value written as 12.0 is refused, because JSON keeps
  // it as floating point.
  void integer(const nlohmann::json& obj, const char* key, const std::string& at, int& out, int lo,
               int hi) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    std::string p = at + "/" + key;
    if (!it->is_number_integer()) return error(p, "expected a whole number");
    // Compared as long long before narrowing, so 5000000000 is reported as out of range instead of
    // being cut down to some other int.
    long long v = it->get<long long>();
    if (v < lo || v > hi)
      return error(p, "expected a whole number from " + std::to_string(lo) + " to " +
                          std::to_string(hi) + ", found " + it->dump());
    out = int(v);
  }
  // Reports each key outside the `known` list, so a misspelt optional field is not silently
  // replaced by its default. `obj` must be an object, as other JSON values have no keys to
  // iterate.
  void unknownKeys(const nlohmann::json& obj, const std::string& at,
                   std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok) error(at + "/" + it.key(), "unknown field");
    }
  }
  // Shortens the fixed six decimals of std::to_string for messages: 0.5 goes from "0.500000" to
  // "0.5", and 40 from "40.000000" through "40." to "40". The zeros of 40 itself survive because
  // the loop stops at the decimal point.
  static std::string trim(float v) {
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
};

}  // namespace

Result<TrackDefinition> TrackDefinition::fromJson(const nlohmann::json& json, const std::string& label) {
  Reader r{label, {}};
  TrackDefinition d;
  // Returns at once, unlike the later checks, because everything below looks up fields by key.
  if (!json.is_object()) return Result<TrackDefinition>::failure(label + ": /: expected an object");
  // "comment" is accepted but not read here, so a file can carry a note. A new field must be added
  // to this list as well as read below, or files using it are refused.
  r.unknownKeys(json, "", {"name", "points", "defaults", "resolution", "kerbWidth", "kerbCurvature",
                           "barrierOffset", "barrierHeight", "checkpoints", "routeWaypoints",
                           "racingLine", "startDistance", "gridSpacing", "groundMargin", "scenery",
                           "look", "comment"});
  if (json.contains("name")) {
    if (json["name"].is_string())
      d.name = json["name"].get<std::string>();
    else
      r.error("/name", "expected a string");
  }
  // Starts from the struct's own defaults and takes the file's "defaults" on top. This must be
  // complete before the points are read, since each point begins as a copy of it.
  TrackControlPoint defaults;
  if (json.contains("defaults")) {
    const auto& def = json["defaults"];
    if (!def.is_object()) {
      r.error("/defaults", "expected an object");
    } else {
      r.unknownKeys(def, "/defaults", {"width", "banking", "elevation"});
      r.number(def, "width", "/defaults", defaults.width, 6, 40);
      r.number(def, "banking", "/defaults", defaults.banking, -30, 30);
      r.number(def, "elevation", "/defaults", defaults.elevation, -100, 200);
    }
  }
  if (!json.contains("points") || !json["points"].is_array()) {
    r.error("/points", "expected a list of control points");
  } else {
    const auto& pts = json["points"];
    if (pts.size() < 4) r.error("/points", "a circuit needs at least 4 control points");
    // An oversized list gives one error, and the loop below stops at kMaxPoints so that the excess
    // entries cost no work.
    if (pts.size() > kMaxPoints)
      r.error("/points", "has " + std::to_string(pts.size()) + " control points; at most " +
                             std::to_string(kMaxPoints) + " are allowed");
    const float extent = kMaxExtent;
    for (size_t i = 0; i < pts.size() && i < kMaxPoints; ++i) {
      std::string at = "/points/" + std::to_string(i);
      const auto& p = pts[i];
      // With a default width of 14, [10, 20] gets width 14 and the default elevation, while [10,
      // 20, 3] differs only in having elevation 3.
      TrackControlPoint cp = defaults;
      if (p.is_array()) {  // shorthand [x, z] or [x, z, elevation]
        if ((p.size() != 2 && p.size() != 3) || !p[0].is_number() || !p[1].is_number() ||
            (p.size() == 3 && !p[2].is_number())) {
          r.error(at, "expected [x, z], [x, z, elevation] or an object");
          continue;
        }
        // Position is a plane vector, so the track's z goes into position.y. The first coordinate
        // out of range skips the point, and the error already recorded makes the whole read fail.
        if (!r.coordinate(p[0], at + "/0", -extent, extent, cp.position.x) ||
            !r.coordinate(p[1], at + "/1", -extent, extent, cp.position.y) ||
            (p.size() == 3 && !r.coordinate(p[2], at + "/2", -100, 200, cp.elevation)))
          continue;
      } else if (p.is_object()) {
        r.unknownKeys(p, at, {"x", "z", "width", "banking", "elevation"});
        if (!p.contains("x") || !p.contains("z") || !p["x"].is_number() || !p["z"].is_number()) {
          r.error(at, "expected numbers \"x\" and \"z\"");
          continue;
        }
        if (!r.coordinate(p["x"], at + "/x", -extent, extent, cp.position.x) ||
            !r.coordinate(p["z"], at + "/z", -extent, extent, cp.position.y))
          continue;
        r.number(p, "width", at, cp.width, 6, 40);
        r.number(p, "banking", at, cp.banking, -30, 30);
        r.number(p, "elevation", at, cp.elevation, -100, 200);
      } else {
        r.error(at, "expected [x, z] or an object");
        continue;
      }
      // Measured against the last point kept, not the last entry in the file. Points at (0, 0) and
      // (0.6, 0.6) are about 0.85 m apart and give an error, while exactly 1 m passes. The close
      // point is still added, so the next one is compared with it.
      if (!d.points.empty()) {
        Vec2 prev = d.points.back().position;
        if (Vec2::distance(prev, cp.position) < 1.0f)
          r.error(at, "is less than 1 m from the point before it");
      }
      d.points.push_back(cp);
    }
  }
  r.number(json, "resolution", "", d.resolution, 0.5f, 10);
  r.number(json, "kerbWidth", "", d.kerbWidth, 0, 3);
  r.number(json, "kerbCurvature", "", d.kerbCurvature, 0, 1);
  r.number(json, "barrierOffset", "", d.barrierOffset, 0.5f, 30);
  r.number(json, "barrierHeight", "", d.barrierHeight, 0.3f, 5);
  r.integer(json, "checkpoints", "", d.checkpoints, 2, 100);
  r.integer(json, "routeWaypoints", "", d.routeWaypoints, 8, 400);
  r.number(json, "racingLine", "", d.racingLine, 0, 1);
  r.number(json, "startDistance", "", d.startDistance, 0, 1e6f);
  r.number(json, "gridSpacing", "", d.gridSpacing, 4, 20);
  r.number(json, "groundMargin", "", d.groundMargin, 0, 1000);
  if (json.contains("scenery")) {
    const auto& s = json["scenery"];
    if (!s.is_object()) {
      r.error("/scenery", "expected an object");
    } else {
      r.unknownKeys(s, "/scenery", {"trees", "stands", "lights", "signs", "seed"});
      r.integer(s, "trees", "/scenery", d.scenery.trees, 0, 5000);
      r.integer(s, "stands", "/scenery", d.scenery.stands, 0, 50);
      r.integer(s, "lights", "/scenery", d.scenery.lights, 0, 500);
      r.integer(s, "signs", "/scenery", d.scenery.signs, 0, 500);
      // integer() writes to an int, so the unsigned seed passes through a local. The range 0 to
      // 2^30 fits both types, and the cast back keeps the value.
      int seed = int(d.scenery.seed);
      r.integer(s, "seed", "/scenery", seed, 0, 1 << 30);
      d.scenery.seed = uint32_t(seed);
    }
  }
  // The callback puts errors from the look section into the same list, so they count towards the
  // failure and the shown limit like the rest.
  if (json.contains("look"))
    d.look = TrackLook::fromJson(json["look"], "/look",
                                 [&](const std::string& at, const std::string& what) { r.error(at, what); });
  // One error is enough to refuse the whole definition. With 23 errors the message has 20 lines
  // and then "and 3 more errors".
  if (!r.errors.empty()) {
    constexpr size_t kShown = 20;  // a file wrong everywhere still gives a readable message
    std::string message;
    for (size_t i = 0; i < r.errors.size() && i < kShown; ++i)
      message += (message.empty() ? "" : "\n") + r.errors[i];
    if (r.errors.size() > kShown)
      message += "\n" + label + ": and " + std::to_string(r.errors.size() - kShown) + " more errors";
    return Result<TrackDefinition>::failure(message);
  }
  return d;
}

// buildTrackGeometry calls this before it samples the curve, so definitions from files pass
// through it too. The limits are written out both here and in fromJson: change them together, or a
// file that reads without error can still be refused when its geometry is built.
Status TrackDefinition::checkRanges() const {
  // The finite test rejects NaN and infinities, which a definition made in code could contain.
  auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
  if (points.size() < 4) return Status::error("a circuit needs at least 4 control points");
  if (points.size() > kMaxPoints)
    return Status::error("the circuit has " + std::to_string(points.size()) +
                         " control points; at most " + std::to_string(kMaxPoints) + " are allowed");
  for (size_t i = 0; i < points.size(); ++i) {
    const TrackControlPoint& p = points[i];
    if (!within(p.position.x, -kMaxExtent, kMaxExtent) ||
        !within(p.position.y, -kMaxExtent, kMaxExtent))
      return Status::error("control point " + std::to_string(i) + " lies outside -" +
                           Reader::trim(kMaxExtent) + ".." + Reader::trim(kMaxExtent) + " m");
    if (!within(p.width, 6, 40) || !within(p.banking, -30, 30) || !within(p.elevation, -100, 200))
      return Status::error("control point " + std::to_string(i) +
                           " has a width, banking or elevation out of range");
  }
  // The lower bound on resolution also keeps zero away from the geometry builder, which divides
  // the circuit's length by it.
  if (!within(resolution, 0.5f, 10) || !within(kerbWidth, 0, 3) || !within(kerbCurvature, 0, 1) ||
      !within(barrierOffset, 0.5f, 30) || !within(barrierHeight, 0.3f, 5) ||
      !within(racingLine, 0, 1) || !within(startDistance, 0, 1e6f) ||
      !within(gridSpacing, 4, 20) || !within(groundMargin, 0, 1000))
    return Status::error("a track setting is out of range (docs/tracks.md lists the ranges)");
  if (checkpoints < 2 || checkpoints > 100 || routeWaypoints < 8 || routeWaypoints > 400)
    return Status::error("the checkpoint or waypoint count is out of range");
  if (scenery.trees < 0 || scenery.trees > 5000 || scenery.stands < 0 || scenery.stands > 50 ||
      scenery.lights < 0 || scenery.lights > 500 || scenery.signs < 0 || scenery.signs > 500)
    return Status::error("a scenery count is out of range");
  return Status::ok();
}

}  // namespace racer
