#include "platform/render/render_quality.h"

#include "platform/engine/engine.h"
#include "platform/render/renderer.h"
#include "platform/services/quality_settings.h"

namespace racer {

namespace {
constexpr RenderSettings kLow{0.75f, false, 1024, 0, false, false, 0, false};
constexpr RenderSettings kMedium{1.0f, true, 1024, 0, false, false, 1, true};
constexpr RenderSettings kHigh{1.0f, true, 2048, 4, true, true, 2, true};
}  // namespace

RenderQuality::RenderQuality()
    : alive_(std::make_shared<RenderQuality*>(this)), settings_(kMedium) {}

// The QualitySettings module may already be gone when the engine drops its modules, so the
// destructor does not call it: the listener it holds turns into a no-op instead.
RenderQuality::~RenderQuality() { alive_.reset(); }

RenderSettings RenderQuality::preset(std::string_view name, int index, int levelCount) {
  if (name == "Low") return kLow;
  if (name == "Medium") return kMedium;
  if (name == "High") return kHigh;
  if (levelCount <= 1) return kMedium;
  const float position = float(index) / float(levelCount - 1);  // 0 lowest .. 1 highest
  // With five levels, index 1 gives 0.25 and Low, index 2 gives 0.5 and Medium, index 3 gives 0.75
  // and High.
  return position < 1.0f / 3.0f ? kLow : position <= 2.0f / 3.0f ? kMedium : kHigh;
}

double RenderQuality::framePasses(const RenderSettings& s) {
  // Measured on a software renderer at 1280x720 in a 12-car race (Low about 1.8 passes a
  // frame, Medium 3.3, High 9): what each setting adds, in units of one lit window pass.
  const double pixels = double(s.resolutionScale) * double(s.resolutionScale);
  double passes = 0.4 + 2.2 * pixels;                // game, GUI, and the scene over the sky
  if (s.shadows) passes += 1.0 + (s.shadowMapSize >= 2048 ? 0.7 : 0.0) + (s.softShadows ? 0.6 : 0.0);
  passes += 0.75 * double(s.msaaSamples);
  if (s.planarReflections) passes += 0.5;
  passes += 0.25 * double(s.detail);                 // denser scenery
  return passes;
}

int RenderQuality::firstRunLevel(double passMs, const QualitySettings& quality) {
  constexpr double kFrameBudgetMs = 1000.0 / 60.0;
  if (!(passMs >= 0.0)) return 0;
  int best = 0;
  for (int i = 0; i < quality.levelCount(); ++i) {
    const RenderSettings s = preset(quality.names()[size_t(i)], i, quality.levelCount());
    if (passMs * framePasses(s) <= kFrameBudgetMs) best = i;
  }
  return best;
}

RenderSettings RenderQuality::current(const SceneContext& program) {
  if (const Renderer* r = program.findModule<Renderer>(); r && r->ready()) return r->settings();
  if (const QualitySettings* q = program.findModule<QualitySettings>())
    return preset(q->currentName(), q->currentLevel(), q->levelCount());
  return kMedium;
}

void RenderQuality::apply(std::string_view name, int index, int levelCount,
                          bool applyExpensiveChanges) {
  RenderSettings next = preset(name, index, levelCount);
  // Keeping the old sample count comes before the comparison, so a change that differs only in
  // MSAA leaves version_ alone.
  if (!applyExpensiveChanges) next.msaaSamples = settings_.msaaSamples;
  if (next == settings_) return;
  settings_ = next;
  ++version_;
}

void RenderQuality::attach(QualitySettings& quality) {
  // Dropping the old subscription first keeps one listener at most, since listenerId_ can remember
  // only one.
  detach();
  quality_ = &quality;
  std::weak_ptr<RenderQuality*> token = alive_;
  listenerId_ = quality.onChanged([token, q = &quality](int level, bool expensive) {
    auto self = token.lock();
    if (!self || level < 0 || level >= q->levelCount()) return;
    (*self)->apply(q->names()[size_t(level)], level, q->levelCount(), expensive);
  });
  apply(quality.currentName(), quality.currentLevel(), quality.levelCount(), true);
}

bool RenderQuality::attachTo(Engine& engine) {
  if (quality_) return true;
  if (QualitySettings* q = engine.findModule<QualitySettings>()) attach(*q);
  return quality_ != nullptr;
}

void RenderQuality::detach() {
  if (quality_) quality_->removeListener(listenerId_);
  quality_ = nullptr;
  listenerId_ = 0;
}

}  // namespace racer
