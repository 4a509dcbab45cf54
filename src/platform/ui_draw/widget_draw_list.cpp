/*
 * Turns the scene's UI into a flat list of shapes, started afresh by each build(). build() picks
 * the outermost canvases, sorts them and hands each to addTree(), which walks the objects depth
 * first, works out tilts and calls addObject() to append an object's own shapes. That walk reads
 * ui_, pointers_ and screenHeight_, so build() sets them first. Draw order is simply push order,
 * so moving a push_back changes what covers what.
 */
#include "platform/ui_draw/widget_draw_list.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "platform/ui_draw/ui_vector_graphic.h"

namespace racer {

namespace {

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Tells whether a slider or toggle has images below it, in which case addObject() leaves out the
// built-in look. The search starts at the children, so an image on the object itself does not
// count.
bool hasChildImages(const GameObject& object) {
  const Transform& t = object.transform();
  for (size_t i = 0; i < t.childCount(); ++i)
    if (!t.child(i)->gameObject().getComponentsInChildren<UiImage>(true).empty()) return true;
  return false;
}

}  // namespace

// Turns the point about each pivot in list order, then scales its distance from the screen centre
// by eyeDistance / depth. With an eye distance of 935, a point 100 px behind the screen plane gets
// 935 / 1035, about 0.9, and so moves towards the centre.
Vec2 WidgetTilt::apply(Vec2 point) const {
  // Screen space with y up and z away from the viewer, as the 3-D world.
  Vec3 p{point.x, -point.y, 0.0f};
  for (const Turn& t : turns) {
    const Vec3 pivot{t.pivot.x, -t.pivot.y, 0.0f};
    p = pivot + t.rotation * (p - pivot);
  }
  const float depth = eyeDistance + p.z;
  // A depth of 1 px or less is treated as 1, which avoids dividing by zero or mirroring points
  // that end up behind the eye.
  const float k = depth > 1.0f ? eyeDistance / depth : eyeDistance;
  return {screenCentre.x + (p.x - screenCentre.x) * k, screenCentre.y + (-p.y - screenCentre.y) * k};
}

// The first match wins: a disabled button ignores the pointer, and a held one stays dark even with
// the mouse over it.
Color WidgetDrawList::buttonTint(bool hovered, bool pressed, bool interactable) {
  if (!interactable) return {1.0f, 1.0f, 1.0f, 0.5f};
  if (pressed) return {0.72f, 0.72f, 0.72f, 1.0f};
  if (hovered) return {1.12f, 1.12f, 1.12f, 1.0f};
  return Color::white();
}

// The rect's top edge becomes its y: on a 720 px high screen, y 100 with height 50 gives 720 - 100
// - 50 = 570.
Rect WidgetDrawList::flip(const Rect& r) const {
  return {r.x, screenHeight_ - r.y - r.height, r.width, r.height};
}

void WidgetDrawList::build(const Scene& scene, const UiSystem& ui, const WidgetPointerState& pointers) {
  shapes_.clear();
  tilts_.clear();
  ui_ = &ui;
  pointers_ = pointers;
  screenHeight_ = ui.screenSize().y;
  std::vector<const Canvas*> canvases;
  for (GameObject* root : scene.roots()) {
    if (!root->activeSelf()) continue;
    for (Canvas* c : root->getComponentsInChildren<Canvas>()) {
      // A nested canvas is drawn with its parent's tree.
      bool nested = false;
      for (const GameObject* up = c->gameObject().transform().parentObject(); up && !nested;
           up = up->transform().parentObject())
        nested = up->getComponent<Canvas>() != nullptr;
      if (!nested) canvases.push_back(c);
    }
  }
  // Stable, so canvases with equal sortingOrder keep the order in which the scene walk found them.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (const Canvas* c : canvases) addTree(c->gameObject(), ui.canvasScale(*c), -1);
  // These rects are stored without flip(), unlike those of the widgets, and the strings are moved
  // out of the draws.
  for (GuiTextureDraw& d : ui.immediateGui().drawsBackToFront()) {
    WidgetShape s;
    s.kind = d.kind == GuiTextureDraw::Kind::Box     ? WidgetShape::Kind::Box
             : d.kind == GuiTextureDraw::Kind::Label ? WidgetShape::Kind::Label
                                                      : WidgetShape::Kind::Image;
    s.rect = d.rect;
    s.color = d.color;
    s.texture = std::move(d.texture);
    s.immediate = d.kind == GuiTextureDraw::Kind::Texture;
    s.text = std::move(d.text);
    s.fontPixels = d.fontPixels;
    s.alignment = TextAnchor::MiddleCenter;
    s.bold = true;
    if (s.color.a > 0.0f) shapes_.push_back(std::move(s));
  }
  // The letterbox's bars, over everything (a panel sliding in from off-screen stays hidden).
  const Rect band = ui.viewArea();
  const Vec2 screen = ui.screenSize();
  // Bottom, top, left and right bars, still with a bottom-left origin. A 1600 x 1200 screen with a
  // full-width view 900 high from y 150 gets bars at 0 to 150 and 1050 to 1200; the side bars have
  // no width and are skipped.
  for (const Rect bar : {Rect{0.0f, 0.0f, screen.x, band.y},
                         Rect{0.0f, band.y + band.height, screen.x, screen.y - band.y - band.height},
                         Rect{0.0f, 0.0f, band.x, screen.y},
                         Rect{band.x + band.width, 0.0f, screen.x - band.x - band.width, screen.y}}) {
    if (bar.width < 0.5f || bar.height < 0.5f) continue;
    WidgetShape s;
    s.kind = WidgetShape::Kind::Box;
    s.rect = flip(bar);
    s.color = Color::black();
    shapes_.push_back(std::move(s));
  }
}

// An inactive object hides its whole subtree, while an active one without a rect adds no shapes
// but still has its children visited. tilt is the index in tilts_ of the nearest turned ancestor's
// entry, or -1.
void WidgetDrawList::addTree(const GameObject& object, float canvasScale, int tilt) {
  if (!object.activeSelf()) return;
  const auto r = ui_->screenRect(object);
  const Quat& turn = object.transform().localRotation();
  // A quaternion and its negative are the same rotation, so the absolute dot product with identity
  // is 1 for an unturned object; the small margin absorbs rounding. A canvas's own rotation is
  // ignored.
  if (r && std::fabs(Quat::dot(turn, Quat::identity())) < 1.0f - 1e-7f && !object.getComponent<Canvas>()) {
    const RectTransform* rt = object.getComponent<RectTransform>();
    const Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    WidgetTilt t = tilt >= 0 ? tilts_[size_t(tilt)] : WidgetTilt{};
    // Goes in front because apply() runs from the start: the object turns about its own flat pivot
    // first, then its ancestors carry the result along. The ancestor's entry was copied, as its
    // other children still use it.
    t.turns.insert(t.turns.begin(), {flip(r->min() + Vec2::scale(r->size(), pivot)), turn});
    const Vec2 screen = ui_->screenSize();
    t.screenCentre = screen * 0.5f;
    // Half the screen height over tan 30 degrees: 1080 px gives 540 / 0.577, about 935.
    t.eyeDistance = screen.y * 0.5f / std::tan(30.0f * mathf::kDeg2Rad);
    tilts_.push_back(std::move(t));
    tilt = int(tilts_.size()) - 1;
  }
  const size_t first = shapes_.size();
  if (r) addObject(object, flip(*r), canvasScale);
  for (size_t i = first; i < shapes_.size(); ++i) shapes_[i].tilt = tilt;
  const Transform& t = object.transform();
  for (size_t i = 0; i < t.childCount(); ++i) addTree(t.child(i)->gameObject(), canvasScale, tilt);
}

// Appends the object's shapes from back to front, so its text ends up over its image. r is already
// flipped to a top-left origin.
void WidgetDrawList::addObject(const GameObject& o, const Rect& r, float scale) {
  const Button* button = o.getComponent<Button>();
  const bool pressed = std::find(pointers_.pressed.begin(), pointers_.pressed.end(), &o) != pointers_.pressed.end();
  // Buttons light up under the mouse; any pressable widget (a pedal, a steering button) darkens
  // while held.
  const Color tint = button ? buttonTint(pointers_.hovered == &o, pressed, button->interactable)
                     : pressed && o.getComponent<EventTrigger>() ? buttonTint(false, true, true)
                                                                 : Color::white();

  if (const UiImage* image = o.getComponent<UiImage>(); image && image->visible) {
    WidgetShape s;
    s.kind = image->texture.empty() ? WidgetShape::Kind::Box : WidgetShape::Kind::Image;
    s.source = &o;
    s.rect = r;
    s.color = times(image->color, tint);
    s.texture = image->texture;
    s.preserveAspect = image->preserveAspect;
    s.fill = mathf::clamp01(image->fillAmount);
    if (s.color.a > 0.0f) shapes_.push_back(std::move(s));
  }

  if (const Slider* slider = o.getComponent<Slider>(); slider && !hasChildImages(o)) {
    static const UiSliderStyle kDefault;
    const UiSliderStyle* style = o.getComponent<UiSliderStyle>();
    if (!style) style = &kDefault;
    // A 20 px high rect with trackHeight 0.5 gives a 10 px track that starts 5 px down, with 5 px
    // round ends.
    const float h = r.height * mathf::clamp01(style->trackHeight);
    const Rect track{r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    const float t = slider->normalizedValue();
    WidgetShape back;
    back.source = &o;
    back.rect = track;
    back.color = style->background;
    back.rounding = h * 0.5f;
    shapes_.push_back(back);
    WidgetShape fill = back;
    fill.color = style->fill;
    fill.fill = t;
    if (t > 0.0f) shapes_.push_back(fill);
    if (style->showHandle) {
      WidgetShape knob;
      knob.kind = WidgetShape::Kind::Circle;
      knob.source = &o;
      // The centre reaches the rect's edges at values 0 and 1, so half the handle then sticks out.
      knob.center = {r.x + r.width * t, r.y + r.height * 0.5f};
      knob.radius = r.height * 0.5f;
      knob.rect = {knob.center.x - knob.radius, knob.center.y - knob.radius, knob.radius * 2, knob.radius * 2};
      knob.color = style->handle;
      shapes_.push_back(knob);
    }
  }

  if (const Toggle* toggle = o.getComponent<Toggle>(); toggle && !hasChildImages(o)) {
    const float side = std::min(r.height, r.width);
    WidgetShape box;
    box.source = &o;
    box.rect = {r.x, r.y + (r.height - side) * 0.5f, side, side};
    box.color = times({0.95f, 0.95f, 0.97f, 1.0f}, buttonTint(pointers_.hovered == &o, pressed, toggle->interactable));
    box.rounding = side * 0.15f;
    shapes_.push_back(box);
    if (toggle->isOn()) {
      WidgetShape mark;
      mark.kind = WidgetShape::Kind::Lines;
      mark.source = &o;
      mark.rect = box.rect;
      mark.color = {0.10f, 0.55f, 0.25f, 1.0f};
      mark.thickness = std::max(2.0f, side * 0.14f);
      const Rect& b = box.rect;
      // y grows downwards here, so the stroke dips to 0.74 and then rises to 0.28, which makes a
      // tick.
      mark.points = {{b.x + b.width * 0.22f, b.y + b.height * 0.52f},
                     {b.x + b.width * 0.42f, b.y + b.height * 0.74f},
                     {b.x + b.width * 0.80f, b.y + b.height * 0.28f}};
      shapes_.push_back(mark);
    }
  }

  if (const UiVectorGraphic* g = o.getComponent<UiVectorGraphic>()) {
    // Fractions of the rect, origin bottom-left, to pixels from the top-left.
    auto at = [&](Vec2 f) { return Vec2{r.x + f.x * r.width, r.y + (1.0f - f.y) * r.height}; };
    if (g->line.size() >= 2) {
      WidgetShape lines;
      lines.kind = WidgetShape::Kind::Lines;
      lines.source = &o;
      lines.rect = r;
      lines.color = g->lineColor;
      lines.thickness = g->lineWidth * scale;
      lines.closed = g->closed;
      for (Vec2 p : g->line) lines.points.push_back(at(p));
      shapes_.push_back(std::move(lines));
    }
    for (const UiVectorGraphic::Dot& d : g->dots) {
      WidgetShape dot;
      dot.kind = WidgetShape::Kind::Circle;
      dot.source = &o;
      dot.center = at(d.at);
      dot.radius = d.radius * scale;
      dot.rect = {dot.center.x - dot.radius, dot.center.y - dot.radius, dot.radius * 2, dot.radius * 2};
      dot.color = d.color;
      shapes_.push_back(dot);
      // The ring reuses the same shape and goes in after the disc, so it lies on top. A 12 px
      // radius gives a 4.2 px ring.
      if (d.outline.a > 0.0f) {
        dot.color = d.outline;
        dot.outline = true;
        dot.thickness = std::max(1.0f, dot.radius * 0.35f);
        shapes_.push_back(dot);
      }
    }
  }

  if (const Text* text = o.getComponent<Text>(); text && text->visible && !text->text.empty()) {
    WidgetShape label;
    label.kind = WidgetShape::Kind::Label;
    label.source = &o;
    label.rect = r;
    label.color = text->color;
    label.text = text->text;
    // A font size below 1 counts as 1 before scaling; size 20 at scale 1.5 gives 30 px.
    label.fontPixels = float(std::max(1, text->fontSize)) * scale;
    label.alignment = text->alignment;
    label.bold = text->bold;
    if (label.color.a > 0.0f) shapes_.push_back(std::move(label));
  }
}

}  // namespace racer
