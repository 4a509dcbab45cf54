/*
 * Draws UI widgets in painter's order, so whatever is added to the draw list later covers what
 * came before. paint() stores its arguments in members that paintTree() reads, gathers the
 * outermost canvases, sorts them and walks each tree with that canvas's scale. paintTree() then
 * adds an object's image, its text and finally its children, so it relies on paint() having set
 * those members first.
 */
#include "platform/render/ui_painter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <imgui.h>

#include "platform/assets/asset_database.h"
#include "platform/render/gpu_resources.h"
#include "platform/render/texture.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"

namespace racer {

namespace {

ImU32 toImColor(const Color& c) {
  // Clamps before scaling, and adds 0.5 so the cast rounds instead of truncating: 0.5 gives 127.5
  // + 0.5 = 128.
  auto b = [](float v) { return int(mathf::clamp01(v) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

}  // namespace

void UiPainter::paint(Scene& scene, const UiSystem& ui, GpuResources& gpu, AssetDatabase& assets,
                      float pointsPerPixel) {
  ui_ = &ui;
  gpu_ = &gpu;
  assets_ = &assets;
  pointsPerPixel_ = pointsPerPixel;
  screenHeight_ = ui.screenSize().y;
  std::vector<std::pair<const Canvas*, const GameObject*>> canvases;
  for (GameObject* root : scene.roots()) {
    if (!root->activeInHierarchy()) continue;
    for (Canvas* c : root->getComponentsInChildren<Canvas>()) {
      // Only root canvases: a nested canvas is drawn with its parent's tree.
      const GameObject* up = c->gameObject().transform().parentObject();
      bool nested = false;
      // Looks through all ancestors, not just the parent; a nested canvas given its own entry
      // would be painted twice.
      for (; up && !nested; up = up->transform().parentObject()) nested = up->getComponent<Canvas>() != nullptr;
      if (!nested) canvases.emplace_back(c, &c->gameObject());
    }
  }
  // The sort must be stable: canvases with equal sortingOrder keep their hierarchy order, the
  // later one on top.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
  for (const auto& [canvas, object] : canvases)
    paintTree(*object, ui.canvasScale(*canvas));
}

void UiPainter::paintTree(const GameObject& object, float canvasScale) {
  // The own flag is enough here, since the walk starts at active canvases and stops at the first
  // inactive object.
  if (!object.activeSelf()) return;
  auto rect = ui_->screenRect(object);
  if (rect) {
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    // Screen pixels from the bottom-left to ImGui points from the top-left.
    const float k = pointsPerPixel_;
    // The y axis flips, so the rect's top edge gives the smaller y: height 1000, y 100, rect
    // height 50 and k 0.5 give lo.y 425 and hi.y 450.
    const ImVec2 lo{rect->x * k, (screenHeight_ - rect->y - rect->height) * k};
    const ImVec2 hi{(rect->x + rect->width) * k, (screenHeight_ - rect->y) * k};
    if (const UiImage* image = object.getComponent<UiImage>(); image && image->visible && image->color.a > 0) {
      const float fill = mathf::clamp01(image->fillAmount);
      // A partial fill cuts the right side. The texture's u range ends at the same fraction, so
      // the picture is cropped, not squeezed.
      const ImVec2 fillHi{lo.x + (hi.x - lo.x) * fill, hi.y};
      Texture* tex = image->texture.empty() ? nullptr : assets_->get<Texture>(image->texture);
      if (tex) {
        const ImTextureID id = reinterpret_cast<ImTextureID>(uintptr_t(gpu_->texture(*tex)));
        // Textures are uploaded bottom row first: v runs up.
        draw->AddImage(id, lo, fillHi, ImVec2(0, 1), ImVec2(fill, 0), toImColor(image->color));
      } else {
        draw->AddRectFilled(lo, fillHi, toImColor(image->color));
      }
    }
    if (const Text* text = object.getComponent<Text>(); text && text->visible && !text->text.empty()) {
      ImFont* font = ImGui::GetFont();
      const float size = float(std::max(1, text->fontSize)) * canvasScale * k;
      const float wrap = hi.x - lo.x;
      const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, text->text.c_str());
      // The alignment's number is read as a 3 by 3 grid, column from a % 3 and row from a / 3: 5
      // gives right and vertically centred.
      const int a = int(text->alignment);
      const float x = a % 3 == 0 ? lo.x : a % 3 == 1 ? (lo.x + hi.x - extent.x) * 0.5f : hi.x - extent.x;
      const float y = a / 3 == 0 ? lo.y : a / 3 == 1 ? (lo.y + hi.y - extent.y) * 0.5f : hi.y - extent.y;
      const ImU32 colour = toImColor(text->color);
      draw->AddText(font, size, ImVec2(x, y), colour, text->text.c_str(), nullptr, wrap);
      if (text->bold) draw->AddText(font, size, ImVec2(x + 1, y), colour, text->text.c_str(), nullptr, wrap);
    }
  }
  const Transform& t = object.transform();
  // Outside the rect check, so children of an object without a screen rect are still painted.
  for (size_t i = 0; i < t.childCount(); ++i) paintTree(t.child(i)->gameObject(), canvasScale);
}

}  // namespace racer
