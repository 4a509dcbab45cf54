#pragma once
// WidgetPainter: turns a WidgetDrawList into ImGui draw calls on the background draw list
// of the open ImGui frame (under any immediate-mode windows). Labels use DejaVu Sans,
// regular and bold, loaded at a few sizes (loadFonts, outside an ImGui frame) and scaled
// to the wanted pixel size; each "\n" starts a new line, aligned on its own.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math/rect.h"
#include "platform/math/vec2.h"

struct ImDrawList;
struct ImFont;
struct ImFontAtlas;

namespace racer {

class AssetDatabase;
class GpuResources;
class WidgetDrawList;
struct WidgetShape;

class WidgetPainter {
 public:
  /// Adds the fonts to ImGui's atlas and rebuilds its texture. Call once, with the GL
  /// context current and no ImGui frame open. False when the font files are missing (the
  /// default ImGui font is used then).
  bool loadFonts();
  /// Draws into the open ImGui frame; `pointsPerPixel` converts window pixels to points.
  void paint(const WidgetDrawList& list, GpuResources& gpu, AssetDatabase& assets, float pointsPerPixel);
  /// Where a label's letters go (window px, top-left origin): the box round its lines, each
  /// line as wide as its text and one font size high. It may reach past the label's rect.
  /// Empty for another shape, an empty text, or without an ImGui context.
  std::optional<Rect> labelInk(const WidgetShape& label) const;

 private:
  struct LabelLine {
    std::string_view text;
    Vec2 at;      // top-left of the line's letters (points)
    float width;  // points
  };
  /// The lines of a label as they are drawn, in points (`k` points per window pixel).
  std::vector<LabelLine> layOutLabel(const WidgetShape& label, float k) const;
  ImFont* fontFor(float pixels, bool bold) const;
  void paintShape(const WidgetShape& shape, ImDrawList& draw, GpuResources& gpu, AssetDatabase& assets,
                  float pointsPerPixel);

  static constexpr std::array<float, 4> kSizes{18.0f, 30.0f, 48.0f, 80.0f};
  /// Adds the font file at `path` at every size of kSizes; false when it cannot be read.
  static bool addFace(ImFontAtlas& atlas, const char* path, std::array<ImFont*, kSizes.size()>& fonts);
  std::array<ImFont*, kSizes.size()> regular_{};
  std::array<ImFont*, kSizes.size()> bold_{};
  bool loaded_ = false;
};

}  // namespace racer
