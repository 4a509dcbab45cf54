#pragma once
// The game's state as one JSON document, for scripts and bug reports:
//   {"scene": "Garage", "frame": 120, "time": 2.4,
//    "store": {"Money": 1500, ...},
//    "labels": {"Money Label": "$1,500", ...},      every active Text by object name
//    "windows": ["Pause Window", ...],               active objects named "...Window"
//    "canvases": ["Canvas", ...],                    active objects with a Canvas
//    "sliders": {"Volume Slider": 0.8}, "toggles": {"Sound Toggle": true},
//    "buttons": {"Start Button": true}}              active buttons: interactable or not
// A name used twice gets " (2)", " (3)", ... in the maps.
#include <nlohmann/json.hpp>

namespace racer {

class Engine;

nlohmann::json dumpState(Engine& engine);

}  // namespace racer
