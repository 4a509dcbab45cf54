/*
 * Three sources are tried in falling priority: the request, the stored level, a timed render pass.
 * With none of them the engine keeps its level. The chosen level goes to QualitySettings and is
 * read back for the report. A measured one travels inside the returned StartupQuality, so
 * saveFirstRunQuality must be given the result of applyStartupQuality.
 */
#include "app/startup_quality.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "data/saved_keys.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/render/render_quality.h"
#include "platform/render/renderer.h"
#include "platform/services/quality_settings.h"
#include "platform/store/progress_store.h"

namespace racer {

namespace {

/// The index of `text` as a level name (any case) or a level number, or -1.
int levelOf(const QualitySettings& q, const std::string& text) {
  // Names are tried before numbers, so a level named "2" would win over index 2.
  for (int i = 0; i < q.levelCount(); ++i) {
    const std::string& name = q.names()[size_t(i)];
    if (name.size() == text.size() &&
        std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
          // std::tolower is undefined for negative values other than EOF, hence the casts for
          // non-ASCII characters.
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return i;
  }
  // Three digits at most reach std::stoi, so it cannot throw. With 6 levels, "5" gives 5, while
  // "6", "-1" and "1000" all end at -1.
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 4) {
    const int i = std::stoi(text);
    if (i < q.levelCount()) return i;
  }
  return -1;
}

}  // namespace

Result<StartupQuality> applyStartupQuality(Engine& engine, const std::string& requested) {
  using R = Result<StartupQuality>;
  StartupQuality out;
  QualitySettings* q = engine.findModule<QualitySettings>();
  if (!q) return out;
  if (!requested.empty()) {
    const int level = levelOf(*q, requested);
    if (level < 0) {
      std::string names;
      for (const std::string& n : q->names()) names += (names.empty() ? "" : ", ") + n;
      return R::failure("--quality: '" + requested + "' is not a quality level (" + names +
                        ", or their numbers 0 to " + std::to_string(q->levelCount() - 1) + ")");
    }
    out.level = level;
    out.how = "asked for on the command line (not saved)";
  } else if (engine.store().hasKey(keys::kQuality)) {
    out.level = engine.store().getInt(keys::kQuality, 0);
    out.how = "saved";
  } else if (Renderer* renderer = engine.findModule<Renderer>(); renderer && renderer->ready()) {
    const double passMs = renderer->measureLitPassCost();
    out.level = RenderQuality::firstRunLevel(passMs, *q);
    out.saveAfterFirstFrame = out.level;
    char how[120];
    std::snprintf(how, sizeof how, "first run, from a lit window pass of %.2f ms", passMs);
    out.how = how;
  } else {
    return out;
  }
  q->setLevel(out.level, /*applyExpensiveChanges=*/true);
  // The result and the log line carry the level QualitySettings now holds; saveAfterFirstFrame
  // keeps the one firstRunLevel returned.
  out.level = q->currentLevel();
  Log::info("quality", "starting at " + q->currentName() + ": " + out.how);
  return out;
}

void saveFirstRunQuality(Engine& engine, const StartupQuality& startup) {
  // Tests whether a level is present, not its value, so a measured level 0 is still saved.
  if (!startup.saveAfterFirstFrame) return;
  if (!engine.store().hasKey(keys::kQuality)) engine.store().setInt(keys::kQuality, *startup.saveAfterFirstFrame);
}

}  // namespace racer
