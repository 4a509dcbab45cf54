/*
 * Keeps an ordered list of quality level names with the index of the current one, and tells
 * subscribers when that index changes. Loading runs from the file through parse, which yields
 * either a complete Levels or an error; a failure on the way ends in the built-in list. The
 * constructor takes over the names, which then stay fixed, so an index keeps its meaning for the
 * object's lifetime. Later level changes all pass through setLevel, which calls the listeners.
 */
#include "platform/services/quality_settings.h"

#include <algorithm>
#include <set>

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/json/json_file.h"

namespace racer {

QualitySettings::Levels QualitySettings::builtInLevels() { return {{"Low", "Medium", "High"}, 1}; }

Result<QualitySettings::Levels> QualitySettings::parse(const nlohmann::json& doc,
                                                       const std::string& label) {
  using R = Result<Levels>;
  // Puts each error in the form "label: pointer: what", e.g. "quality.json: /levels/2: a level
  // needs a name".
  auto fail = [&](const std::string& pointer, const std::string& what) {
    return R::failure(label + ": " + pointer + ": " + what);
  };
  if (!doc.is_object()) return fail("/", "expected an object, found " + jsonTypeName(doc));
  // Rejecting unknown keys means a misspelt "default" is reported instead of quietly selecting
  // level 0.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "levels" && it.key() != "default" && it.key() != "comment")
      return fail("/" + it.key(), "unknown key (expected \"levels\" or \"default\")");
  if (!doc.contains("levels")) return fail("/levels", "missing");
  const auto& list = doc["levels"];
  if (!list.is_array()) return fail("/levels", "expected an array, found " + jsonTypeName(list));
  if (list.empty()) return fail("/levels", "needs at least one level");
  Levels out;
  std::set<std::string> seen;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string ptr = "/levels/" + std::to_string(i);
    if (!list[i].is_string()) return fail(ptr, "expected a string, found " + jsonTypeName(list[i]));
    std::string name = list[i].get<std::string>();
    if (name.empty()) return fail(ptr, "a level needs a name");
    if (!seen.insert(name).second) return fail(ptr, "level '" + name + "' is listed twice");
    out.names.push_back(std::move(name));
  }
  // A document without "default" starts at the lowest level, unlike the built-in list, which
  // starts at index 1.
  out.defaultLevel = 0;
  if (doc.contains("default")) {
    const auto& d = doc["default"];
    if (d.is_number_integer()) {
      // Read as 64 bits so the range check comes before the narrowing to int: 4294967296 is
      // refused here, where narrowing first could turn it into 0.
      const auto v = d.get<int64_t>();
      if (v < 0 || v >= int64_t(out.names.size()))
        return fail("/default", "level " + std::to_string(v) + " is out of range (0.." +
                                    std::to_string(out.names.size() - 1) + ")");
      out.defaultLevel = int(v);
    } else if (d.is_string()) {
      auto it = std::find(out.names.begin(), out.names.end(), d.get<std::string>());
      if (it == out.names.end())
        return fail("/default", "there is no level named '" + d.get<std::string>() + "'");
      out.defaultLevel = int(it - out.names.begin());
    } else {
      return fail("/default", "expected a level index or name, found " + jsonTypeName(d));
    }
  }
  return out;
}

std::unique_ptr<QualitySettings> QualitySettings::fromFile(const std::filesystem::path& file) {
  // A missing file is logged as information only; an unreadable or invalid one below gives a
  // warning.
  if (!std::filesystem::exists(file)) {
    Log::info("quality", file.string() + ": not found; using the built-in quality levels");
    return std::make_unique<QualitySettings>();
  }
  auto doc = readJsonFile(file);
  if (!doc) {
    Log::warning("quality", doc.message() + "; using the built-in quality levels");
    return std::make_unique<QualitySettings>();
  }
  auto levels = parse(doc.value(), file.string());
  if (!levels) {
    Log::warning("quality", levels.message() + "; using the built-in quality levels");
    return std::make_unique<QualitySettings>();
  }
  return std::make_unique<QualitySettings>(std::move(levels.value()));
}

QualitySettings::QualitySettings(Levels levels) : names_(std::move(levels.names)) {
  // levelCount() reads names_, so the names must be in place before the clamp. An empty list would
  // make its upper bound -1, below the lower bound 0, which std::clamp does not allow.
  RACER_ASSERT(!names_.empty());
  current_ = std::clamp(levels.defaultLevel, 0, levelCount() - 1);
}

int QualitySettings::indexOf(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return int(i);
  return -1;
}

void QualitySettings::setLevel(int index, bool applyExpensiveChanges) {
  // With three levels, 7 becomes 2 and -1 becomes 0. The comparison uses the clamped value, so
  // asking for 7 while at level 2 notifies nobody.
  const int next = std::clamp(index, 0, levelCount() - 1);
  if (next == current_) return;
  // Stored before the listeners run, so one that calls currentLevel() or currentName() sees the
  // new level.
  current_ = next;
  Log::info("quality", "quality level " + names_[size_t(next)]);
  // Copy: a listener may subscribe or unsubscribe while being told.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn(current_, applyExpensiveChanges);
}

void QualitySettings::increaseLevel(bool applyExpensiveChanges) {
  if (current_ + 1 < levelCount()) setLevel(current_ + 1, applyExpensiveChanges);
}

void QualitySettings::decreaseLevel(bool applyExpensiveChanges) {
  if (current_ > 0) setLevel(current_ - 1, applyExpensiveChanges);
}

int QualitySettings::onChanged(Listener listener) {
  // Ids count up and are not handed out again after removal, so an old id cannot remove a later
  // subscriber.
  const int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void QualitySettings::removeListener(int id) {
  // An id that is not subscribed matches nothing and leaves the list as it is.
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace racer
