#pragma once
// CanvasList: the canvases of one scene, in the order they were attached, so the UI
// module finds them without walking the scene. Canvases join when they are attached
// (active or not, playing scene or not); destroyed ones drop out. It also notes when
// UI elements (canvases, RectTransforms) joined the scene since the last layout: their
// first layout places them, so it is not put off until something reads a rect.
#include <vector>

#include "platform/scene/ref.h"
#include "platform/scene/scene_system.h"

namespace racer {

class Canvas;

class CanvasList : public SceneSystem {
 public:
  explicit CanvasList(Scene& /*scene*/) {}

  void add(Canvas& canvas);
  /// Every canvas whose destruction was not requested, active or not, in attach order.
  const std::vector<Canvas*>& canvases() const;

  /// A UI element joined the scene and has not been laid out yet.
  void noteNewElement() { newElements_ = true; }
  bool hasNewElements() const { return newElements_; }
  void clearNewElements() { newElements_ = false; }

 private:
  bool newElements_ = false;
  mutable std::vector<Ref<Canvas>> refs_;
  mutable std::vector<Canvas*> live_;
};

}  // namespace racer
