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
  if (!input || !ui) return state;
  if (input->mousePresent()) state.hovered = ui->widgetAt(input->mousePosition());
  // What is held down, however it was pressed: a finger, the mouse, a pad, a script.
  state.pressed = ui->heldWidgets();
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
