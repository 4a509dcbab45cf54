// Every screen at 4:3, 16:9, 21:9 and on a 20:9 phone with a notch, drawn in the game window:
// the garage with each of its shop windows and dialogs, and the race screen of a twelve-car
// race (buttons and joystick steering, the pause window). No interactive widget may lie off
// the screen (out of its safe area) or overlap another widget or a read-out, and no two
// read-outs may overlap (findLayoutFaults). Runs on a display (ctest starts it under
// xvfb-run); the window is small, the screen shapes are the UI's.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/render/renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "platform/ui_draw/ui_draw_module.h"
#include "platform/ui_draw/widget_draw_list.h"
#include "platform/window/window.h"
#include "presentation/screen_layout_check.h"
#include "presentation/slide_in.h"
#include "presentation/touch_controls.h"
#include "race/race_manager.h"

namespace racer {
namespace {

using test::LayoutBox;

struct Shape {
  const char* name;
  Vec2 pixels;
  ScreenInsets safeArea;  ///< what a notch and a home bar cover
};
constexpr Shape kShapes[] = {{"4:3", {1024, 768}, {}},
                             {"16:9", {1280, 720}, {}},
                             {"21:9", {1680, 720}, {}},
                             {"20:9 with a notch", {2400, 1080}, {88, 0, 88, 42}}};

struct ScreenLayout : ::testing::Test {
  std::unique_ptr<StandardEngine> engine;
  UiSystem* ui = nullptr;

  void SetUp() override {
    registerGameTypes();
    if (!Window::videoAvailable()) GTEST_SKIP() << "no display to open the game window on";
    WindowOptions window;
    window.width = 320;  // the pictures are not looked at: a small window draws fast
    window.height = 180;
    window.vsync = false;
    window.resizable = false;
    Window::setLaunchOptions(window);
    Engine::Config config;
    config.headless = false;
    config.inMemoryStore = true;
    config.assetRoot = RACER_ASSET_DIR;
    engine = std::make_unique<StandardEngine>(config);
    Renderer* renderer = engine->findModule<Renderer>();
    if (!renderer || !renderer->ready()) GTEST_SKIP() << "the game window did not open";
    ui = engine->findModule<UiSystem>();
    ASSERT_NE(ui, nullptr);
    engine->step(0.02);  // the window reports its own size once; the shapes are set after it
  }

  void steps(int frames) {
    for (int i = 0; i < frames; ++i) engine->step(0.02);
  }

  /// Steps until no panel is sliding (at most 120 frames).
  void settle() {
    for (int frame = 0; frame < 120; ++frame) {
      engine->step(0.02);
      bool moving = false;
      for (SlideIn* s : engine->scene().findComponents<SlideIn>())
        if (s->gameObject().activeInHierarchy() && (s->position() - s->target()).length() > 0.5f) moving = true;
      if (!moving) break;
    }
    engine->step(0.02);  // the list of the settled frame
  }

  GameObject& object(const std::string& name) {
    GameObject* o = engine->scene().find(name);
    if (!o) throw std::runtime_error("no active object '" + name + "'");
    return *o;
  }

  void press(const std::string& name) {
    ASSERT_TRUE(ui->click(object(name))) << name;
    settle();
  }

  std::vector<std::string> cutOff;  // read-outs partly under a later panel, by drawnBoxes

  /// The boxes of what the window drew last frame.
  std::vector<LayoutBox> drawnBoxes() {
    cutOff.clear();
    const UiDrawModule& draw = *engine->findModule<UiDrawModule>();
    const WidgetDrawList& list = draw.lastList();
    const float screenHeight = ui->screenSize().y;

    // The touch controls are widgets of their own (TouchControls reads their fingers).
    std::set<const GameObject*> touch;
    for (TouchControls* t : engine->scene().findComponents<TouchControls>())
      for (const Ref<GameObject>* r : {&t->steerLeftButton, &t->steerRightButton, &t->joystick, &t->gasPedal,
                                       &t->brakePedal, &t->nitroButton, &t->cameraSwitchButton})
        if (GameObject* o = r->get()) touch.insert(o);
    auto interactive = [&](const GameObject& o) {
      return touch.count(&o) > 0 || (UiSystem::isWidget(o) && UiSystem::acceptsPointer(o));
    };
    auto underWidget = [&](const GameObject& o) {
      for (const GameObject* p = &o; p; p = p->transform().parentObject())
        if (interactive(*p)) return true;
      return false;
    };
    std::function<bool(const GameObject&)> holdsWidget = [&](const GameObject& o) {
      if (o.activeInHierarchy() && interactive(o)) return true;
      const Transform& t = o.transform();
      for (size_t i = 0; i < t.childCount(); ++i)
        if (holdsWidget(t.child(i)->gameObject())) return true;
      return false;
    };
    auto shows = [](const Text* t) { return t && t->visible && t->text.find_first_not_of(" \n") != std::string::npos; };
    // A panel of figures: an image holding labels and no widget, smaller than a quarter of
    // the screen (the dashboard, a standings row, the car's information card).
    auto readoutPanel = [&](const GameObject& o) {
      if (!o.getComponent<UiImage>() || !o.activeInHierarchy()) return false;
      const auto r = ui->screenRect(o);
      if (!r || r->width * r->height > ui->screenSize().x * ui->screenSize().y * 0.25f) return false;
      bool labels = false;
      for (Text* t : o.getComponentsInChildren<Text>())
        if (t->gameObject().activeInHierarchy() && shows(t)) labels = true;
      return labels && !holdsWidget(o);
    };
    // The outermost panel of figures an object belongs to: its group.
    auto groupOf = [&](const GameObject& o) {
      std::string group = o.name();
      for (const GameObject* p = &o; p; p = p->transform().parentObject())
        if (readoutPanel(*p)) group = p->name();
      return group;
    };
    auto flipped = [&](Rect r) { return Rect{r.x, screenHeight - r.y - r.height, r.width, r.height}; };

    // A box wholly under a panel drawn later is hidden, and out of the pointer's reach (a dialog
    // over the menu, the pause window's dimming over the race).
    const std::vector<WidgetShape>& shapes = list.shapes();
    // A read-out partly under such a panel is cut off: a fault of its own.
    auto isBelow = [](const GameObject& o, const GameObject& root) {
      for (const GameObject* p = &o; p; p = p->transform().parentObject())
        if (p == &root) return true;
      return false;
    };
    enum class Cover { None, Partly, Wholly };
    auto covered = [&](size_t index, const Rect& r, std::string* by) {
      const GameObject& o = *shapes[index].source;
      Cover result = Cover::None;
      for (size_t k = index + 1; k < shapes.size(); ++k) {
        const WidgetShape& c = shapes[k];
        if (!c.source || isBelow(*c.source, o) || c.color.a < 0.5f) continue;
        if (c.kind != WidgetShape::Kind::Box && c.kind != WidgetShape::Kind::Image) continue;
        const Rect& p = c.rect;
        if (r.x >= p.x - 1 && r.y >= p.y - 1 && r.x + r.width <= p.x + p.width + 1 &&
            r.y + r.height <= p.y + p.height + 1)
          return Cover::Wholly;
        const float w = std::min(r.x + r.width, p.x + p.width) - std::max(r.x, p.x);
        const float h = std::min(r.y + r.height, p.y + p.height) - std::max(r.y, p.y);
        if (w > 1 && h > 1 && result == Cover::None) {
          result = Cover::Partly;
          *by = c.source->name();
        }
      }
      return result;
    };

    std::vector<LayoutBox> boxes;
    std::set<const GameObject*> done;
    auto add = [&](size_t index, LayoutBox box) {
      std::string by;
      const Cover cover = covered(index, box.rect, &by);
      if (cover == Cover::Wholly) return;
      if (cover == Cover::Partly && box.kind == LayoutBox::Kind::Readout)
        cutOff.push_back("'" + box.name + "' is partly under '" + by + "'");
      boxes.push_back(std::move(box));
    };
    for (size_t index = 0; index < shapes.size(); ++index) {
      const WidgetShape& s = shapes[index];
      if (!s.source) continue;
      const GameObject& o = *s.source;
      if (s.kind == WidgetShape::Kind::Label) {
        if (underWidget(o) || !shows(o.getComponent<Text>())) continue;
        if (auto ink = draw.painter().labelInk(s)) add(index, {o.name(), *ink, LayoutBox::Kind::Readout, groupOf(o)});
        continue;
      }
      if (!done.insert(&o).second) continue;
      if (interactive(o)) {
        if (auto r = ui->screenRect(o)) add(index, {o.name(), flipped(*r), LayoutBox::Kind::Widget, o.name()});
      } else if (const Slider* slider = o.getComponent<Slider>(); slider && !slider->interactable) {
        add(index, {o.name(), s.rect, LayoutBox::Kind::Readout, groupOf(o)});
      } else if (s.kind == WidgetShape::Kind::Lines || !s.texture.empty() || readoutPanel(o)) {
        add(index, {o.name(), s.rect, LayoutBox::Kind::Readout, groupOf(o)});
      }
    }
    return boxes;
  }

  /// The screen as it is now, at each shape in turn (the layout follows the size at once).
  void expectClear(const std::string& screen) {
    for (const Shape& shape : kShapes) {
      ui->setScreenSize(shape.pixels);
      ui->setSafeAreaInsets(shape.safeArea);
      steps(2);  // laid out and drawn at this size
      const std::vector<LayoutBox> boxes = drawnBoxes();
      int widgets = 0;
      for (const LayoutBox& b : boxes) widgets += b.kind == LayoutBox::Kind::Widget;
      EXPECT_GT(widgets, 0) << screen << " at " << shape.name << ": no widget drawn";
      // Widgets keep inside the safe area (top-left origin, like the boxes).
      const ScreenInsets& m = shape.safeArea;
      const Rect safe{m.left, m.top, shape.pixels.x - m.left - m.right, shape.pixels.y - m.top - m.bottom};
      for (const test::LayoutFault& f : test::findLayoutFaults(boxes, safe))
        ADD_FAILURE() << screen << " at " << shape.name << ": " << f.what;
      for (const std::string& what : cutOff) ADD_FAILURE() << screen << " at " << shape.name << ": " << what;
    }
  }
};

TEST_F(ScreenLayout, GarageAndEveryShopWindow) {
  ASSERT_TRUE(engine->loadSceneNow("Garage").isOk()) << engine->lastLoadError();
  settle();
  expectClear("main menu");
  press("Settings Button");
  expectClear("settings");
  press("Settings Back Button");
  press("Play Button");
  expectClear("garage");
  const struct {
    const char* open;
    const char* close;
  } windows[] = {{"Paint Button", "Paint Close Button"},       {"Neon Button", "Glow Close Button"},
                 {"Tint Button", "Glass Color Close Button"},  {"Brakes Button", "Brake Color Close Button"},
                 {"Rims Button", "Rim Color Close Button"},    {"Upgrades Button", "Upgrades Close Button"},
                 {"Races Button", "Races Back Button"},        {"Multiplayer Button", "Multiplayer Close Button"}};
  for (const auto& w : windows) {
    press(w.open);
    expectClear(w.open);
    ASSERT_TRUE(ui->click(object(w.close))) << w.close;  // it slides out while the next one slides in
  }
  // A car for sale and its dialog.
  press("Next Car Button");
  expectClear("a car for sale");
  press("Buy Car Button");
  expectClear("the car's dialog");
  press("Car Confirm Window No");
  press("Main Menu Button");
  press("Quit Button");
  expectClear("the quit dialog");
}

TEST_F(ScreenLayout, RaceScreenWithTwelveRacers) {
  engine->assets().get<RaceData>("RaceData")->numberOfRacers.at(0) = 12;
  ASSERT_TRUE(engine->loadSceneNow("0Oval Speedway").isOk()) << engine->lastLoadError();
  RaceManager* race = engine->scene().findComponents<RaceManager>().front();
  for (int frame = 0; frame < 400 && !race->gameStarted; ++frame) engine->step(0.02);
  ASSERT_TRUE(race->gameStarted);
  steps(5);
  expectClear("race, steering buttons");
  // The player tenth: the place reads "10/12".
  for (size_t i = 1; i < 12; ++i) race->racerInfo[i].positionScore = 100.0f - float(i) + (i < 10 ? 0 : -50);
  race->racerInfo[0].positionScore = 100.0f - 9.5f;
  steps(3);
  EXPECT_EQ(object("Position Text").getComponent<Text>()->text, "10/12");
  expectClear("race, tenth of twelve");
  engine->scene().findComponents<TouchControls>().front()->setJoystickSteering(true);
  expectClear("race, joystick steering");
  press("Pause Button");
  expectClear("race paused");
}

TEST_F(ScreenLayout, FreeRoamAndTheShowcase) {
  for (const char* scene : {"FreeRoam", "Showcase"}) {
    ASSERT_TRUE(engine->loadSceneNow(scene).isOk()) << engine->lastLoadError();
    steps(20);
    expectClear(scene);
  }
}

}  // namespace
}  // namespace racer
