/*
 * Connects the widget list and the painter to the engine's frame. Font loading happens in
 * beginFrame, outside the ImGui frame, while drawing happens later in the callback given to the
 * renderer. Both run on the one module that the engine owns.
 */
#include "platform/ui_draw/ui_draw_module.h"

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace racer {

void UiDrawModule::beginFrame(Engine& engine) {
  // Fonts go into the atlas before the renderer opens this frame's ImGui frame.
  if (triedFonts_) return;
  const Renderer* renderer = engine.findModule<Renderer>();
  if (!renderer || !renderer->ready()) return;
  // Set before the attempt, so missing font files cost one try and one warning, not one per frame.
  triedFonts_ = true;
  painter_.loadFonts();
}

WidgetPointerState UiDrawModule::pointerState(Engine& engine) {
  WidgetPointerState state;
  const Input* input = engine.findModule<Input>();
  const UiSystem* ui = engine.findModule<UiSystem>();
  // Without input or UI the state stays empty and widgets draw untinted.
  if (!input || !ui) return state;
  if (input->mousePresent()) {
    state.hovered = ui->widgetAt(input->mousePosition());
    if (input->getMouseButton(0) && state.hovered) state.pressed.push_back(state.hovered);
  }
  for (const Touch& t : input->touches())
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      if (const GameObject* w = ui->widgetAt(t.position)) state.pressed.push_back(w);
  return state;
}

void UiDrawModule::paint(Engine& engine, GpuResources& gpu, float pointsPerPixel) {
  if (!engine.hasScene()) return;
  const UiSystem* ui = engine.findModule<UiSystem>();
  if (!ui) return;
  list_.build(engine.scene(), *ui, pointerState(engine));
  painter_.paint(list_, gpu, engine.assets(), pointsPerPixel);
}

void installUiDrawModule(Engine& engine) {
  Renderer* renderer = engine.findModule<Renderer>();
  if (!renderer) return;
  auto module = std::make_unique<UiDrawModule>();
  UiDrawModule* self = module.get();
  engine.addModule(std::move(module));
  // The callback holds a plain pointer, so the module must outlive the renderer's use of it.
  renderer->setWidgetOverlay([self](Engine& e, GpuResources& gpu, float pointsPerPixel) {
    self->paint(e, gpu, pointsPerPixel);
  });
}

}  // namespace racer
