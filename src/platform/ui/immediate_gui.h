#pragma once
// ImmediateGui: what behaviours draw during the immediate-mode GUI pass (onGui), on top of
// the UI widgets. Each GUI event hands it to onGui (GuiEvent::gui); a behaviour sets the
// colour and the depth, then draws:
//
//   void onGui(GuiEvent& e) override {
//     if (!e.gui) return;
//     e.gui->color = {1, 1, 1, alpha};
//     e.gui->depth = -1000;
//     e.gui->drawTexture({x, y, w, h}, "Name Card");
//   }
//
// Rects are in GUI space: pixels from the top-left corner of the window. Only the Repaint
// event draws (the other events may lay out or react, as in any immediate-mode GUI), so a
// draw made once per event still shows once per frame. Colour and depth are back to white
// and 0 for every behaviour's onGui. The renderer paints this frame's draws over the
// widgets, in order of depth (lower depth on top; equal depths in drawing order).
//
// Besides textures: filled boxes, labels, and a selection grid of labelled cells that a click
// (or a finger, with selectionGridAt) picks from:
//
//   camType = e.gui->selectionGrid(e, {x, 10, 400, 60}, camType, labels, 3);
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"

namespace racer {

enum class GuiEventType;

struct GuiEvent;

struct GuiTextureDraw {
  enum class Kind { Texture, Box, Label };
  Rect rect;            ///< GUI space (px, top-left origin)
  std::string texture;  ///< Texture: texture asset name (an image or a render texture)
  Color color;          ///< tint, alpha included (0..1)
  int depth = 0;        ///< lower on top
  Kind kind = Kind::Texture;
  std::string text;          ///< Label: the text, centred in rect
  float fontPixels = 16.0f;  ///< Label: text height (px)
};

class ImmediateGui {
 public:
  Color color = Color::white();  ///< tint of the next draws (values above 1 draw as 1)
  int depth = 0;                 ///< drawing depth of the next draws (lower on top)

  /// Draws `texture` stretched over `rect` with the current colour and depth (Repaint only).
  void drawTexture(const Rect& rect, std::string_view texture);
  /// A box filled with the current colour (Repaint only).
  void drawBox(const Rect& rect);
  /// `text` centred in `rect`, in the current colour (Repaint only).
  void drawLabel(const Rect& rect, std::string_view text, float fontPixels = 16.0f);

  /// A grid of `labels` in `rect`, `perRow` cells a row (rows share the height). A left
  /// MouseDown on a cell selects it and uses the event; Repaint draws the cells, the selected
  /// one highlighted. Returns the selection (`selected` unless a cell was picked).
  int selectionGrid(GuiEvent& event, const Rect& rect, int selected, const std::vector<std::string>& labels,
                    int perRow);
  /// The cell of such a grid under `point` (GUI space), or -1.
  static int selectionGridAt(const Rect& rect, int count, int perRow, Vec2 point);

  /// This frame's draws, back to front: highest depth first, equal depths in call order.
  std::vector<GuiTextureDraw> drawsBackToFront() const;
  const std::vector<GuiTextureDraw>& draws() const { return draws_; }

  // ---- The GUI pass (UiSystem) -------------------------------------------------------------
  /// Forgets last frame's draws.
  void beginPass() { draws_.clear(); }
  /// Starts an event of `type` (only Repaint draws).
  void beginEvent(GuiEventType type);
  /// White and depth 0 (before each behaviour's onGui).
  void resetState() {
    color = Color::white();
    depth = 0;
  }

 private:
  std::vector<GuiTextureDraw> draws_;
  bool repaint_ = false;
};

}  // namespace racer
