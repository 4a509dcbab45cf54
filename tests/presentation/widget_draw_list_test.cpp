// The widget shape list: every rect is UiSystem::screenRect of its object (flipped to a
// top-left origin), on a screen that is not the canvas's reference size; what is left out,
// the button tints, slider fill, label size and map points.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "platform/ui_draw/ui_vector_graphic.h"
#include "platform/ui_draw/widget_draw_list.h"
#include "platform/ui/immediate_gui.h"
#include "platform/scene/reflect.h"

namespace racer {
namespace {

// Draws one texture in every GUI event it gets (as an overlay behaviour does).
struct GuiTextureProbe : Behaviour {
  std::string texture = "Card";
  Rect rect{10, 20, 300, 100};
  std::optional<Color> color;  // unset: keeps the colour it is given
  std::optional<int> depth;
  int events = 0;
  Color seenColor;
  int seenDepth = 0;
  template <class V>
  void reflect(V&) {}
  void readFields(JsonReader&) override {}
  void writeFields(JsonWriter&) const override {}
  void onGui(GuiEvent& e) override {
    ++events;
    if (!e.gui) return;
    seenColor = e.gui->color;
    seenDepth = e.gui->depth;
    if (color) e.gui->color = *color;
    if (depth) e.gui->depth = *depth;
    e.gui->drawTexture(rect, texture);
  }
};

struct WidgetDrawListTest : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Widgets");
  UiSystem& ui = UiSystem::get();
  GameObject* canvas = nullptr;

  WidgetDrawListTest() {
    registerGameTypes();
    if (!TypeRegistry::instance().find("GuiTextureProbe"))
      TypeRegistry::instance().add<GuiTextureProbe>("GuiTextureProbe");
    ui.setScreenSize({1920.0f, 1080.0f});  // 1.5 × the 1280 × 720 reference
    canvas = &scene.createObject("Canvas");
    canvas->addComponent<RectTransform>();
    canvas->addComponent<Canvas>().matchWidthOrHeight = 0.5f;
  }
  GameObject& element(const char* name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                      Vec2 position, Vec2 size) {
    GameObject& o = scene.createObject(name, parent);
    auto& r = o.addComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return o;
  }
  std::vector<const WidgetShape*> shapesOf(const WidgetDrawList& list, const GameObject& o) {
    std::vector<const WidgetShape*> out;
    for (const WidgetShape& s : list.shapes())
      if (s.source == &o) out.push_back(&s);
    return out;
  }
  WidgetDrawList build(WidgetPointerState pointers = {}) {
    ui.layout(scene);
    WidgetDrawList list;
    list.build(scene, ui, pointers);
    return list;
  }
};

TEST_F(WidgetDrawListTest, RectsAreTheLayoutRectsFlippedToATopLeftOrigin) {
  // Corners, a stretched panel, a nested child with its own pivot.
  GameObject& topLeft = element("Top Left", canvas, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 80});
  GameObject& bottomRight = element("Bottom Right", canvas, {1, 0}, {1, 0}, {1, 0}, {-30, 40}, {160, 160});
  GameObject& band = element("Band", canvas, {0, 0.4f}, {1, 0.6f}, {0.5f, 0.5f}, {0, 10}, {-100, 0});
  GameObject& inner = element("Inner", &band, {0.25f, 0}, {0.25f, 1}, {0, 0.5f}, {5, 0}, {120, -20});
  for (GameObject* o : {&topLeft, &bottomRight, &band, &inner}) o->addComponent<UiImage>();
  // An object with both an image and a text may yield several shapes, and all of them have to
  // share its rect.
  inner.addComponent<Text>().text = "Lap";
  const WidgetDrawList list = build();
  for (GameObject* o : {&topLeft, &bottomRight, &band, &inner}) {
    SCOPED_TRACE(o->name());
    const std::optional<Rect> r = ui.screenRect(*o);
    ASSERT_TRUE(r.has_value());
    const auto shapes = shapesOf(list, *o);
    ASSERT_FALSE(shapes.empty());
    for (const WidgetShape* s : shapes) {
      EXPECT_FLOAT_EQ(s->rect.x, r->x);
      // The layout measures y from the bottom to the rect's lower edge, the list from the top to
      // its upper edge. The top-left panel is 120 px high with its lower edge at 930, so 1080 -
      // 930 - 120 = 30.
      EXPECT_FLOAT_EQ(s->rect.y, 1080.0f - r->y - r->height);
      EXPECT_FLOAT_EQ(s->rect.width, r->width);
      EXPECT_FLOAT_EQ(s->rect.height, r->height);
    }
  }
  // The top-left panel touches the top of the window, 20 reference px in: 30 px.
  EXPECT_FLOAT_EQ(shapesOf(list, topLeft)[0]->rect.y, 30.0f);
  EXPECT_FLOAT_EQ(shapesOf(list, topLeft)[0]->rect.x, 30.0f);
}

TEST_F(WidgetDrawListTest, APortraitScreenIsLetterboxedWithBarsOverEverything) {
  // A full-screen panel and a window sliding in from above the canvas.
  GameObject& back = element("Back", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  back.addComponent<UiImage>();
  GameObject& sliding = element("Sliding", canvas, {0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {0, 50}, {400, 200});
  sliding.addComponent<UiImage>();
  ui.setScreenSize({720.0f, 1280.0f});  // the 4:3 band: 720 x 540, 370 px from the top
  const WidgetDrawList list = build();
  ASSERT_EQ(list.shapes().size(), 4u);
  const Rect panel = list.shapes()[0].rect;
  EXPECT_FLOAT_EQ(panel.y, 370.0f);
  EXPECT_FLOAT_EQ(panel.height, 540.0f);
  EXPECT_FLOAT_EQ(panel.width, 720.0f);
  const Rect bars[] = {{0, 910, 720, 370}, {0, 0, 720, 370}};  // below the band, above it
  for (int k = 0; k < 2; ++k) {
    const WidgetShape& bar = list.shapes()[size_t(2 + k)];
    EXPECT_EQ(bar.source, nullptr);
    EXPECT_EQ(bar.color, Color::black());
    EXPECT_EQ(bar.rect, bars[k]);
  }
  // A landscape screen has none.
  ui.setScreenSize({1920.0f, 1080.0f});
  EXPECT_EQ(build().shapes().size(), 2u);
}

TEST_F(WidgetDrawListTest, InactiveObjectsAndInvisibleWidgetsAreLeftOutInDrawOrder) {
  GameObject& back = element("Back", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  back.addComponent<UiImage>();
  GameObject& hidden = element("Hidden Window", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  hidden.addComponent<UiImage>();
  // Active itself, but under a parent that gets switched off, so it must disappear too.
  GameObject& child = element("Child", &hidden, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  child.addComponent<Text>().text = "Paused";
  hidden.setActive(false);
  GameObject& ghost = element("Ghost", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  // The object stays active; only the image is marked invisible.
  ghost.addComponent<UiImage>().visible = false;
  GameObject& front = element("Front", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  front.addComponent<Text>().text = "GO";
  const WidgetDrawList list = build();
  ASSERT_EQ(list.shapes().size(), 2u);
  // The order of creation under the canvas is the drawing order, back to front.
  EXPECT_EQ(list.shapes()[0].source, &back);
  EXPECT_EQ(list.shapes()[1].source, &front);
}

TEST_F(WidgetDrawListTest, ButtonsAreTintedByPointerState) {
  GameObject& o = element("Pause Button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100});
  o.addComponent<UiImage>().color = {0.5f, 0.5f, 0.5f, 1.0f};
  Button& button = o.addComponent<Button>();
  struct Case {
    const char* what;
    bool hovered, pressed, interactable;
    float rgb, alpha;
  };
  // From a base of 0.5, hovering brightens to 0.56 and pressing darkens to 0.36. The pressed case
  // is hovered as well, so pressing takes precedence. The disabled case ignores both, keeps the
  // colour and halves the alpha.
  for (const Case& c : {Case{"idle", false, false, true, 0.5f, 1.0f},
                        Case{"hovered", true, false, true, 0.56f, 1.0f},
                        Case{"pressed", true, true, true, 0.36f, 1.0f},
                        Case{"disabled", true, true, false, 0.5f, 0.5f}}) {
    SCOPED_TRACE(c.what);
    button.interactable = c.interactable;
    WidgetPointerState p;
    if (c.hovered) p.hovered = &o;
    if (c.pressed) p.pressed.push_back(&o);
    const WidgetDrawList list = build(p);
    // The button tints the image's shape and adds none of its own.
    ASSERT_EQ(list.shapes().size(), 1u);
    EXPECT_NEAR(list.shapes()[0].color.r, c.rgb, 1e-4f);
    EXPECT_NEAR(list.shapes()[0].color.a, c.alpha, 1e-4f);
  }
}

TEST_F(WidgetDrawListTest, HeldTouchControlsDarkenUntilLetGo) {
  // A pedal is an image with an EventTrigger, no Button; pressed by a finger, a pad or a script.
  GameObject& gas = element("Gas Pedal", canvas, {1, 0}, {1, 0}, {1, 0}, {-36, 36}, {150, 250});
  gas.addComponent<UiImage>().color = {0.1f, 0.5f, 0.2f, 0.8f};
  gas.addComponent<EventTrigger>();
  GameObject& label = element("Gas Label", canvas, {1, 0}, {1, 0}, {1, 0}, {-36, 300}, {150, 40});
  label.addComponent<UiImage>().color = {1, 1, 1, 1};  // no widget: never tinted
  UiSystem& ui = UiSystem::get();
  auto gasGreen = [&] {
    WidgetPointerState p;
    p.pressed = ui.heldWidgets();
    return shapesOf(build(p), gas).at(0)->color.g;
  };
  EXPECT_NEAR(gasGreen(), 0.5f, 1e-4f);
  ASSERT_TRUE(ui.pointerDown(gas));
  EXPECT_TRUE(ui.isHeld(gas));
  EXPECT_NEAR(gasGreen(), 0.36f, 1e-4f);
  EXPECT_FALSE(ui.pointerDown(label));
  EXPECT_FALSE(ui.isHeld(label));
  ui.pointerUp(gas);
  EXPECT_FALSE(ui.isHeld(gas));
  EXPECT_NEAR(gasGreen(), 0.5f, 1e-4f);
  // Switched off while held (the race ends under the finger): not held, then let go cleanly.
  ui.pointerDown(gas);
  gas.setActive(false);
  EXPECT_FALSE(ui.isHeld(gas));
  ui.pointerUp(gas);
  gas.setActive(true);
  EXPECT_FALSE(ui.isHeld(gas));
  EXPECT_TRUE(ui.heldWidgets().empty());
}

TEST_F(WidgetDrawListTest, BareSlidersAndTogglesGetTheirOwnLook) {
  GameObject& s = element("Nitro Slider", canvas, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {400, 20});
  // No image is added to either object, so these shapes come from the slider and the toggle
  // themselves.
  Slider& slider = s.addComponent<Slider>();
  slider.maxValue = 10.0f;
  slider.setValue(2.5f);
  GameObject& t = element("Joystick Toggle", canvas, {0, 0}, {0, 0}, {0, 0}, {10, 100}, {300, 60});
  t.addComponent<Toggle>().setIsOnWithoutNotify(true);
  const WidgetDrawList list = build();
  const auto bar = shapesOf(list, s);
  ASSERT_EQ(bar.size(), 2u);  // track, then the filled quarter
  // A value of 2.5 out of 10 fills a quarter.
  EXPECT_FLOAT_EQ(bar[1]->fill, 0.25f);
  // The rect keeps the full width, 400 × 1.5 = 600; only the fill value tells how much of it is
  // covered.
  EXPECT_FLOAT_EQ(bar[1]->rect.width, 600.0f);
  const auto box = shapesOf(list, t);
  ASSERT_EQ(box.size(), 2u);  // box and check mark
  // The toggle's rect is 300 × 60 units, yet the box has to be square.
  EXPECT_FLOAT_EQ(box[0]->rect.width, box[0]->rect.height);
  EXPECT_EQ(box[1]->kind, WidgetShape::Kind::Lines);
  t.getComponent<Toggle>()->setIsOnWithoutNotify(false);
  // The list is built again because the state has changed. It is a temporary, so only the count is
  // read here, not the pointers.
  EXPECT_EQ(shapesOf(build(), t).size(), 1u);
}

TEST_F(WidgetDrawListTest, LabelsScaleWithTheCanvasAndMapPointsLandInTheRect) {
  GameObject& map = element("Mini Map", canvas, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 200});
  auto& g = map.addComponent<UiVectorGraphic>();
  // Points are fractions of the rect with y up, from (0, 0) at the bottom-left to (1, 1) at the
  // top-right.
  g.line = {{0, 0}, {1, 0}, {1, 1}};
  g.dots.push_back({{0.5f, 0.25f}, Color::red(), 6.0f, {0, 0, 0, 0}});
  map.addComponent<Text>().text = "1/6\nLap";
  map.getComponent<Text>()->fontSize = 40;
  const WidgetDrawList list = build();
  const auto shapes = shapesOf(list, map);
  // The line comes first, then the dot, then the label on top.
  ASSERT_EQ(shapes.size(), 3u);
  const Rect r = shapes[0]->rect;  // 300 × 300 px at the top-right corner
  EXPECT_FLOAT_EQ(r.x, 1620.0f);
  EXPECT_FLOAT_EQ(r.y, 0.0f);
  EXPECT_EQ(shapes[0]->points[0], (Vec2{1620.0f, 300.0f}));  // bottom-left of the rect
  EXPECT_EQ(shapes[0]->points[2], (Vec2{1920.0f, 0.0f}));    // top-right
  // The radius scales with the canvas, 6 × 1.5 = 9, as does the font size below, 40 × 1.5 = 60.
  EXPECT_FLOAT_EQ(shapes[1]->radius, 9.0f);
  // x = 1620 + 0.5 × 300 = 1770; y is a quarter up from the bottom edge, 300 - 0.25 × 300 = 225.
  EXPECT_EQ(shapes[1]->center, (Vec2{1770.0f, 225.0f}));
  EXPECT_EQ(shapes[2]->kind, WidgetShape::Kind::Label);
  EXPECT_FLOAT_EQ(shapes[2]->fontPixels, 60.0f);
  EXPECT_EQ(shapes[2]->text, "1/6\nLap");
}

TEST_F(WidgetDrawListTest, GuiPassTexturesDrawOncePerFrameOverTheWidgetsLowestDepthOnTop) {
  element("Panel", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).addComponent<UiImage>();
  auto probe = [&](const char* texture, std::optional<int> depth, std::optional<Color> color) -> GuiTextureProbe& {
    auto& p = scene.createObject(texture).addComponent<GuiTextureProbe>();
    p.texture = texture;
    p.depth = depth;
    p.color = color;
    return p;
  };
  GuiTextureProbe& card = probe("Card", -1000, Color{1, 1, 1, 0.5f});
  GuiTextureProbe& back = probe("Back", 5, std::nullopt);
  GuiTextureProbe& plain = probe("Plain", std::nullopt, std::nullopt);  // after one that set both
  probe("Gone", 0, Color{1, 1, 1, 0});                                  // fully faded
  engine.step();
  EXPECT_GE(card.events, 2);  // Layout and Repaint at least...
  const auto& draws = ui.immediateGui().draws();
  ASSERT_EQ(draws.size(), 4u);  // ...but only Repaint draws
  EXPECT_EQ(draws[0].texture, "Card");
  EXPECT_FLOAT_EQ(draws[0].color.a, 0.5f);
  EXPECT_EQ(draws[0].depth, -1000);
  // Every behaviour starts from white at depth 0, whatever the one before it set.
  EXPECT_EQ(plain.seenDepth, 0);
  EXPECT_EQ(plain.seenColor, Color::white());
  EXPECT_EQ(back.seenDepth, 0);

  const WidgetDrawList list = build();
  const auto& shapes = list.shapes();
  ASSERT_EQ(shapes.size(), 4u);  // the panel, then three textures back to front (the faded one left out)
  EXPECT_EQ(shapes[0].kind, WidgetShape::Kind::Box);
  std::vector<std::string> order;
  for (size_t i = 1; i < shapes.size(); ++i) {
    EXPECT_TRUE(shapes[i].immediate);
    EXPECT_EQ(shapes[i].source, nullptr);
    EXPECT_EQ(shapes[i].rect, (Rect{10, 20, 300, 100}));  // GUI space already
    order.push_back(shapes[i].texture);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Back", "Plain", "Card"}));

  // The next frame starts again: a behaviour that stops drawing leaves nothing behind.
  card.gameObject().setActive(false);
  engine.step();
  EXPECT_EQ(ui.immediateGui().draws().size(), 3u);
}

TEST_F(WidgetDrawListTest, ASelectionGridDrawsItsCellsAndPicksWhereAClickLands) {
  ImmediateGui gui;
  const Rect rect{100, 10, 300, 60};
  const std::vector<std::string> labels{"A", "B", "C", "D", "E"};
  struct Case {
    Vec2 at;
    int picked;  // -1: outside, the event stays unused
  };
  for (Case c : {Case{{101, 11}, 0}, Case{{399, 39}, 2}, Case{{150, 41}, 3}, Case{{250, 50}, 4},
                 Case{{350, 50}, -1}, Case{{99, 20}, -1}, Case{{200, 70}, -1}}) {
    GuiEvent down;
    down.type = GuiEventType::MouseDown;
    down.mousePosition = c.at;
    gui.beginEvent(down.type);
    EXPECT_EQ(gui.selectionGrid(down, rect, 1, labels, 3), c.picked < 0 ? 1 : c.picked) << c.at.x << "," << c.at.y;
    EXPECT_EQ(down.type == GuiEventType::Used, c.picked >= 0);
    EXPECT_EQ(ImmediateGui::selectionGridAt(rect, 5, 3, c.at), c.picked);
  }
  gui.beginPass();
  GuiEvent repaint;
  gui.beginEvent(repaint.type);
  EXPECT_EQ(gui.selectionGrid(repaint, rect, 1, labels, 3), 1);
  ASSERT_EQ(gui.draws().size(), 10u);  // a box and a label per cell
  EXPECT_EQ(gui.draws()[3].text, "B");
  EXPECT_EQ(gui.draws()[2].rect, (Rect{201, 11, 98, 28}));
  EXPECT_GT(gui.draws()[2].color.b, gui.draws()[0].color.b) << "the selected cell stands out";
}

TEST_F(WidgetDrawListTest, ATurnedPanelTiltsItselfAndItsChildrenInPerspective) {
  // A 600 × 300 px panel in the middle of the 1920 × 1080 screen, turned 10 degrees of yaw.
  GameObject& panel = element("Panel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
  panel.addComponent<UiImage>();
  GameObject& label = element("Label", &panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  label.addComponent<Text>().text = "Sprint GT";
  GameObject& flat = element("Flat", canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
  flat.addComponent<UiImage>();
  panel.transform().setLocalRotation(Quat::euler(0, 10, 0));
  const WidgetDrawList list = build();
  ASSERT_EQ(list.tilts().size(), 1u);
  const auto panelShapes = shapesOf(list, panel), labelShapes = shapesOf(list, label);
  ASSERT_EQ(panelShapes.size(), 1u);
  ASSERT_EQ(labelShapes.size(), 1u);
  EXPECT_EQ(panelShapes[0]->tilt, 0);
  EXPECT_EQ(labelShapes[0]->tilt, 0);  // children turn with their parent
  EXPECT_EQ(shapesOf(list, flat)[0]->tilt, -1);

  const WidgetTilt& tilt = list.tilts()[0];
  const Rect r = panelShapes[0]->rect;  // 660..1260 × 390..690
  EXPECT_EQ(tilt.apply({960, 540}), (Vec2{960, 540}));  // the pivot stays
  // A positive yaw turns the right edge towards the viewer (larger, further out) and the
  // left edge away (smaller): the panel leans out towards a pointer on the right.
  const Vec2 rightTop = tilt.apply({r.x + r.width, r.y}), rightBottom = tilt.apply({r.x + r.width, r.y + r.height});
  const Vec2 leftTop = tilt.apply({r.x, r.y}), leftBottom = tilt.apply({r.x, r.y + r.height});
  EXPECT_GT(rightTop.x, r.x + r.width);
  EXPECT_GT(rightBottom.y - rightTop.y, r.height);
  EXPECT_LT(leftBottom.y - leftTop.y, r.height);
  EXPECT_NEAR(rightTop.y + rightBottom.y, 1080.0f, 1e-3f);  // still symmetric about the middle row

  // Turned back to its start it draws flat again.
  panel.transform().setLocalRotation(Quat::identity());
  EXPECT_TRUE(build().tilts().empty());
}

}  // namespace
}  // namespace racer
