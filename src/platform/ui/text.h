#pragma once
// Text: a label. Game code sets `text`; the front end draws it in its RectTransform.
#include <string>

#include "platform/json/enum_names.h"
#include "platform/math/color.h"
#include "platform/scene/component.h"

namespace racer {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
RACER_ENUM_NAMES(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                 "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")

class Text : public Component {
 public:
  std::string text;
  Color color{0.196f, 0.196f, 0.196f, 1.0f};  ///< tint (0..1 each, alpha included)
  int fontSize = 14;                          ///< canvas px (> 0)
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool visible = true;        ///< drawn at all (an invisible label takes no pointer events)
  bool raycastTarget = true;  ///< takes pointer events (they go on to the nearest widget above it)

  template <class V>
  void reflect(V& v) {
    v("text", text)("color", color)("fontSize", fontSize)("alignment", alignment)("bold", bold)(
        "visible", visible)("raycastTarget", raycastTarget);
  }
  RACER_REFLECT()
};

}  // namespace racer
