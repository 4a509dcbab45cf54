/*
 * Turns a JSON document into typed script steps, driven by one table that says which keys each
 * action takes. Parser::step() finds the table row for a step, mainArg() converts the value under
 * the action's own key, and extra() converts the remaining ones. Problems gather in the parser's
 * error list instead of stopping the work, and parseScript() returns a Script only when that list
 * is still empty at the end. loadScriptFile() puts the file reading in front of this.
 */
#include "platform/script/script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/input/input_settings.h"
#include "platform/json/json_file.h"

namespace racer {

namespace {

// What the action's own key holds.
enum class MainArg { Object, Scene, KeyName, Axis, StoreKey, Seconds, Frames, Point, DumpTarget, PngFile, Switch, True };
// What an extra key holds.
enum class Kind { Number, NonNegative, Positive, Bool, String, FingerId, Int };

// A key a step may carry beside its action key. The kind sets the check on its value; extra()
// picks the ScriptStep field from the key's name.
struct Extra {
  const char* key;
  Kind kind;
  bool required;
};

// One row of the action table: the JSON key that selects the action, how that key's value is read,
// and which further keys are accepted.
struct Spec {
  const char* name;
  ScriptAction action;
  MainArg main;
  std::vector<Extra> extras;
};

// Built once, on first use. The order of the rows is the order in which actions are searched and
// listed in messages. A new numeric extra also needs a branch in extra(), or its value is checked
// and then dropped.
const std::vector<Spec>& specs() {
  static const std::vector<Spec> table = {
      {"loadScene", ScriptAction::LoadScene, MainArg::Scene, {}},
      {"press", ScriptAction::Press, MainArg::Object, {}},
      {"pointerDown", ScriptAction::PointerDown, MainArg::Object, {}},
      {"pointerUp", ScriptAction::PointerUp, MainArg::Object, {}},
      {"setSlider", ScriptAction::SetSlider, MainArg::Object, {{"value", Kind::Number, true}}},
      {"setToggle", ScriptAction::SetToggle, MainArg::Object, {{"value", Kind::Bool, true}}},
      {"keyPress", ScriptAction::KeyPress, MainArg::KeyName, {}},
      {"keyHold", ScriptAction::KeyHold, MainArg::KeyName, {{"seconds", Kind::Positive, false}}},
      {"keyRelease", ScriptAction::KeyRelease, MainArg::KeyName, {}},
      {"setAxis", ScriptAction::SetAxis, MainArg::Axis, {{"value", Kind::Number, true}}},
      {"clearAxis", ScriptAction::ClearAxis, MainArg::Axis, {}},
      {"touch", ScriptAction::Touch, MainArg::Point, {{"finger", Kind::FingerId, false}}},
      {"pointer", ScriptAction::Pointer, MainArg::Point, {}},
      {"waitSeconds", ScriptAction::WaitSeconds, MainArg::Seconds, {}},
      {"waitFrames", ScriptAction::WaitFrames, MainArg::Frames, {}},
      {"waitActive", ScriptAction::WaitActive, MainArg::Object,
       {{"active", Kind::Bool, false}, {"timeout", Kind::Positive, false}}},
      {"waitText", ScriptAction::WaitText, MainArg::Object,
       {{"text", Kind::String, true}, {"timeout", Kind::Positive, false}}},
      {"expectText", ScriptAction::ExpectText, MainArg::Object, {{"text", Kind::String, true}}},
      {"expectActive", ScriptAction::ExpectActive, MainArg::Object, {{"active", Kind::Bool, false}}},
      {"expectSlider", ScriptAction::ExpectSlider, MainArg::Object,
       {{"value", Kind::Number, true}, {"tolerance", Kind::NonNegative, false}}},
      {"expectToggle", ScriptAction::ExpectToggle, MainArg::Object, {{"value", Kind::Bool, true}}},
      {"expectStore", ScriptAction::ExpectStore, MainArg::StoreKey,
       {{"int", Kind::Int, false},
        {"float", Kind::Number, false},
        {"string", Kind::String, false},
        {"tolerance", Kind::NonNegative, false}}},
      {"dump", ScriptAction::Dump, MainArg::DumpTarget, {}},
      {"screenshot", ScriptAction::Screenshot, MainArg::PngFile, {}},
      {"autopilot", ScriptAction::Autopilot, MainArg::Switch, {}},
      {"quit", ScriptAction::Quit, MainArg::True, {}},
  };
  return table;
}

std::string actionList() {
  std::string out;
  for (const Spec& s : specs()) out += (out.empty() ? "" : ", ") + std::string(s.name);
  return out;
}

// Holds the errors of one document while its steps are converted, so a single pass can report many
// of them.
class Parser {
 public:
  // The axis list is kept by reference and must outlive the parser.
  Parser(std::string file, const std::vector<std::string>& axes) : file_(std::move(file)), axes_(axes) {}

  // The document root has an empty JSON pointer, which is shown as "/".
  void error(const std::string& pointer, const std::string& message) {
    errors_.push_back(file_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + message);
  }
  const std::vector<std::string>& errors() const { return errors_; }

  // Appends exactly one step to `out`, or leaves it alone and records at least one error.
  void step(const nlohmann::json& j, const std::string& ptr, std::vector<ScriptStep>& out) {
    if (!j.is_object()) return error(ptr, "expected a step object, found " + jsonTypeName(j));
    const Spec* spec = nullptr;
    for (const Spec& s : specs()) {
      if (!j.contains(s.name)) continue;
      // Two actions end the check at once, because the extras can't be judged without knowing
      // which row applies. The message follows table order: a step with "press" and "loadScene" is
      // reported as "loadScene" and "press".
      if (spec) return error(ptr, std::string("a step does one thing; found both \"") + spec->name +
                                      "\" and \"" + s.name + "\"");
      spec = &s;
    }
    if (!spec) return error(ptr, "a step needs one of: " + actionList());

    ScriptStep st;
    st.action = spec->action;
    st.pointer = ptr;
    st.source = j.dump();
    // The error list is shared by all steps, so this step's success is judged by whether the count
    // grows from here.
    const size_t before = errors_.size();
    mainArg(*spec, j[spec->name], ptr + "/" + spec->name, st);

    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      // A "comment" is accepted on every step and its value is not looked at.
      if (k == spec->name || k == "comment") continue;
      auto e = std::find_if(spec->extras.begin(), spec->extras.end(),
                            [&](const Extra& x) { return k == x.key; });
      if (e == spec->extras.end()) {
        error(ptr + "/" + k, std::string("\"") + spec->name + "\" takes no \"" + k + "\"" + allowedExtras(*spec));
        // Carry on with the other keys, so one step can report several mistakes.
        continue;
      }
      extra(*e, it.value(), ptr + "/" + k, st);
    }
    // The loop above sees only keys that are present; missing ones need this pass over the table
    // row.
    for (const Extra& e : spec->extras)
      if (e.required && !j.contains(e.key))
        error(ptr, std::string("\"") + spec->name + "\" needs \"" + e.key + "\"");
    if (spec->action == ScriptAction::ExpectStore) {
      // The table can't express "one of three", so all three are optional there and counted here.
      // With "int" and "float" both given the count is 2, with none it is 0, and both are refused.
      // This also means that just one key decides storeType.
      const int given = int(j.contains("int")) + int(j.contains("float")) + int(j.contains("string"));
      if (given != 1) error(ptr, "\"expectStore\" needs exactly one of \"int\", \"float\", \"string\"");
      // Stored ints and strings are compared exactly when the step runs, so a tolerance would have
      // no effect on them.
      if (j.contains("tolerance") && !j.contains("float"))
        error(ptr + "/tolerance", "a tolerance only applies to \"float\"");
    }
    if (errors_.size() == before) out.push_back(std::move(st));
  }

 private:
  // Ends an "unknown key" message with the accepted keys; for expectSlider it gives: (it takes
  // "value", "tolerance").
  static std::string allowedExtras(const Spec& s) {
    if (s.extras.empty()) return " (it takes nothing else)";
    std::string out;
    for (const Extra& e : s.extras) out += (out.empty() ? "" : ", ") + std::string("\"") + e.key + "\"";
    return " (it takes " + out + ")";
  }

  // Reads a name that must not be empty. On failure the error is already recorded and `out` is
  // unchanged; the result lets callers skip checks that would only report the same value twice.
  bool string(const nlohmann::json& v, const std::string& ptr, std::string& out, const char* what) {
    if (!v.is_string() || v.get<std::string>().empty()) {
      error(ptr, std::string("expected ") + what + " (a non-empty string), found " +
                     (v.is_string() ? "an empty string" : jsonTypeName(v)));
      return false;
    }
    out = v.get<std::string>();
    return true;
  }

  // Checks only that the value is a finite number; limits such as >= 0 are left to the caller,
  // which must test the result before using `out`.
  bool number(const nlohmann::json& v, const std::string& ptr, float& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
      error(ptr, "expected a number, found " + jsonTypeName(v));
      return false;
    }
    out = v.get<float>();
    return true;
  }

  void mainArg(const Spec& spec, const nlohmann::json& v, const std::string& ptr, ScriptStep& st) {
    switch (spec.main) {
      case MainArg::Object: string(v, ptr, st.name, "an object name"); break;
      case MainArg::Scene: string(v, ptr, st.name, "a scene name"); break;
      case MainArg::StoreKey: string(v, ptr, st.name, "a store key"); break;
      case MainArg::DumpTarget: string(v, ptr, st.name, "a file name or \"-\" for the output"); break;
      case MainArg::PngFile:
        // The ending is compared exactly, so "shot.PNG" is refused. A value that is no usable
        // string has its error from string() and gets no second one.
        if (string(v, ptr, st.name, "a PNG file name") && !st.name.ends_with(".png"))
          error(ptr, "expected a file name ending in .png, found " + v.dump());
        break;
      case MainArg::KeyName: {
        std::string n;
        if (!string(v, ptr, n, "a key name")) break;
        // The name is resolved to a Key here, so a misspelt key fails before the run starts and
        // the step needs no name.
        auto k = keyFromName(n);
        if (!k) error(ptr, "unknown key \"" + n + "\" (keys are named like \"A\", \"Escape\", \"Space\", \"UpArrow\", \"Alpha1\")");
        else st.key = *k;
        break;
      }
      case MainArg::Axis: {
        if (!string(v, ptr, st.name, "an axis name")) break;
        // An axis must be in the list given to parseScript(), which by default holds the engine's
        // standard axes.
        if (std::find(axes_.begin(), axes_.end(), st.name) == axes_.end()) {
          std::string list;
          for (const auto& a : axes_) list += (list.empty() ? "" : ", ") + a;
          error(ptr, "unknown axis \"" + st.name + "\" (expected one of " + list + ")");
        }
        break;
      }
      case MainArg::Seconds:
        // Zero is allowed for a wait, unlike the optional "seconds" of keyHold, which must be
        // positive.
        if (number(v, ptr, st.seconds) && st.seconds < 0)
          error(ptr, "expected seconds >= 0, found " + v.dump());
        break;
      case MainArg::Frames:
        // The integer test comes first, so 2.0 is refused although it is whole. The range is
        // tested in 64 bits, before the value is narrowed to int.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000)
          error(ptr, "expected a whole number of frames 0..1000000, found " +
                         (v.is_number() ? v.dump() : jsonTypeName(v)));
        else
          st.frames = v.get<int>();
        break;
      case MainArg::Point:
        // The size must be tested before the two elements are read, since indexing past the end of
        // a const JSON array is undefined. The coordinates themselves have no limits here.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
          error(ptr, "expected a screen point [x, y] in pixels, found " + v.dump());
        else
          st.point = {v[0].get<float>(), v[1].get<float>()};
        break;
      case MainArg::Switch:
        if (!v.is_boolean()) error(ptr, "expected true or false, found " + jsonTypeName(v));
        else st.flag = v.get<bool>();
        break;
      case MainArg::True:
        // Only a literal true is accepted, so {"quit": false} is an error and not a step that does
        // nothing. The type test must precede get<bool>(), which throws on other types.
        if (!(v.is_boolean() && v.get<bool>())) error(ptr, "expected true, found " + v.dump());
        break;
    }
  }

  // Converts one extra value. Each failed check returns before its field is set, and step() then
  // drops the whole step because an error was added.
  void extra(const Extra& e, const nlohmann::json& v, const std::string& ptr, ScriptStep& st) {
    const std::string key = e.key;
    switch (e.kind) {
      case Kind::Bool:
        if (!v.is_boolean()) return error(ptr, "expected true or false, found " + jsonTypeName(v));
        st.flag = v.get<bool>();
        return;
      case Kind::String:
        // Unlike string(), this accepts an empty string, so a script can expect a label with no
        // text or an empty store entry.
        if (!v.is_string()) return error(ptr, "expected a string, found " + jsonTypeName(v));
        (key == "text" ? st.text : st.storeString) = v.get<std::string>();
        // "text" shares this case but must leave storeType alone.
        if (key == "string") st.storeType = ScriptStep::StoreType::String;
        return;
      case Kind::Int:
        // Tested as 64 bits before narrowing: 2147483648 is refused, 2147483647 is accepted.
        if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX)
          return error(ptr, "expected a whole number (32-bit), found " + v.dump());
        st.storeInt = v.get<int>();
        st.storeType = ScriptStep::StoreType::Int;
        return;
      case Kind::FingerId:
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 9)
          return error(ptr, "expected a finger id 0..9, found " + v.dump());
        st.finger = v.get<int>();
        return;
      case Kind::Number:
      case Kind::NonNegative:
      case Kind::Positive: {
        float f = 0;
        if (!number(v, ptr, f)) return;
        // Zero passes for a tolerance, meaning an exact match, but the next check refuses it for a
        // timeout or a hold time.
        if (e.kind == Kind::NonNegative && f < 0) return error(ptr, "expected a number >= 0, found " + v.dump());
        if (e.kind == Kind::Positive && f <= 0) return error(ptr, "expected a number > 0, found " + v.dump());
        if (key == "value") st.value = f;
        else if (key == "seconds") st.seconds = f;
        else if (key == "timeout") st.timeout = f;
        else if (key == "tolerance") st.tolerance = f;
        else if (key == "float") {
          // The value and its type are set together, because the type tells the runner which of
          // the three store fields to compare.
          st.storeFloat = f;
          st.storeType = ScriptStep::StoreType::Float;
        }
        return;
      }
    }
  }

  std::string file_;
  const std::vector<std::string>& axes_;
  std::vector<std::string> errors_;
};

}  // namespace

std::vector<std::string> standardAxisNames() {
  std::vector<std::string> out;
  for (const AxisSettings& a : InputSettings::defaultAxes()) out.push_back(a.name);
  return out;
}

// A mistake at the top level does not stop the steps from being checked, so both kinds can appear
// in one failure.
Result<Script> parseScript(const nlohmann::json& doc, const std::string& fileLabel,
                           const std::vector<std::string>& axisNames) {
  Parser p(fileLabel, axisNames);
  Script script;
  script.file = fileLabel;
  if (!doc.is_object()) {
    p.error("", "expected an object {\"steps\": [...]}, found " + jsonTypeName(doc));
  } else {
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "steps" && it.key() != "comment")
        p.error("/" + it.key(), "unknown key (a script has \"steps\" and an optional \"comment\")");
    if (!doc.contains("steps")) {
      p.error("", "a script needs \"steps\"");
    } else if (!doc["steps"].is_array() || doc["steps"].empty()) {
      // An empty list is refused as well: ScriptRunner asserts that it has at least one step.
      p.error("/steps", "expected a non-empty array of steps, found " +
                            (doc["steps"].is_array() ? std::string("an empty array") : jsonTypeName(doc["steps"])));
    } else {
      const auto& steps = doc["steps"];
      for (size_t i = 0; i < steps.size(); ++i)
        p.step(steps[i], "/steps/" + std::to_string(i), script.steps);
    }
  }
  // Any error fails the whole script, including steps that converted well. The message holds one
  // error per line, in the order found.
  if (!p.errors().empty()) {
    std::string message;
    for (const auto& e : p.errors()) message += (message.empty() ? "" : "\n") + e;
    return Result<Script>::failure(message);
  }
  return script;
}

// A file that can't be read keeps the reader's own message; otherwise the path becomes the prefix
// of each error.
Result<Script> loadScriptFile(const std::filesystem::path& file,
                              const std::vector<std::string>& axisNames) {
  auto doc = readJsonFile(file);
  if (!doc) return Result<Script>::failure(doc.message());
  return parseScript(doc.value(), file.string(), axisNames);
}

}  // namespace racer
