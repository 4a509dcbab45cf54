/*
 * Holds a scene's canvases as Refs in attach order. Each canvases() call drops freed ones and
 * refills one shared vector, so an earlier result changes too.
 */
#include "platform/ui/canvas_list.h"

#include "platform/ui/canvas.h"

namespace racer {

void CanvasList::add(Canvas& canvas) {
  refs_.emplace_back(&canvas);
  newElements_ = true;
}

const std::vector<Canvas*>& CanvasList::canvases() const {
  live_.clear();
  size_t kept = 0;
  for (const Ref<Canvas>& r : refs_) {
    Canvas* c = r.get();
    if (!c) continue;  // freed: forget it
    refs_[kept++] = r;
    if (!c->destroyRequested()) live_.push_back(c);
  }
  refs_.resize(kept);
  return live_;
}

}  // namespace racer
