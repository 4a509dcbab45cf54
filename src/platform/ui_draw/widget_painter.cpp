/*
 * Bakes the label fonts into ImGui's atlas and turns a WidgetDrawList into ImGui background draw
 * calls. loadFonts() has to run before the ImGui frame opens, since it rebuilds the atlas; until
 * it succeeds, fontFor() falls back to ImGui's current font. paint() hands each shape to
 * paintShape() and then moves the vertices of tilted ones. Shapes are in window pixels, so k, the
 * points per pixel, scales them to ImGui's units. layOutLabel() serves both drawing and
 * labelInk(), which keeps measured and painted text in step.
 */
#include "platform/ui_draw/widget_painter.h"

#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/math/mathf.h"
#include "platform/render/gpu_resources.h"
#include "platform/render/texture.h"
#include "platform/ui_draw/widget_draw_list.h"

namespace racer {

namespace {

// Debian's fonts-dejavu-core; the browser build ships the same files in its data (/fonts).
#ifndef RACER_FONT_DIR
#define RACER_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif
constexpr const char* kRegularFont = RACER_FONT_DIR "/DejaVuSans.ttf";
constexpr const char* kBoldFont = RACER_FONT_DIR "/DejaVuSans-Bold.ttf";

// Clamps before rounding, so a hover tint above 1 saturates at 255 instead of spilling into the
// next channel; 0.5 becomes 128.
ImU32 toImColor(const Color& c) {
  auto b = [](float v) { return int(mathf::clamp01(v) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

}  // namespace

bool WidgetPainter::loadFonts() {
  if (loaded_) return true;
  if (!ImGui::GetCurrentContext()) return false;
  if (!std::filesystem::exists(kRegularFont)) {
    Log::warning("ui", std::string("font not found: ") + kRegularFont + "; labels use the built-in font");
    return false;
  }
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (!addFace(atlas, kRegularFont, regular_)) {
    Log::warning("ui", std::string("cannot read font ") + kRegularFont + "; labels use the built-in font");
    return false;
  }
  // A missing bold face is not a failure: bold labels then share the regular fonts.
  if (!std::filesystem::exists(kBoldFont) || !addFace(atlas, kBoldFont, bold_)) bold_ = regular_;
  atlas.Build();
  // The back end made its font texture from the old atlas: make its GL objects again from this
  // one now. (Making only the texture before the back end's first frame would leave that frame
  // making a second one and losing the first.) The atlas's pixels then live in the texture
  // alone; the atlas keeps the glyphs' places, which is all that drawing text reads.
  ImGui_ImplOpenGL3_DestroyDeviceObjects();
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  atlas.ClearTexData();
  loaded_ = true;
  return true;
}

bool WidgetPainter::addFace(ImFontAtlas& atlas, const char* path, std::array<ImFont*, kSizes.size()>& fonts) {
  // The file is read once and shared by every size; the first size's font owns it (the atlas
  // frees it with that font), the others only point at it.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // The file was opened at its end, so the position is its size; a failed open gives -1 and is
  // rejected below, as are empty files and those over 64 MiB.
  const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
  if (size <= 0 || size > (64 << 20)) return false;
  // Comes from ImGui's allocator because the atlas releases it with the matching free.
  void* data = IM_ALLOC(size_t(size));
  in.seekg(0);
  if (!in.read(static_cast<char*>(data), size)) {
    // No font owns the buffer yet, so it must be freed here.
    IM_FREE(data);
    return false;
  }
  for (size_t i = 0; i < kSizes.size(); ++i) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = i == 0;
    fonts[i] = atlas.AddFontFromMemoryTTF(data, int(size), kSizes[i], &config);
  }
  return true;
}

// Takes the first baked size that is at least 90% of the wanted one, so the order of kSizes
// matters: a 20 px label accepts 18, drawn about 11% larger. If no size is large enough, the last
// entry is used.
ImFont* WidgetPainter::fontFor(float pixels, bool bold) const {
  if (!loaded_) return ImGui::GetFont();
  const auto& fonts = bold ? bold_ : regular_;
  for (size_t i = 0; i < kSizes.size(); ++i)
    if (kSizes[i] >= pixels * 0.9f) return fonts[i];
  return fonts.back();
}

std::vector<WidgetPainter::LabelLine> WidgetPainter::layOutLabel(const WidgetShape& s, float k) const {
  ImFont* font = fontFor(s.fontPixels, s.bold);
  const float size = s.fontPixels * k;
  const Vec2 lo = s.rect.min() * k, hi = s.rect.max() * k;
  std::vector<std::string_view> lines;
  std::string_view rest = s.text;
  for (size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1))
    lines.push_back(rest.substr(0, nl));
  lines.push_back(rest);
  const float lineHeight = size * 1.15f;
  const float total = lineHeight * float(lines.size());
  // Relies on TextAnchor counting row by row from the top left, three to a row: a / 3 picks top,
  // middle or bottom and a % 3 left, centre or right, so 4 is centred both ways.
  const int a = int(s.alignment);
  float y = a / 3 == 0 ? lo.y : a / 3 == 1 ? (lo.y + hi.y - total) * 0.5f : hi.y - total;
  std::vector<LabelLine> out;
  for (std::string_view line : lines) {
    const char* begin = line.data();
    const char* end = begin + line.size();
    const float w = font ? font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x : 0.0f;
    const float x = a % 3 == 0 ? lo.x : a % 3 == 1 ? (lo.x + hi.x - w) * 0.5f : hi.x - w;
    // Centres the text in its line: at size 20 the line is 23 high and the text starts 1.5 down.
    out.push_back({line, {x, y + (lineHeight - size) * 0.5f}, w});
    y += lineHeight;
  }
  return out;
}

// Joins the boxes of the lines that have a width, in window pixels because k is 1. A label of
// empty lines gives no rect.
std::optional<Rect> WidgetPainter::labelInk(const WidgetShape& label) const {
  if (label.kind != WidgetShape::Kind::Label || !ImGui::GetCurrentContext()) return std::nullopt;
  std::optional<Rect> ink;
  for (const LabelLine& line : layOutLabel(label, 1.0f)) {
    if (line.width <= 0.0f) continue;
    const Rect r{line.at.x, line.at.y, line.width, label.fontPixels};
    ink = ink ? Rect::fromMinMax(Vec2::min(ink->min(), r.min()), Vec2::max(ink->max(), r.max())) : r;
  }
  return ink;
}

void WidgetPainter::paint(const WidgetDrawList& list, GpuResources& gpu, AssetDatabase& assets,
                          float k) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  for (const WidgetShape& s : list.shapes()) {
    // Drawing appends vertices, so those from here on belong to this shape.
    const int firstVertex = draw->VtxBuffer.Size;
    paintShape(s, *draw, gpu, assets, k);
    if (s.tilt < 0) continue;
    // A tilted element: every point it just drew goes through its turn and perspective.
    const WidgetTilt& tilt = list.tilts()[size_t(s.tilt)];
    for (int i = firstVertex; i < draw->VtxBuffer.Size; ++i) {
      ImVec2& p = draw->VtxBuffer[i].pos;
      // The tilt works in window pixels, so vertices are divided by k first and scaled back after.
      const Vec2 turned = tilt.apply({p.x / k, p.y / k});
      p = ImVec2(turned.x * k, turned.y * k);
    }
  }
}

void WidgetPainter::paintShape(const WidgetShape& s, ImDrawList& drawList, GpuResources& gpu,
                               AssetDatabase& assets, float k) {
  ImDrawList* draw = &drawList;
  auto pt = [k](Vec2 p) { return ImVec2(p.x * k, p.y * k); };
  {
    const ImU32 colour = toImColor(s.color);
    const ImVec2 lo = pt(s.rect.min());
    const ImVec2 hi = pt(s.rect.max());
    switch (s.kind) {
      case WidgetShape::Kind::Box: {
        const ImVec2 fillHi{lo.x + (hi.x - lo.x) * s.fill, hi.y};
        if (fillHi.x <= lo.x) break;
        // Half the visible width at most: a fill 6 wide with a rounding of 10 is drawn with
        // corners of 3.
        const float round = std::min(s.rounding * k, (fillHi.x - lo.x) * 0.5f);
        if (s.outline) draw->AddRect(lo, fillHi, colour, round, 0, s.thickness * k);
        else draw->AddRectFilled(lo, fillHi, colour, round);
        break;
      }
      case WidgetShape::Kind::Image: {
        Texture* tex = assets.get<Texture>(s.texture);
        if (!tex) {
          if (!s.immediate) draw->AddRectFilled(lo, hi, colour);
          break;
        }
        // The right edge and the texture's u both stop at fill, so a partly filled image is
        // cropped and not squeezed.
        ImVec2 a = lo, b{lo.x + (hi.x - lo.x) * s.fill, hi.y};
        if (s.preserveAspect && tex->height() > 0) {
          const float aspect = float(tex->width()) / float(tex->height());
          const float w = hi.x - lo.x, h = hi.y - lo.y;
          // The largest size with the texture's proportions that fits: a square texture in a 200 x
          // 100 rect becomes 100 x 100, moved 50 to the right.
          const float fitW = std::min(w, h * aspect), fitH = fitW / aspect;
          a = {lo.x + (w - fitW) * 0.5f, lo.y + (h - fitH) * 0.5f};
          b = {a.x + fitW * s.fill, a.y + fitH};
        }
        const auto id = reinterpret_cast<ImTextureID>(uintptr_t(gpu.texture(*tex)));
        // Textures are uploaded bottom row first: v runs up.
        draw->AddImage(id, a, b, ImVec2(0, 1), ImVec2(s.fill, 0), colour);
        break;
      }
      case WidgetShape::Kind::Circle:
        // A segment count of 0 lets ImGui choose one from the radius.
        if (s.outline) draw->AddCircle(pt(s.center), s.radius * k, colour, 0, s.thickness * k);
        else draw->AddCircleFilled(pt(s.center), s.radius * k, colour);
        break;
      case WidgetShape::Kind::Lines: {
        std::vector<ImVec2> points;
        points.reserve(s.points.size());
        for (Vec2 p : s.points) points.push_back(pt(p));
        draw->AddPolyline(points.data(), int(points.size()), colour,
                          s.closed ? ImDrawFlags_Closed : ImDrawFlags_None, s.thickness * k);
        break;
      }
      case WidgetShape::Kind::Label: {
        ImFont* font = fontFor(s.fontPixels, s.bold);
        const float size = s.fontPixels * k;
        // A soft shadow keeps labels readable over a bright sky or road.
        const ImU32 shadow = IM_COL32(0, 0, 0, int(90.0f * mathf::clamp01(s.color.a)));
        // Each shadow goes in before its own text, offset by 1 to the right and 1.2 down at size
        // 20; its alpha follows the label's, so both fade together.
        for (const LabelLine& line : layOutLabel(s, k)) {
          const char* begin = line.text.data();
          const char* end = begin + line.text.size();
          draw->AddText(font, size, ImVec2(line.at.x + size * 0.05f, line.at.y + size * 0.06f), shadow, begin, end);
          draw->AddText(font, size, ImVec2(line.at.x, line.at.y), colour, begin, end);
        }
        break;
      }
    }
  }
}

}  // namespace racer
