#pragma once
// WidgetDrawList: what the scene's UI widgets look like this frame, as a flat list of
// shapes in draw order (canvases by sortingOrder, then depth first in child order, later
// siblings on top; inactive objects and invisible images or labels left out). Positions
// are window pixels from the TOP-left (the drawing back end's convention); every rect is
// UiSystem::screenRect of its object, flipped. No GL here: the painter turns the list
// into ImGui draw calls, and tests read it directly.
//
// Widgets: an Image is its colour (tinted on a Button: brighter under the mouse, darker
// while held, faded when not interactable; on any other pressable widget with an
// EventTrigger, such as a pedal, darker while held) and texture; a Slider without images of its
// own draws a track, the filled part and, when its style asks, a handle; a Toggle without
// images of its own draws a check box at its left; a VectorGraphic its lines and dots; a
// Text its label (size in pixels = fontSize × canvas scale).
//
// A UI object turned in 3-D (its transform's local rotation, e.g. a panel leaning towards
// the pointer) draws itself and everything below it turned about its pivot and seen in
// perspective from the middle of the screen (a 60 degree view): the shapes keep their flat
// rects and carry a WidgetTilt that the painter applies to every point. Hit tests ignore it.
//
// After the widgets come the textures that behaviours drew in this frame's GUI pass
// (ImmediateGui), highest depth first so that the lowest depth ends on top; they are Image
// shapes without a source object. Last, on a letterboxed screen, the black bars outside the
// view area (Box shapes without a source object).
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/quat.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/ui/text.h"

namespace racer {

class GameObject;
class Scene;
class UiSystem;

/// The turns of a tilted UI object and of its tilted ancestors, innermost first; each turns
/// points about its pivot (px, top-left origin).
struct WidgetTilt {
  struct Turn {
    Vec2 pivot;
    Quat rotation;
  };
  std::vector<Turn> turns;
  Vec2 screenCentre;        ///< px, top-left origin
  float eyeDistance = 0.0f; ///< px from the eye to the screen plane
  /// Where a flat point (px, top-left origin) shows once turned and seen in perspective.
  Vec2 apply(Vec2 point) const;
};

struct WidgetShape {
  enum class Kind { Box, Image, Circle, Lines, Label };
  Kind kind = Kind::Box;
  const GameObject* source = nullptr;  ///< the object it belongs to
  Rect rect;             ///< px, top-left origin (Box, Image, Label); bounding box otherwise
  Color color = Color::white();
  std::string texture;   ///< Image: texture asset name
  bool preserveAspect = false;
  bool immediate = false;  ///< drawn in the GUI pass (a missing texture draws nothing)
  int tilt = -1;           ///< index into WidgetDrawList::tilts(), or -1 (drawn flat)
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
  const GameObject* hovered = nullptr;      ///< under the mouse
  std::vector<const GameObject*> pressed;  ///< held down (UiSystem::heldWidgets)
};

class WidgetDrawList {
 public:
  /// Rebuilds the list for the active scene's widgets.
  void build(const Scene& scene, const UiSystem& ui, const WidgetPointerState& pointers = {});
  const std::vector<WidgetShape>& shapes() const { return shapes_; }
  const std::vector<WidgetTilt>& tilts() const { return tilts_; }

  /// Multiplier of a button's image colour: hover 1.12, pressed 0.72, not interactable
  /// alpha 0.5 (rgb 1 otherwise).
  static Color buttonTint(bool hovered, bool pressed, bool interactable);

 private:
  void addTree(const GameObject& object, float canvasScale, int tilt);
  void addObject(const GameObject& object, const Rect& r, float canvasScale);
  Rect flip(const Rect& r) const;
  Vec2 flip(Vec2 p) const { return {p.x, screenHeight_ - p.y}; }

  std::vector<WidgetShape> shapes_;
  std::vector<WidgetTilt> tilts_;
  const UiSystem* ui_ = nullptr;
  WidgetPointerState pointers_;
  float screenHeight_ = 0.0f;
};

}  // namespace racer
