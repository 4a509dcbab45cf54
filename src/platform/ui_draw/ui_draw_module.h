#pragma once
// UiDrawModule: draws the scene's UI widgets on screen (windowed runs). It takes over the
// renderer's widget overlay: each frame it lists the widgets (WidgetDrawList) with the
// pointers' hover and press state and paints them with WidgetPainter just before the
// ImGui frame is drawn. installUiDrawModule adds it when a renderer is running.
#include <memory>

#include "platform/engine/engine_module.h"
#include "platform/ui_draw/widget_draw_list.h"
#include "platform/ui_draw/widget_painter.h"

namespace racer {

class GpuResources;

class UiDrawModule : public EngineModule {
 public:
  void beginFrame(Engine& engine) override;
  /// Lists and paints the widgets (called by the renderer inside the open ImGui frame).
  void paint(Engine& engine, GpuResources& gpu, float pointsPerPixel);
  const WidgetDrawList& lastList() const { return list_; }
  /// The painter (labels' ink: WidgetPainter::labelInk).
  const WidgetPainter& painter() const { return painter_; }

  /// Hover and press state from the Input module: the widget under the mouse, and the
  /// widgets under every held mouse button or finger.
  static WidgetPointerState pointerState(Engine& engine);

 private:
  WidgetDrawList list_;
  WidgetPainter painter_;
  bool triedFonts_ = false;
};

/// Adds the module and hooks it into the renderer (no-op when headless).
void installUiDrawModule(Engine& engine);

}  // namespace racer
