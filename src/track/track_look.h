#pragma once
// TrackLook: how a track looks beyond its road, authored as "look" in its track file:
//   "look": {"sky": "dusk", "harbour": {"water": "west", "cranes": 5, "containers": 120},
//            "bridge": true, "hills": 30}
// Every key is optional; docs/tracks.md lists them. None of it touches the road, the barriers
// or anything a car collides with.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/math/color.h"

namespace racer {

/// The time of day and the weather: the sky's colours, the sun and the haze.
enum class TrackSky { Noon, Afternoon, Dusk, Overcast };

/// What a race scene's environment and sun are made of for one sky.
struct SkyLook {
  Color skyTop, skyHorizon, ground, fog;  ///< display colours
  float fogDensity = 0.004f;              ///< exponential-squared fog (1/m)
  float ambient = 1.0f;                   ///< sky light on everything
  float sunSize = 1.0f;                   ///< the sun's disc (0 hides it)
  Color sunColor;                         ///< display colour of the sunlight
  float sunIntensity = 1.4f;
  float sunPitch = 42.0f, sunYaw = 35.0f; ///< the sun's travel direction (degrees, as Euler)
  float shadowStrength = 0.85f;
};

struct HarbourLook {
  bool on = false;
  std::string water = "west";  ///< side of the ground that meets the water: west, east, north, south
  int cranes = 5;              ///< container cranes along the quay (0..40)
  int containers = 120;        ///< containers stacked in the yards (0..2000)
};

struct TrackLook {
  TrackSky sky = TrackSky::Noon;
  HarbourLook harbour;
  bool bridge = false;  ///< the track's bridge over itself dressed as a landmark
  float hills = 0;      ///< rolling ground round the track up to this height above its lowest road (m, 0..150)

  /// Reads a "look" object; each problem is reported through `error(pointer, what)` with the
  /// pointer below `at`.
  template <class Error>
  static TrackLook fromJson(const nlohmann::json& look, const std::string& at, Error&& error);
  static SkyLook skyOf(TrackSky sky);
  static const char* skyName(TrackSky sky);
};

// ---- Reading -----------------------------------------------------------------------------------

template <class Error>
TrackLook TrackLook::fromJson(const nlohmann::json& look, const std::string& at, Error&& error) {
  TrackLook out;
  if (!look.is_object()) {
    error(at, "expected an object");
    return out;
  }
  for (auto it = look.begin(); it != look.end(); ++it)
    if (it.key() != "sky" && it.key() != "harbour" && it.key() != "bridge" && it.key() != "hills")
      error(at + "/" + it.key(), "unknown field");
  if (auto it = look.find("sky"); it != look.end()) {
    bool known = false;
    for (TrackSky s : {TrackSky::Noon, TrackSky::Afternoon, TrackSky::Dusk, TrackSky::Overcast})
      if (it->is_string() && it->get<std::string>() == skyName(s)) {
        out.sky = s;
        known = true;
      }
    if (!known) error(at + "/sky", "expected \"noon\", \"afternoon\", \"dusk\" or \"overcast\"");
  }
  if (auto it = look.find("bridge"); it != look.end()) {
    if (it->is_boolean()) out.bridge = it->get<bool>();
    else error(at + "/bridge", "expected true or false");
  }
  if (auto it = look.find("hills"); it != look.end()) {
    if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 150) out.hills = it->get<float>();
    else error(at + "/hills", "expected a number from 0 to 150");
  }
  if (auto it = look.find("harbour"); it != look.end()) {
    const std::string h = at + "/harbour";
    if (!it->is_object()) {
      error(h, "expected an object");
      return out;
    }
    out.harbour.on = true;
    for (auto f = it->begin(); f != it->end(); ++f)
      if (f.key() != "water" && f.key() != "cranes" && f.key() != "containers") error(h + "/" + f.key(), "unknown field");
    if (auto w = it->find("water"); w != it->end()) {
      const std::string side = w->is_string() ? w->get<std::string>() : "";
      if (side == "west" || side == "east" || side == "north" || side == "south") out.harbour.water = side;
      else error(h + "/water", "expected \"west\", \"east\", \"north\" or \"south\"");
    }
    auto count = [&](const char* key, int& value, int hi) {
      auto c = it->find(key);
      if (c == it->end()) return;
      if (c->is_number_integer() && c->get<long long>() >= 0 && c->get<long long>() <= hi) value = c->get<int>();
      else error(h + "/" + key, "expected a whole number from 0 to " + std::to_string(hi));
    };
    count("cranes", out.harbour.cranes, 40);
    count("containers", out.harbour.containers, 2000);
  }
  return out;
}

}  // namespace racer
