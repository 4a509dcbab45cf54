#include "platform/ui/immediate_gui.h"

#include <algorithm>

#include "platform/ui/gui_event.h"

namespace racer {

void ImmediateGui::beginEvent(GuiEventType type) {
  repaint_ = type == GuiEventType::Repaint;
  resetState();
}

void ImmediateGui::drawTexture(const Rect& rect, std::string_view texture) {
  if (!repaint_ || texture.empty() || rect.width <= 0 || rect.height <= 0) return;
  draws_.push_back({rect, std::string(texture), color, depth});
}

std::vector<GuiTextureDraw> ImmediateGui::drawsBackToFront() const {
  std::vector<GuiTextureDraw> out = draws_;
  std::stable_sort(out.begin(), out.end(),
                   [](const GuiTextureDraw& a, const GuiTextureDraw& b) { return a.depth > b.depth; });
  return out;
}

}  // namespace racer
