// Widgets as a player uses them: clicks reach bound operations, event trigger
// entries run in order, value handlers fire on change only, pointers and touches
// are routed to what is under them, and the GUI pass sends its events.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/gui_event.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "ui_test_target.h"

namespace racer::test {
namespace {

using Calls = std::vector<std::string>;

// Base classes are constructed before members, so the type is registered by the time the target
// member adds a UiTarget. The members then rely on their declared order: the scene needs the
// engine, and the target needs the scene.
struct Widgets : ::testing::Test, RegisterUiTarget {
  StandardEngine engine{uiTestConfig()};
  Scene& scene = engine.newScene("Ui");
  UiSystem& ui = UiSystem::get();
  UiTarget& target = scene.createObject("target").addComponent<UiTarget>();

  // A null argument leaves the value to the widget, as the slider test shows. The method name is
  // not checked here; an unknown one is only reported when the binding runs.
  UiBinding bind(const char* method, nlohmann::json argument = nullptr) {
    return UiBinding{Ref<Component>(target), method, std::move(argument)};
  }
};

TEST_F(Widgets, ButtonClickCallsTheOperationsBoundInTheSceneFile) {
  // Each target's "ref" is the id of an object in the same document, and "type" picks the
  // component on it. The calls therefore land on Garage's UiTarget, not on the fixture's own
  // target.
  ASSERT_TRUE(scene.loadObjects(nlohmann::json::parse(R"({"objects": [
    {"id": 1, "name": "Garage", "components": [{"type": "UiTarget"}]},
    {"id": 2, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": 3, "name": "Next Button", "components": [
        {"type": "Button", "onClick": [
          {"target": {"ref": 1, "type": "UiTarget"}, "method": "Hit"},
          {"target": {"ref": 1, "type": "UiTarget"}, "method": "Take", "argument": 7}]}]}]}]})"),
                                "ui.json"));
  GameObject& button = *scene.find("Next Button");
  UiTarget& garage = *scene.find("Garage")->getComponent<UiTarget>();

  EXPECT_TRUE(ui.click(button));
  EXPECT_EQ(garage.calls, (Calls{"Hit", "Take 7"}));

  // Neither an inactive parent nor a non-interactable button lets a click through.
  scene.find("Canvas")->setActive(false);
  EXPECT_FALSE(ui.click(button));
  // The plain find skips inactive objects, hence the other lookup. The canvas must be active again
  // before the next check, or that click would be refused for the old reason and prove nothing
  // about interactable.
  scene.findIncludingInactive("Canvas")->setActive(true);
  button.getComponent<Button>()->interactable = false;
  EXPECT_FALSE(ui.click(button));
  EXPECT_EQ(garage.calls.size(), 2u);
}

TEST_F(Widgets, EventTriggerRunsAuthoredAndAddedEntriesInOrderOnPointerDownAndUp) {
  GameObject& pedal = scene.createObject("Accelerator");
  auto& trigger = pedal.addComponent<EventTrigger>();
  // An entry holds its event type, its bindings and its code listeners. The up and down entries
  // are interleaved so that the checks cover both the filtering by type and the order within one
  // type.
  trigger.triggers.push_back({EventTriggerType::PointerUp, {bind("Hit")}, {}});
  // The text is captured by value because the returned listener is stored in the trigger and
  // outlives this call.
  auto note = [this](std::string s) { return [this, s] { target.calls.push_back(s); }; };
  trigger.triggers.push_back({EventTriggerType::PointerDown, {}, {note("down 1")}});
  trigger.triggers.push_back({EventTriggerType::PointerUp, {}, {note("up 1")}});
  trigger.triggers.push_back({EventTriggerType::PointerDown, {bind("Take", 2)}, {note("down 2")}});
  trigger.triggers.push_back({EventTriggerType::PointerClick, {}, {note("click")}});

  EXPECT_TRUE(ui.pointerDown(pedal));
  // Within one entry the bindings run before the listeners, so "Take 2" comes before "down 2".
  EXPECT_EQ(target.calls, (Calls{"down 1", "Take 2", "down 2"}));
  target.calls.clear();
  EXPECT_TRUE(ui.pointerUp(pedal));
  EXPECT_EQ(target.calls, (Calls{"Hit", "up 1"}));
  target.calls.clear();
  // A click is a whole press: it runs the down entries, then the up entries, then the click
  // entries.
  EXPECT_TRUE(ui.click(pedal));
  EXPECT_EQ(target.calls, (Calls{"down 1", "Take 2", "down 2", "Hit", "up 1", "click"}));
}

TEST_F(Widgets, SliderHandlersRunOnlyForAPlayersChangeOfTheValue) {
  GameObject& o = scene.createObject("Laps Slider");
  Slider& slider = o.addComponent<Slider>();
  slider.minValue = 1;
  slider.maxValue = 10;
  slider.wholeNumbers = true;
  slider.onValueChanged.push_back(bind("Amount"));         // gets the slider's value
  slider.onValueChanged.push_back(bind("Take", 99));       // its own argument wins
  // The steps share one slider, so each starts from the value the last one left and their order
  // matters. For example, 3.2 fires nothing because 3.4 had already been rounded to 3, and the
  // player's 5 fires nothing because code had just set 5.
  const struct {
    const char* what;
    bool fromPlayer;
    float set, value;
    bool fires;
  } steps[] = {
      {"player sets 3.4: rounds to 3", true, 3.4f, 3, true},
      {"player sets 3.2: still 3", true, 3.2f, 3, false},
      {"player goes past the end: clamps", true, 12, 10, true},
      {"code sets 5: silent", false, 5, 5, false},
      {"player sets the value it has", true, 5, 5, false},
      {"player goes below the start", true, -4, 1, true},
  };
  for (const auto& s : steps) {
    target.calls.clear();
    if (s.fromPlayer)
      ui.setSlider(o, s.set);
    else
      slider.setValue(s.set);
    EXPECT_EQ(slider.value(), s.value) << s.what;
    // The text is built with std::to_string on a float, as UiTarget::Amount does, so a value of 3
    // reads "Amount 3.000000" on both sides.
    const Calls expected = s.fires ? Calls{"Amount " + std::to_string(s.value), "Take 99"} : Calls{};
    EXPECT_EQ(target.calls, expected) << s.what;
  }
}

TEST_F(Widgets, ToggleHandlersRunWhenTheValueChanges) {
  GameObject& o = scene.createObject("Sound Toggle");
  Toggle& toggle = o.addComponent<Toggle>();  // starts on
  toggle.onValueChanged.push_back(bind("Flag"));
  std::vector<bool> heard;
  toggle.valueListeners.push_back([&](bool on) { heard.push_back(on); });

  ui.setToggle(o, true);  // no change
  EXPECT_TRUE(target.calls.empty());
  ui.click(o);             // flips off
  ui.setToggle(o, false);  // no change
  ui.setToggle(o, true);
  // The toggle is on at this point. Turning it off silently means the next call finds it already
  // off, so neither line adds to the two changes heard.
  toggle.setIsOnWithoutNotify(false);  // silent
  toggle.setIsOn(false);               // no change
  EXPECT_EQ(target.calls, (Calls{"Flag off", "Flag on"}));
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  EXPECT_FALSE(toggle.isOn());
}

TEST_F(Widgets, BindingToADestroyedTargetIsReportedAndSkipped) {
  LogCapture log;
  GameObject& o = scene.createObject("Button");
  o.addComponent<Button>().onClick = {bind("Hit")};
  GameObject& other = scene.createObject("other");
  UiTarget& gone = other.addComponent<UiTarget>();
  o.getComponent<Button>()->onClick.push_back({Ref<Component>(gone), "Hit", nullptr});
  o.getComponent<Button>()->onClick.push_back(bind("NoSuchOperation"));
  scene.destroy(other);
  // The step after destroy lets the removal take effect before the click, so the second binding's
  // reference has nothing left to reach.
  engine.step();
  EXPECT_TRUE(ui.click(o));
  EXPECT_EQ(target.calls, (Calls{"Hit"}));
  EXPECT_TRUE(log.contains("has no target"));
  // This message comes from the third binding, which shows that the dead target of the second did
  // not end the run.
  EXPECT_TRUE(log.contains("no operation named 'NoSuchOperation'"));
}

// ---- Pointers and the GUI pass -------------------------------------------------------------

/// Notes the type and position of every GUI event.
class GuiRecorder : public Behaviour {
 public:
  // The two lists grow together, so one index means the same event in both. Clear both or neither.
  std::vector<GuiEventType> types;
  std::vector<Vec2> positions;
  void onGui(GuiEvent& e) override {
    types.push_back(e.type);
    positions.push_back(e.mousePosition);
  }
};

struct Pointers : Widgets {
  Pointers() {
    auto& r = TypeRegistry::instance();
    // The registry is shared while each test builds a new fixture, so the type is added only if it
    // is not there yet.
    if (!r.find("GuiRecorder")) r.add<GuiRecorder>("GuiRecorder");
    // A 200×100 button in the middle of a 1280×720 canvas: x 540..740, y 310..410.
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& b = scene.createObject("Start Button", &canvas);
    b.addComponent<RectTransform>().sizeDelta = {200, 100};
    b.addComponent<UiImage>();
    Button& button = b.addComponent<Button>();
    button.onClick.push_back(bind("Hit"));
    auto& trigger = b.addComponent<EventTrigger>();
    for (auto type : {EventTriggerType::PointerDown, EventTriggerType::PointerUp,
                      EventTriggerType::BeginDrag, EventTriggerType::EndDrag}) {
      // The null pointer only carries the enum type to select its name table; the event's value is
      // then the index into it. The name is copied into a string that the listener captures by
      // value, since the loop's variable is gone when it runs.
      std::string name(racerEnumNames(static_cast<EventTriggerType*>(nullptr))[size_t(type)]);
      trigger.triggers.push_back({type, {}, {[this, name] { target.calls.push_back(name); }}});
    }
  }
  Input& input = Input::get();
};

TEST_F(Pointers, PressAndReleaseOverAButtonClickItAndReleasingElsewhereDoesNot) {
  input.setMousePosition({640, 360});
  input.injectKeyDown(Key::Mouse0);
  engine.step();
  input.injectKeyUp(Key::Mouse0);
  engine.step();
  // The trigger's PointerUp entry is heard before the button's own onClick.
  EXPECT_EQ(target.calls, (Calls{"PointerDown", "PointerUp", "Hit"}));

  target.calls.clear();
  input.injectKeyDown(Key::Mouse0);
  engine.step();
  input.setMousePosition({100, 100});  // dragged off the button
  input.injectKeyUp(Key::Mouse0);
  engine.step();
  // The release still goes to the button that was pressed, followed by the end of the drag, but
  // there is no "Hit" because the pointer is no longer over it.
  EXPECT_EQ(target.calls, (Calls{"PointerDown", "BeginDrag", "PointerUp", "EndDrag"}));
}

TEST_F(Pointers, ATapOnTheButtonClicksItAndATapBesideItDoesNot) {
  input.injectTouch(0, {735, 405}, TouchPhase::Began);  // just inside the top-right corner
  // Both phases are queued before the engine steps, so a tap that begins and ends between two
  // frames must still count as a click.
  input.injectTouch(0, {735, 405}, TouchPhase::Ended);
  input.injectTouch(1, {745, 405}, TouchPhase::Began);  // just outside
  input.injectTouch(1, {745, 405}, TouchPhase::Ended);
  engine.step();
  engine.step();
  EXPECT_EQ(target.calls, (Calls{"PointerDown", "PointerUp", "Hit"}));
}

TEST_F(Pointers, AThrowingListenerIsLoggedAndTheRestOfTheClickStillRuns) {
  LogCapture log;
  GameObject& b = *scene.find("Start Button");
  // The throwing listener goes in front of the recording one. If its exception ended the run of
  // entries, "PointerDown" would be missing from the calls below.
  b.getComponent<EventTrigger>()->triggers.insert(
      b.getComponent<EventTrigger>()->triggers.begin(),
      {EventTriggerType::PointerDown, {}, {[]() { throw std::runtime_error("no car selected"); }}});
  input.injectTouch(0, {640, 360}, TouchPhase::Began);
  input.injectTouch(0, {640, 360}, TouchPhase::Ended);
  EXPECT_NO_THROW(engine.step());
  EXPECT_NO_THROW(engine.step());
  EXPECT_EQ(target.calls, (Calls{"PointerDown", "PointerUp", "Hit"}));
  EXPECT_TRUE(log.contains("EventTrigger listener failed: no car selected"));
}

TEST_F(Pointers, GuiPassSendsLayoutThenTheFramesEventsThenRepaint) {
  GuiRecorder& rec = scene.createObject("hud").addComponent<GuiRecorder>();
  engine.step();
  // A frame without input still gets the two framing events, which is the baseline for the fuller
  // frame below.
  EXPECT_EQ(rec.types, (std::vector<GuiEventType>{GuiEventType::Layout, GuiEventType::Repaint}));

  rec.types.clear();
  rec.positions.clear();
  input.setMousePosition({100, 700});  // near the top-left corner
  input.injectKeyDown(Key::Mouse0);
  input.injectKeyDown(Key::Escape);
  GuiEvent custom;
  custom.type = GuiEventType::MouseMove;
  // The queued event is handed over after the frame's input events and before Repaint.
  ui.queueGuiEvent(custom);
  engine.step();
  EXPECT_EQ(rec.types, (std::vector<GuiEventType>{GuiEventType::Layout, GuiEventType::MouseDown,
                                                  GuiEventType::KeyDown, GuiEventType::MouseMove,
                                                  GuiEventType::Repaint}));
  // Index 1 is the MouseDown. Input counts y from the bottom of the 720-high screen, so 700
  // becomes 720 - 700 = 20, while x is unchanged.
  EXPECT_EQ(rec.positions[1], (Vec2{100, 20}));  // GUI space counts from the top
}

}  // namespace
}  // namespace racer::test
