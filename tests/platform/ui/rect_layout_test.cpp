// Rect maths: anchors and pivot inside the parent rect, canvas scaling from the
// reference resolution, hit testing in screen pixels, localPosition kept in step.
#include <gtest/gtest.h>

#include "platform/math/math_io.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "ui_test_target.h"

namespace racer::test {
namespace {

void expectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what << ": " << got;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what << ": " << got;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what << ": " << got;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what << ": " << got;
}

TEST(RectMaths, AnchorsPivotPositionAndSizeInsideTheParent) {
  const Rect parent{100, 50, 400, 200};
  const struct {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect want;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
      {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}, {260, 110, 100, 40}},
      {"top-right corner, pivot at its own top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 30},
       {410, 210, 80, 30}},
      {"bottom-left, pivot bottom-left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {20, 20}, {105, 55, 20, 20}},
      {"stretched to fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 200}},
      {"stretched with 10 px margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 60, 380, 180}},
      {"top bar: stretched across, 40 high", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40}, {100, 210, 400, 40}},
      {"stretch with an off-centre pivot moves nothing", {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0},
       {100, 50, 400, 200}},
  };
  for (const auto& c : cases) {
    RectTransform r;
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.position;
    r.sizeDelta = c.sizeDelta;
    expectRect(r.rectIn(parent), c.want, c.what);
  }
}

TEST(RectMaths, CanvasScalesFromItsReferenceResolution) {
  const struct {
    Vec2 screen;
    float match;
    float scale;
  } cases[] = {
      {{1280, 720}, 0.0f, 1.0f},  {{2560, 1440}, 0.5f, 2.0f}, {{640, 360}, 1.0f, 0.5f},
      {{2560, 720}, 0.0f, 2.0f},  // follows the width
      {{2560, 720}, 1.0f, 1.0f},  // follows the height
      {{2560, 720}, 0.5f, std::sqrt(2.0f)},  // geometric blend
  };
  for (const auto& c : cases) {
    Canvas canvas;
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.scaleFactor(c.screen), c.scale, 1e-5f) << c.screen << " match " << c.match;
    const Rect r = canvas.canvasRect(c.screen);
    EXPECT_NEAR(r.width * c.scale, c.screen.x, 1e-3f);
  }
}

TEST(RectMaths, AnExpandingCanvasKeepsTheWholeReferenceOnEveryScreenShape) {
  const struct {
    const char* what;
    Vec2 screen;
    float scale;
    Vec2 canvas;
  } cases[] = {
      {"16:9, the reference's shape", {1920, 1080}, 1.5f, {1280, 720}},
      {"4:3 follows the width: taller", {1024, 768}, 0.8f, {1280, 960}},
      {"800x600", {800, 600}, 0.625f, {1280, 960}},
      {"21:9 follows the height: wider", {1680, 720}, 1.0f, {1680, 720}},
      {"portrait", {720, 1280}, 0.5625f, {1280, 2275.5557f}},
  };
  for (const auto& c : cases) {
    Canvas canvas;
    canvas.screenMatchMode = Canvas::ScreenMatchMode::Expand;
    canvas.matchWidthOrHeight = 0.5f;  // not used by this mode
    EXPECT_NEAR(canvas.scaleFactor(c.screen), c.scale, 1e-5f) << c.what;
    const Rect r = canvas.canvasRect(c.screen);
    EXPECT_NEAR(r.width, c.canvas.x, 1e-2f) << c.what;
    EXPECT_NEAR(r.height, c.canvas.y, 1e-2f) << c.what;
  }
  // An area away from the screen's corner keeps its place in canvas units.
  Canvas canvas;
  canvas.screenMatchMode = Canvas::ScreenMatchMode::Expand;
  expectRect(canvas.canvasRect(Rect{0, 370, 720, 540}), {0, 370 / 0.5625f, 1280, 960}, "a band across a portrait screen");
}

TEST(ScreenArea, SafeMarginsAndTheLetterboxShapeTheLayoutArea) {
  const float k4by3 = 4.0f / 3.0f;
  const struct {
    const char* what;
    Vec2 screen;
    ScreenInsets insets;
    float narrowest;
    Rect area;
  } cases[] = {
      {"a landscape screen", {1280, 720}, {}, k4by3, {0, 0, 1280, 720}},
      {"exactly 4:3", {1024, 768}, {}, k4by3, {0, 0, 1024, 768}},
      {"a notch on the left, a home bar below", {2400, 1080}, {88, 0, 88, 40}, k4by3, {88, 40, 2224, 1040}},
      {"portrait: a 4:3 band across the middle", {720, 1280}, {}, k4by3, {0, 370, 720, 540}},
      {"portrait: margins inside the bars do not count", {720, 1280}, {0, 60, 0, 40}, k4by3, {0, 370, 720, 540}},
      {"portrait: side margins do", {720, 1280}, {30, 0, 20, 0}, k4by3, {30, 370, 670, 540}},
      {"no letterbox asked for", {720, 1280}, {}, 0.0f, {0, 0, 720, 1280}},
      {"margins larger than the screen leave a pixel", {400, 300}, {300, 0, 300, 0}, k4by3, {300, 0, 1, 300}},
  };
  for (const auto& c : cases) expectRect(layoutArea(c.screen, c.insets, c.narrowest), c.area, c.what);
  expectRect(letterboxBand({720, 1280}, k4by3), {0, 370, 720, 540}, "the 3-D view's band");
  expectRect(letterboxBand({2520, 1080}, k4by3), {0, 0, 2520, 1080}, "a wide screen is never cut");
}

// A canvas authored at 1280×720 shown on a 2560×1440 screen (scale 2), with a panel
// in the top-right corner, a button inside it, a label on the button, and a
// second button overlapping the first.
struct HitTesting : ::testing::Test, RegisterUiTarget {
  StandardEngine engine{uiTestConfig()};
  Scene& scene = engine.newScene("Hud");
  UiSystem& ui = UiSystem::get();
  GameObject& canvas = scene.createObject("Canvas");
  GameObject& panel = scene.createObject("Panel", &canvas);
  GameObject& button = scene.createObject("Pause Button", &panel);
  GameObject& label = scene.createObject("Pause Label", &button);
  GameObject& overlap = scene.createObject("Overlap Button", &panel);

  HitTesting() {
    ui.setScreenSize({2560, 1440});
    canvas.addComponent<Canvas>();
    auto& p = panel.addComponent<RectTransform>();
    p.anchorMin = p.anchorMax = p.pivot = {1, 1};
    p.anchoredPosition = {-10, -10};
    p.sizeDelta = {300, 200};  // canvas x 970..1270, y 510..710
    panel.addComponent<UiImage>().raycastTarget = false;
    auto& b = button.addComponent<RectTransform>();
    b.anchorMin = b.anchorMax = b.pivot = {0, 0};
    b.anchoredPosition = {20, 20};
    b.sizeDelta = {100, 50};  // canvas x 990..1090, y 530..580
    button.addComponent<UiImage>();
    button.addComponent<Button>();
    auto& l = label.addComponent<RectTransform>();
    l.anchorMin = {0, 0};
    l.anchorMax = {1, 1};
    l.sizeDelta = {0, 0};
    label.addComponent<Text>().text = "II";
    auto& o = overlap.addComponent<RectTransform>();
    o.anchorMin = o.anchorMax = o.pivot = {0, 0};
    o.anchoredPosition = {100, 20};
    o.sizeDelta = {100, 50};  // canvas x 1070..1170: overlaps the button's right 20 px
    overlap.addComponent<UiImage>();
    overlap.addComponent<Button>();
  }
};

TEST_F(HitTesting, ScreenRectsFollowTheCanvasScale) {
  expectRect(*ui.screenRect(panel), {1940, 1020, 600, 400}, "panel");
  expectRect(*ui.screenRect(button), {1980, 1060, 200, 100}, "button");
  expectRect(*ui.screenRect(label), {1980, 1060, 200, 100}, "label fills the button");
  EXPECT_FALSE(ui.screenRect(scene.createObject("not UI")).has_value());
}

TEST_F(HitTesting, TheTopmostTargetIsHitAndClicksGoToItsWidget) {
  const struct {
    const char* what;
    Vec2 point;
    GameObject* hit;
    GameObject* widget;
  } cases[] = {
      {"label over the button", {2000, 1080}, &label, &button},
      {"button's bottom-left corner is inside", {1980, 1060}, &label, &button},
      {"the later sibling draws on top", {2150, 1080}, &overlap, &overlap},
      {"panel takes no pointer", {1950, 1300}, nullptr, nullptr},
      {"outside everything", {100, 100}, nullptr, nullptr},
      {"just past the overlap's right edge", {2340, 1080}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui.raycast(c.point), c.hit) << c.what;
    EXPECT_EQ(ui.widgetAt(c.point), c.widget) << c.what;
  }
  overlap.setActive(false);
  EXPECT_EQ(ui.widgetAt({2150, 1080}), &button) << "an inactive element is not hit";
  label.getComponent<Text>()->raycastTarget = false;
  EXPECT_EQ(ui.raycast({2000, 1080}), &button);
}

TEST_F(HitTesting, SafeMarginsAndTheLetterboxMoveWidgetsAndTheirHitsTogether) {
  canvas.getComponent<Canvas>()->screenMatchMode = Canvas::ScreenMatchMode::Expand;
  // A notch of 80 px on the right and a 40 px bar on top: the corner panel moves in with them.
  ui.setSafeAreaInsets({0, 40, 80, 0});
  // Area 2480 x 1400 from the bottom-left: scale min(2480 / 1280, 1400 / 720) = 1.9375.
  const float s = 1.9375f;
  const Rect p = *ui.screenRect(panel);
  EXPECT_NEAR(p.x + p.width, 2480 - 10 * s, 0.01f) << p;  // 10 units in from the notch
  EXPECT_NEAR(p.y + p.height, 1400 - 10 * s, 0.01f) << p;  // and from the bar
  EXPECT_EQ(ui.widgetAt(ui.screenRect(button)->center()), &button);
  EXPECT_EQ(ui.widgetAt({2170, 1150}), nullptr) << "where the button was without the margins";
  // A portrait screen: the layout sits in a 4:3 band; its bars take no pointer.
  ui.setSafeAreaInsets({});
  ui.setScreenSize({720, 1280});
  const Rect band = ui.layoutArea();
  expectRect(band, {0, 370, 720, 540}, "the band");
  const Rect inBand = *ui.screenRect(panel);
  EXPECT_GE(inBand.y, band.y);
  EXPECT_LE(inBand.y + inBand.height, band.y + band.height + 0.01f);
  EXPECT_EQ(ui.widgetAt(ui.screenRect(button)->center()), &button);
  EXPECT_EQ(ui.widgetAt({700, 1270}), nullptr) << "the bar above the band";
}

TEST_F(HitTesting, LayoutKeepsLocalPositionAndAnchoredPositionInStep) {
  ui.layout(scene);
  // The button's pivot (its bottom-left) relative to the panel's pivot (its top-right).
  EXPECT_EQ(button.transform().localPosition(), (Vec3{-280, -180, 0}));
  // Code that moves the transform moves the element.
  button.transform().setLocalPosition({-270, -180, 0});
  ui.layout(scene);
  EXPECT_EQ(button.getComponent<RectTransform>()->anchoredPosition, (Vec2{30, 20}));
  expectRect(*ui.screenRect(button), {2000, 1060, 200, 100}, "moved button");
  // And a resized screen re-places it while its anchoring stays.
  ui.setScreenSize({1280, 720});
  ui.layout(scene);
  expectRect(*ui.screenRect(panel), {970, 510, 300, 200}, "panel at scale 1");
  EXPECT_EQ(button.transform().localPosition(), (Vec3{-270, -180, 0}));
}

TEST_F(HitTesting, HeadlessLayoutPlacesNewElementsThenWaitsForAHitTestOrARectRead) {
  engine.step();  // new elements are placed at the end of the frame they joined
  EXPECT_EQ(button.transform().localPosition(), (Vec3{-280, -180, 0}));
  auto& rect = *button.getComponent<RectTransform>();
  // Code moves the button 10 units right; no frame lays it out while nothing reads a rect.
  button.transform().setLocalPosition({-270, -180, 0});
  for (int i = 0; i < 3; ++i) engine.step();
  EXPECT_EQ(rect.anchoredPosition, (Vec2{20, 20}));
  // A hit test lays out first: the button's old left edge is no longer under the pointer.
  EXPECT_EQ(ui.widgetAt({1990, 1080}), nullptr);
  EXPECT_EQ(ui.widgetAt({2010, 1080}), &button);
  EXPECT_EQ(rect.anchoredPosition, (Vec2{30, 20}));
  // So does a rect read, and an element added later is placed in its first frame.
  rect.anchoredPosition = {40, 20};
  engine.step();
  expectRect(*ui.screenRect(button), {2020, 1060, 200, 100}, "moved by its anchored position");
  GameObject& badge = scene.createObject("Badge", &button);
  badge.addComponent<RectTransform>().anchoredPosition = {5, 0};
  engine.step();
  EXPECT_EQ(badge.transform().localPosition(), (Vec3{55, 25, 0}));  // the button's centre + 5
}

}  // namespace
}  // namespace racer::test
