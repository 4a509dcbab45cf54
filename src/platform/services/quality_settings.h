#pragma once
// QualitySettings: the ordered graphics quality levels (index 0 the lowest) and
// the current one. The list comes from assets/settings/quality.json:
//   {"levels": ["Low", "Medium", "High"], "default": 1}
// A missing or broken file gives a log line and the built-in list (Low, Medium, High;
// default Medium). The renderer and other systems subscribe with onChanged().
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"
#include "platform/engine/engine_module.h"

namespace racer {

class QualitySettings : public EngineModule {
 public:
  /// (new level, whether expensive changes such as anti-aliasing may be applied now)
  using Listener = std::function<void(int level, bool applyExpensiveChanges)>;

  struct Levels {
    std::vector<std::string> names;  ///< lowest first, at least one, unique, non-empty
    int defaultLevel = 0;            ///< index into names
  };
  static Levels builtInLevels();
  /// Checks a quality document; errors name `label` and the JSON pointer.
  static Result<Levels> parse(const nlohmann::json& document, const std::string& label);
  /// Reads `file`; on any problem logs one line and uses the built-in levels.
  static std::unique_ptr<QualitySettings> fromFile(const std::filesystem::path& file);

  explicit QualitySettings(Levels levels = builtInLevels());

  int levelCount() const { return int(names_.size()); }
  const std::vector<std::string>& names() const { return names_; }
  int currentLevel() const { return current_; }
  const std::string& currentName() const { return names_[size_t(current_)]; }
  /// Index of the level called `name`, or -1.
  int indexOf(std::string_view name) const;

  /// Moves to `index` (clamped to 0..levelCount()-1). Listeners hear about a change only.
  void setLevel(int index, bool applyExpensiveChanges = true);
  /// One level up / down; no change at the ends.
  void increaseLevel(bool applyExpensiveChanges = false);
  void decreaseLevel(bool applyExpensiveChanges = false);

  /// Subscribes to level changes; returns an id for removeListener.
  int onChanged(Listener listener);
  void removeListener(int id);

 private:
  std::vector<std::string> names_;
  int current_ = 0;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace racer
