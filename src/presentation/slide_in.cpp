/*
 * Slides a panel along one axis by covering part of the remaining distance each update. onCreate
 * records the authored position as the rest position, openWindow jumps off-screen and aims back at
 * it, and closeWindow changes only the target, leaving the motion to onUpdate.
 */
#include "presentation/slide_in.h"

#include "platform/core/log.h"
#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace racer {

RACER_REFLECT_IMPL(SlideIn)

namespace {

float smoothStep(float a, float b, float t) {
  const float c = mathf::clamp01(t);
  // From 0 to 100 with t = 0.2 the weight is 0.12 - 0.016 = 0.104, giving 10.4; clamping t
  // prevents overshoot.
  return a + (b - a) * (3.0f * c * c - 2.0f * c * c * c);
}

bool horizontal(SlideIn::SlideType t) {
  return t == SlideIn::SlideType::FromLeft || t == SlideIn::SlideType::FromRight;
}

}  // namespace

RectTransform* SlideIn::rect() {
  RectTransform* r = rectObject_.get();
  if (!r && !warned_) {
    warned_ = true;
    Log::warning("ui", "UI_SlideIn on '" + gameObject().name() + "' has no RectTransform; it does not slide");
  }
  return r;
}

void SlideIn::onCreate() {
  rectObject_ = getComponent<RectTransform>();
  if (RectTransform* r = rectObject_.get()) position_ = target_ = rest_ = r->anchoredPosition;
}

void SlideIn::onEnable() { openWindow(); }

void SlideIn::openWindow() {
  RectTransform* r = rect();
  if (!r) return;
  const Vec2 screen = UiSystem::get().screenSize();
  // closeWindow leaves the target off-screen, so without this reset a reopened panel would head
  // back out.
  target_ = rest_;
  switch (slideType) {
    // On a screen 1000 high, a panel at 50 starts from -1050, and one fully closed at 1250 starts
    // from -2250.
    case SlideType::FromBottom: position_.y = -screen.y - position_.y; break;
    case SlideType::FromTop: position_.y = position_.y + screen.y; break;
    case SlideType::FromLeft: position_.x = -screen.x - position_.x; break;
    case SlideType::FromRight: position_.x = position_.x + screen.x; break;
  }
  r->anchoredPosition = position_;
}

void SlideIn::closeWindow() {
  const Vec2 screen = UiSystem::get().screenSize();
  switch (slideType) {
    case SlideType::FromBottom:
    case SlideType::FromTop: target_.y = 1.25f * screen.y; break;
    case SlideType::FromLeft: target_.x = -1.25f * screen.x; break;
    case SlideType::FromRight: target_.x = 1.25f * screen.x; break;
  }
}

void SlideIn::onUpdate() {
  RectTransform* r = rect();
  if (!r) return;
  if (horizontal(slideType)) position_.x = smoothStep(position_.x, target_.x, smooth);
  else position_.y = smoothStep(position_.y, target_.y, smooth);
  r->anchoredPosition = position_;
}

}  // namespace racer
