/*
 * Builds the JSON snapshot from three sources: the engine and clock for the header values, the
 * progress store, and the loaded scene. Widgets come from component searches and go through
 * putUnique, while collectWindows walks the object tree for windows and canvases.
 */
#include "platform/script/state_dump.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/time/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace racer {

namespace {

// Numbering starts at 2 and skips taken keys: if "Label" and "Label (2)" exist, the next "Label"
// becomes "Label (3)". No earlier entry is overwritten.
void putUnique(nlohmann::json& map, const std::string& name, nlohmann::json value) {
  std::string key = name;
  for (int n = 2; map.contains(key); ++n) key = name + " (" + std::to_string(n) + ")";
  map[key] = std::move(value);
}

// The size check must come first, because the unsigned subtraction would wrap for a name shorter
// than the suffix.
bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Stopping at an inactive object drops its whole subtree. Since the walk starts at the roots,
// checking activeSelf at each level is enough. Parents are listed before children, and repeated
// names stay repeated.
void collectWindows(GameObject& o, nlohmann::json& windows, nlohmann::json& canvases) {
  if (!o.activeSelf()) return;
  if (endsWith(o.name(), "Window")) windows.push_back(o.name());
  if (o.getComponent<Canvas>()) canvases.push_back(o.name());
  for (size_t i = 0; i < o.transform().childCount(); ++i)
    collectWindows(o.transform().child(i)->gameObject(), windows, canvases);
}

}  // namespace

nlohmann::json dumpState(Engine& engine) {
  nlohmann::json out = nlohmann::json::object();
  out["scene"] = engine.activeSceneName();
  out["frame"] = Time::frameCount();
  out["time"] = Time::timeAsDouble();

  nlohmann::json store = nlohmann::json::object();
  for (const ProgressStore::Entry& e : engine.store().entries()) {
    switch (e.type) {
      case ProgressStore::Entry::Type::Int: store[e.key] = e.i; break;
      case ProgressStore::Entry::Type::Float: store[e.key] = e.f; break;
      case ProgressStore::Entry::Type::String: store[e.key] = e.s; break;
    }
  }
  out["store"] = std::move(store);

  // Created before the scene check, so without a scene the document still has all these keys, with
  // empty values.
  nlohmann::json labels = nlohmann::json::object(), windows = nlohmann::json::array(),
                 canvases = nlohmann::json::array(), sliders = nlohmann::json::object(),
                 toggles = nlohmann::json::object(), buttons = nlohmann::json::object();
  if (engine.hasScene()) {
    Scene& s = engine.scene();
    for (Text* t : s.findComponents<Text>()) putUnique(labels, t->gameObject().name(), t->text);
    for (Slider* sl : s.findComponents<Slider>()) putUnique(sliders, sl->gameObject().name(), sl->value());
    for (Toggle* tg : s.findComponents<Toggle>()) putUnique(toggles, tg->gameObject().name(), tg->isOn());
    for (Button* b : s.findComponents<Button>()) putUnique(buttons, b->gameObject().name(), b->interactable);
    for (GameObject* root : s.roots()) collectWindows(*root, windows, canvases);
  }
  out["labels"] = std::move(labels);
  out["windows"] = std::move(windows);
  out["canvases"] = std::move(canvases);
  out["sliders"] = std::move(sliders);
  out["toggles"] = std::move(toggles);
  out["buttons"] = std::move(buttons);
  return out;
}

}  // namespace racer
