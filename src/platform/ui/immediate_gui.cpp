/*
 * Records the textures, boxes and labels drawn during a GUI pass and hands them out sorted by
 * depth. beginEvent sets whether draws count: outside Repaint the draw calls return without
 * recording. Each record copies the colour and depth current at the call, so later changes leave
 * it alone. Records pile up until beginPass clears them.
 */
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

void ImmediateGui::drawBox(const Rect& rect) {
  if (!repaint_ || rect.width <= 0 || rect.height <= 0) return;
  GuiTextureDraw d{rect, {}, color, depth};
  d.kind = GuiTextureDraw::Kind::Box;
  draws_.push_back(std::move(d));
}

void ImmediateGui::drawLabel(const Rect& rect, std::string_view text, float fontPixels) {
  if (!repaint_ || text.empty() || rect.width <= 0 || rect.height <= 0) return;
  GuiTextureDraw d{rect, {}, color, depth};
  d.kind = GuiTextureDraw::Kind::Label;
  d.text = std::string(text);
  d.fontPixels = fontPixels;
  draws_.push_back(std::move(d));
}

int ImmediateGui::selectionGridAt(const Rect& rect, int count, int perRow, Vec2 point) {
  if (count <= 0 || perRow <= 0) return -1;
  const int rows = (count + perRow - 1) / perRow;
  const float w = rect.width / float(perRow), h = rect.height / float(rows);
  // The right and bottom edges are outside, so a point there can't yield a column or row past the
  // last. A rect of zero size also leaves here, before the divisions below.
  if (point.x < rect.x || point.y < rect.y || point.x >= rect.x + rect.width || point.y >= rect.y + rect.height)
    return -1;
  // With 5 cells, 3 a row, in a 300×60 rect at the origin, point (150, 40) gives row 1, column 1:
  // cell 1 * 3 + 1 = 4.
  const int cell = int((point.y - rect.y) / h) * perRow + int((point.x - rect.x) / w);
  // The last row may be part empty: in that grid, position 5 holds no cell.
  return cell < count ? cell : -1;
}

int ImmediateGui::selectionGrid(GuiEvent& event, const Rect& rect, int selected,
                                const std::vector<std::string>& labels, int perRow) {
  const int count = int(labels.size());
  if (event.type == GuiEventType::MouseDown && event.button == 0) {
    const int cell = selectionGridAt(rect, count, perRow, event.mousePosition);
    if (cell >= 0) {
      event.use();
      return cell;
    }
  }
  if (event.type != GuiEventType::Repaint || count <= 0 || perRow <= 0) return selected;
  const int rows = (count + perRow - 1) / perRow;
  const float w = rect.width / float(perRow), h = rect.height / float(rows);
  // The loop overwrites color, which the draw calls read, so the caller's tint is kept here and
  // put back afterwards.
  const Color tint = color;
  for (int i = 0; i < count; ++i) {
    const Rect cell{rect.x + w * float(i % perRow) + 1.0f, rect.y + h * float(i / perRow) + 1.0f, w - 2.0f, h - 2.0f};
    const bool on = i == selected;
    color = on ? Color{0.2f * tint.r, 0.45f * tint.g, 0.9f * tint.b, 0.92f * tint.a}
               : Color{0.1f * tint.r, 0.11f * tint.g, 0.14f * tint.b, 0.78f * tint.a};
    drawBox(cell);
    color = Color{tint.r, tint.g, tint.b, tint.a};
    drawLabel(cell, labels[size_t(i)], std::min(16.0f, h * 0.55f));
  }
  color = tint;
  return selected;
}

std::vector<GuiTextureDraw> ImmediateGui::drawsBackToFront() const {
  std::vector<GuiTextureDraw> out = draws_;
  // Must be stable: equal depths have to stay in call order.
  std::stable_sort(out.begin(), out.end(),
                   [](const GuiTextureDraw& a, const GuiTextureDraw& b) { return a.depth > b.depth; });
  return out;
}

}  // namespace racer
