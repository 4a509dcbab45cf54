#pragma once
// UiVectorGraphic: lines and dots drawn inside a UI element's rect (maps, gauges). Points
// are fractions of the rect (0..1 each, origin bottom-left); widths and radii are canvas
// px. Game code fills it at run time; it is not saved.
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vec2.h"
#include "platform/scene/component.h"

namespace racer {

class UiVectorGraphic : public Component {
 public:
  struct Dot {
    Vec2 at;                      ///< centre, fraction of the rect (0..1 each)
    Color color = Color::white();
    float radius = 6.0f;          ///< canvas px (> 0)
    Color outline{0, 0, 0, 0};    ///< ring around the dot (alpha 0: none)
  };

  Color lineColor = Color::white();  ///< colour of the outline
  float lineWidth = 4.0f;            ///< canvas px (> 0)
  bool closed = true;                ///< join the last point to the first

  /// The polyline, fractions of the rect.
  std::vector<Vec2> line;
  std::vector<Dot> dots;

  template <class V>
  void reflect(V& v) {
    v("lineColor", lineColor)("lineWidth", lineWidth)("closed", closed);
  }
  RACER_REFLECT()
};

/// The look of a slider drawn without images of its own (a bare Slider object): a track,
/// the part up to the value filled, and an optional round handle.
class UiSliderStyle : public Component {
 public:
  Color background{0.08f, 0.09f, 0.12f, 0.75f};  ///< track colour
  Color fill{0.98f, 0.62f, 0.10f, 1.0f};         ///< filled part
  Color handle = Color::white();                  ///< handle colour
  bool showHandle = false;                         ///< draw a round handle at the value
  float trackHeight = 1.0f;                        ///< track height, fraction of the rect (0..1)

  template <class V>
  void reflect(V& v) {
    v("background", background)("fill", fill)("handle", handle)("showHandle", showHandle)(
        "trackHeight", trackHeight);
  }
  RACER_REFLECT()
};

class TypeRegistry;
/// Registers UiVectorGraphic ("VectorGraphic") and UiSliderStyle ("SliderStyle").
void registerUiDrawTypes(TypeRegistry& registry);

}  // namespace racer
