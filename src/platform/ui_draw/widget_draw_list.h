#pragma once
// WidgetDrawList: what the scene's UI widgets look like this frame, as a flat list of
// shapes in draw order (canvases by sortingOrder, then depth first in child order, later
// siblings on top; inactive objects and invisible images or labels left out). Positions
// are window pixels from the TOP-left (the drawing back end's convention); every rect is
// UiSystem::screenRect of its object, flipped. No GL here: the painter turns the list
// into ImGui draw calls, and tests read it directly.
//
// Widgets: an Image is its colour (tinted on a Button: brighter under the mouse, darker
// while pressed, faded when not interactable) and texture; a Slider without images of its
// own draws a track, the filled part and, when its style asks, a handle; a Toggle without
// images of its own draws a check box at its left; a VectorGraphic its lines and dots; a
// Text its label (size in pixels = fontSize × canvas scale).
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/ui/text.h"

namespace racer {

class GameObject;
class Scene;
class UiSystem;

struct WidgetShape {
  enum class Kind { Box, Image, Circle, Lines, Label };
  Kind kind = Kind::Box;
  const GameObject* source = nullptr;  ///< the object it belongs to
  Rect rect;             ///< px, top-left origin (Box, Image, Label); bounding box otherwise
  Color color = Color::white();
  std::string texture;   ///< Image: texture asset name
  bool preserveAspect = false;
  float fill = 1.0f;     ///< Box / Image: part drawn from the left (0..1)
  float rounding = 0.0f; ///< corner radius (px)
  Vec2 center;           ///< Circle: centre (px)
  float radius = 0.0f;   ///< Circle: radius (px)
  bool outline = false;  ///< Circle / Box: a ring or frame instead of a filled shape
  float thickness = 1.0f;  ///< Lines, outlines: width (px)
  std::vector<Vec2> points;  ///< Lines (px)
  bool closed = false;
  std::string text;      ///< Label
  float fontPixels = 14.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
};

/// Where pointers are this frame, for the buttons' tints.
struct WidgetPointerState {
  const GameObject* hovered = nullptr;
  std::vector<const GameObject*> pressed;
};

class WidgetDrawList {
 public:
  /// Rebuilds the list for the active scene's widgets.
  void build(const Scene& scene, const UiSystem& ui, const WidgetPointerState& pointers = {});
  const std::vector<WidgetShape>& shapes() const { return shapes_; }

  /// Multiplier of a button's image colour: hover 1.12, pressed 0.72, not interactable
  /// alpha 0.5 (rgb 1 otherwise).
  static Color buttonTint(bool hovered, bool pressed, bool interactable);

 private:
  void addTree(const GameObject& object, float canvasScale);
  void addObject(const GameObject& object, const Rect& r, float canvasScale);
  Rect flip(const Rect& r) const;
  Vec2 flip(Vec2 p) const { return {p.x, screenHeight_ - p.y}; }

  std::vector<WidgetShape> shapes_;
  const UiSystem* ui_ = nullptr;
  WidgetPointerState pointers_;
  float screenHeight_ = 0.0f;
};

}  // namespace racer
