#pragma once
// Automation scripts: a JSON file of steps run against the running game, one
// step at a time across frames (see docs/scripts.md for the format).
//
//   {"steps": [{"loadScene": "UiSample"},
//              {"press": "Count Button"},
//              {"expectText": "Count Label", "text": "Clicks: 1"}]}
//
// A script is checked completely before it runs; parseScript reports every problem
// with the file name and the JSON pointer of the value.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"
#include "platform/input/key.h"
#include "platform/math/vec2.h"

namespace racer {

enum class ScriptAction {
  LoadScene,     ///< {"loadScene": name}
  Press,         ///< {"press": object}: a whole click, as a player's
  PointerDown,   ///< {"pointerDown": object}
  PointerUp,     ///< {"pointerUp": object}
  SetSlider,     ///< {"setSlider": object, "value": number}
  SetToggle,     ///< {"setToggle": object, "value": bool}
  KeyPress,      ///< {"keyPress": key}: down, up the next frame
  KeyHold,       ///< {"keyHold": key[, "seconds": s]}: down (and up after s of game time)
  KeyRelease,    ///< {"keyRelease": key}
  SetAxis,       ///< {"setAxis": axis, "value": number}: an override until clearAxis
  ClearAxis,     ///< {"clearAxis": axis}
  Touch,         ///< {"touch": [x, y][, "finger": id]}: a tap, lifted the next frame
  Pointer,       ///< {"pointer": [x, y]}: the mouse pointer moves there (no click)
  WaitSeconds,   ///< {"waitSeconds": s}: game time
  WaitFrames,    ///< {"waitFrames": n}
  WaitActive,    ///< {"waitActive": object[, "active": bool][, "timeout": s]}
  WaitText,      ///< {"waitText": object, "text": t[, "timeout": s]}
  ExpectText,    ///< {"expectText": object, "text": t}
  ExpectActive,  ///< {"expectActive": object[, "active": bool]}
  ExpectSlider,  ///< {"expectSlider": object, "value": number[, "tolerance": d]}
  ExpectToggle,  ///< {"expectToggle": object, "value": bool}
  ExpectStore,   ///< {"expectStore": key, "int"|"float"|"string": value[, "tolerance": d]}
  Dump,          ///< {"dump": file or "-"}: the game's state as JSON
  Screenshot,    ///< {"screenshot": file}: the window's picture of this frame, as PNG
  Autopilot,     ///< {"autopilot": bool}: the computer drives the player's car in later races
  Quit,          ///< {"quit": true}: end the run (successfully)
};

struct ScriptStep {
  ScriptAction action = ScriptAction::Quit;
  std::string name;         ///< object, scene, axis, store key, dump or screenshot file
  Key key = Key::None;
  std::string text;         ///< expected label text
  float value = 0.0f;       ///< slider or axis value, expected slider value
  bool flag = true;         ///< toggle value, wanted active state, autopilot on
  float seconds = 0.0f;     ///< waitSeconds; keyHold duration (0: stays held)
  int frames = 0;           ///< waitFrames
  Vec2 point;               ///< touch position (px, origin bottom-left)
  int finger = 0;           ///< touch finger id
  float timeout = 10.0f;    ///< waits: unscaled seconds before the step fails (> 0)
  float tolerance = 1e-4f;  ///< float comparisons (>= 0)
  enum class StoreType { Int, Float, String } storeType = StoreType::Int;
  int storeInt = 0;
  float storeFloat = 0.0f;
  std::string storeString;

  std::string pointer;      ///< "/steps/3"
  std::string source;       ///< the step as written (compact JSON), for messages
};

struct Script {
  std::string file;
  std::vector<ScriptStep> steps;

  /// True when the first step loads a scene (so the run needs no --scene).
  bool startsWithSceneLoad() const {
    return !steps.empty() && steps.front().action == ScriptAction::LoadScene;
  }
};

/// Names of the axes a script may set: the engine's standard axes.
std::vector<std::string> standardAxisNames();

/// Checks and converts a script document. Errors name `fileLabel` and the JSON pointer.
Result<Script> parseScript(const nlohmann::json& document, const std::string& fileLabel,
                           const std::vector<std::string>& axisNames = standardAxisNames());
/// Reads and checks a script file.
Result<Script> loadScriptFile(const std::filesystem::path& file,
                              const std::vector<std::string>& axisNames = standardAxisNames());

}  // namespace racer
