#include "presentation/minimap.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/ui_draw/ui_vector_graphic.h"
#include "track/track_surface.h"
#include "vehicle/car_controller.h"
#include "vehicle/waypoint_circuit.h"

namespace racer {

RACER_REFLECT_IMPL(Minimap)

Vec2 Minimap::toMap(float x, float z) const {
  const float m = std::clamp(margin, 0.0f, 0.4f);
  const Vec2 f{(x - world_.x) / world_.width, (z - world_.y) / world_.height};
  return {m + f.x * (1.0f - 2.0f * m), m + f.y * (1.0f - 2.0f * m)};
}

void Minimap::onStart() {
  UiVectorGraphic* g = getComponent<UiVectorGraphic>();
  if (!g) g = &gameObject().addComponent<UiVectorGraphic>();
  g->lineColor = trackColor;
  g->lineWidth = trackWidth;
  g->closed = true;
  g->line.clear();
  std::vector<Vec2> outline;  // world x, z
  for (TrackSurface* surface : scene().findComponents<TrackSurface>()) {
    if (const TrackAsset* track = surface->track.get()) {
      const TrackGeometry& geo = track->geometry;
      for (const TrackSection& s : geo.sections) outline.push_back({s.centre.x, s.centre.z});
      if (!outline.empty()) break;
    }
  }
  if (outline.empty())
    for (WaypointCircuit* circuit : scene().findComponents<WaypointCircuit>())
      for (const Ref<GameObject>& w : circuit->waypoints())
        if (w) outline.push_back({w->transform().position().x, w->transform().position().z});
  if (outline.empty()) return;
  // A square area around the outline keeps the track's proportions.
  Vec2 lo = outline.front(), hi = outline.front();
  for (Vec2 p : outline) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const float span = std::max({hi.x - lo.x, hi.y - lo.y, 1.0f});
  world_ = {(lo.x + hi.x - span) * 0.5f, (lo.y + hi.y - span) * 0.5f, span, span};
  const size_t every = std::max<size_t>(1, outline.size() / 200);
  for (size_t i = 0; i < outline.size(); i += every)
    g->line.push_back(toMap(outline[i].x, outline[i].y));
}

void Minimap::rescan() {
  found_.clear();
  scene().appendComponents(found_);
  // Opponents first, then the player's car, each in scene order.
  scratch_.clear();
  for (bool player : {false, true})
    for (CarController* car : found_)
      if ((car->gameObject().tag() == playerTag) == player) scratch_.push_back({car, player});
  const bool same = std::equal(
      scratch_.begin(), scratch_.end(), racers_.begin(), racers_.end(),
      [](const Racer& a, const Racer& b) { return a.car == b.car && a.player == b.player; });
  racers_.swap(scratch_);
  // The field rarely changes during a race: look less often while it stays the same.
  const int first = std::max(rescanFrames, 1);
  rescanWait_ =
      same ? std::min(std::max(rescanWait_, first) * 2, std::max(rescanFramesMax, first)) : first;
  framesToRescan_ = rescanWait_;
}

void Minimap::onLateUpdate() {
  UiVectorGraphic* g = getComponent<UiVectorGraphic>();
  if (!g) return;
  // The cars are looked up now and then, not every frame: a scene-wide search per frame
  // cost more than the rest of the map. A car that went away is dropped at once.
  bool gone = false;
  for (const Racer& r : racers_) gone = gone || !r.car;
  if (gone || --framesToRescan_ <= 0) rescan();
  g->dots.clear();
  for (const Racer& r : racers_) {
    const Vec3 p = r.car->transform().position();
    UiVectorGraphic::Dot d;
    d.at = toMap(p.x, p.z);
    d.color = r.player ? playerColor : opponentColor;
    d.radius = r.player ? playerDotRadius : opponentDotRadius;
    d.outline = r.player ? Color{0.05f, 0.05f, 0.05f, 1.0f} : Color{0, 0, 0, 0.6f};
    g->dots.push_back(d);
  }
}

}  // namespace racer
