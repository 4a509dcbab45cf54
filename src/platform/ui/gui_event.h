#pragma once
// GuiEvent: one event of the immediate-mode GUI pass, handed to every
// behaviour's onGui. Each frame the UI module sends a Layout event, then the
// frame's pointer, wheel and key events in order, then a Repaint event. `gui` is
// where onGui draws (immediate_gui.h); events made by hand (tests) may leave it null.
#include "platform/input/key.h"
#include "platform/json/enum_names.h"
#include "platform/math/vec2.h"

namespace racer {

class ImmediateGui;

enum class GuiEventType { MouseDown, MouseUp, MouseMove, MouseDrag, KeyDown, KeyUp, ScrollWheel, Repaint, Layout, Used };
RACER_ENUM_NAMES(GuiEventType, "MouseDown", "MouseUp", "MouseMove", "MouseDrag", "KeyDown", "KeyUp",
                 "ScrollWheel", "Repaint", "Layout", "Used")

struct GuiEvent {
  GuiEventType type = GuiEventType::Repaint;
  /// GUI space: pixels from the top-left corner of the window (y grows downwards).
  Vec2 mousePosition;
  /// Pointer movement (GUI space) for MouseMove / MouseDrag; wheel steps in y for ScrollWheel.
  Vec2 delta;
  int button = 0;        ///< mouse button of MouseDown / MouseUp / MouseDrag (0 left, 1 right, 2 middle)
  Key key = Key::None;   ///< key of KeyDown / KeyUp
  ImmediateGui* gui = nullptr;  ///< drawing over the widgets (set by the UI module)

  /// Marks the event as handled: later onGui calls see type Used.
  void use() { type = GuiEventType::Used; }
  bool isMouse() const {
    return type == GuiEventType::MouseDown || type == GuiEventType::MouseUp ||
           type == GuiEventType::MouseMove || type == GuiEventType::MouseDrag;
  }
};

}  // namespace racer
