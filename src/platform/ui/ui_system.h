#pragma once
// UiSystem: the engine's UI service. It lays out RectTransforms under each
// Canvas, hit-tests screen points against them, turns pointer and touch input
// into widget events, lets tests and scripts act on widgets exactly as a
// player's click would, and runs the immediate-mode GUI pass.
//
// Pointer routing (each frame, in the GUI pass, from the Input module): a press
// (Mouse0 or a touch that began) over a widget sends it PointerDown; movement
// while pressed sends BeginDrag once, then Drag (a pressed slider follows the
// pointer); the release sends PointerUp, then PointerClick if the pointer is
// still over the same widget, then EndDrag after a drag. The mouse also sends
// PointerEnter / PointerExit as it moves over widgets. A widget is the nearest
// object at or above the hit one with a Button, Toggle, Slider or EventTrigger;
// what gets hit is the topmost active, visible UiImage or Text (or widget) whose
// rect holds the point. Later siblings draw on top of earlier ones; canvases
// with a higher sortingOrder on top of lower ones.
//
// GUI events: a Layout event, then one event per mouse button edge, pointer
// movement, wheel movement and key edge of the frame, then the events queued
// with queueGuiEvent, then a Repaint event; each is passed to Scene::gui.
//
// Screen coordinates are pixels from the bottom-left corner, like Input's. Canvases lay out
// in the layout area (ui/screen_area.h): the screen less the safe-area margins, and on a
// screen narrower than narrowestAspect a centred band of that shape (the letterbox).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/engine_module.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/gui_event.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/screen_area.h"

namespace racer {

class Canvas;
class Input;
class Scene;

struct UiSettings {
  Vec2 screenSize{1280.0f, 720.0f};  ///< window size until the front end reports one (px, > 0 each)
  /// The narrowest screen shape the layouts are made for (width / height; 4:3). A narrower
  /// screen, such as a portrait window, shows them in a band of this shape. 0: never.
  float narrowestAspect = 4.0f / 3.0f;
};

class UiSystem : public EngineModule {
 public:
  explicit UiSystem(UiSettings settings = {});

  /// The engine's UI module (shorthand for engine().module<UiSystem>()).
  static UiSystem& get();

  Vec2 screenSize() const { return screenSize_; }
  void setScreenSize(Vec2 pixels);
  /// Margins of the screen that a notch, rounded corners or system bars cover (px); the
  /// window reports the platform's, tests and the command line may set any.
  const ScreenInsets& safeAreaInsets() const { return insets_; }
  void setSafeAreaInsets(const ScreenInsets& insets);
  float narrowestAspect() const { return narrowestAspect_; }
  /// Where canvases lay out (px, bottom-left origin): the safe area inside the letterbox band.
  Rect layoutArea() const { return racer::layoutArea(screenSize_, insets_, narrowestAspect_); }
  /// Where the window's cameras draw (px): the letterbox band, or the whole screen.
  Rect viewArea() const { return letterboxBand(screenSize_, narrowestAspect_); }
  /// Screen pixels per canvas unit of a canvas in the layout area.
  float canvasScale(const Canvas& canvas) const;

  // ---- Finding widgets in the active scene -------------------------------------------------
  GameObject* findObject(std::string_view name, bool includeInactive = false) const;
  template <class W>
  W* findWidget(std::string_view name, bool includeInactive = false) const {
    GameObject* o = findObject(name, includeInactive);
    return o ? o->getComponent<W>() : nullptr;
  }

  // ---- Acting as the player ----------------------------------------------------------------
  // Each returns false, doing nothing, unless the object is active in the hierarchy, none
  // of its Button / Toggle / Slider is non-interactable, and it has a widget for the action.

  /// A whole click: PointerDown, PointerUp, then the click itself (Button onClick, Toggle
  /// flip, EventTrigger PointerClick, in component order). Stops early if a handler
  /// deactivates the object.
  bool click(GameObject& object);
  bool pointerDown(GameObject& object);
  bool pointerUp(GameObject& object);
  bool pointerClick(GameObject& object);
  /// Moves a slider as the player would (its handlers run if the value changes).
  bool setSlider(GameObject& object, float value);
  /// Sets a toggle as the player would (its handlers run if the value changes).
  bool setToggle(GameObject& object, bool on);
  /// Held down: pressed (by a pointer, or pointerDown from code, a script or a pad) and not
  /// yet let go with pointerUp; an inactive object is never held. Drawn as pressed.
  bool isHeld(const GameObject& object) const;
  /// Every widget held down now, each once.
  std::vector<const GameObject*> heldWidgets() const;
  /// Active in the hierarchy and not blocked by a non-interactable widget.
  static bool acceptsPointer(const GameObject& object);
  /// Has a Button, Toggle, Slider or EventTrigger.
  static bool isWidget(const GameObject& object);

  // ---- Layout and hit testing --------------------------------------------------------------
  /// The object's rect in screen pixels; empty when it is not under a Canvas.
  std::optional<Rect> screenRect(const GameObject& object) const;
  /// The topmost pointer target at a screen point in the active scene, or null.
  GameObject* raycast(Vec2 screenPoint) const;
  /// The widget a press at this point would reach (the raycast hit or its nearest widget
  /// ancestor), or null.
  GameObject* widgetAt(Vec2 screenPoint) const;
  /// Brings every RectTransform and its transform's localPosition into step, now.
  void layout(Scene& scene);
  /// Lays the scene out unless that was already done this frame. Rect reads and hit tests
  /// call it, so a headless run that reads no rect never lays out.
  void ensureLayout(Scene& scene) const;

  // ---- GUI pass ----------------------------------------------------------------------------
  /// Adds an event for this frame's GUI pass (after the device events).
  void queueGuiEvent(const GuiEvent& event) { queued_.push_back(event); }
  /// What onGui drew this frame (painted over the widgets).
  const ImmediateGui& immediateGui() const { return immediate_; }
  /// Screen pixels (bottom-left origin) to GUI space (top-left origin) and back.
  Vec2 toGuiSpace(Vec2 screenPoint) const { return {screenPoint.x, screenSize_.y - screenPoint.y}; }

  /// Tells the Input module, once, which touches belong to widgets (touch move and look).
  void beginFrame(Engine& engine) override;
  void gui(Engine& engine) override;
  void sceneUnloading(Engine& engine, Scene& scene) override;

 private:
  struct Pointer {
    int id = 0;  // -1 the mouse, else a finger id
    Ref<GameObject> pressed;
    Vec2 position;
    bool dragging = false;
  };

  void routePointers(const Input& input);
  void press(Pointer& p, Vec2 at);
  void move(Pointer& p, Vec2 to);
  void release(Pointer& p, Vec2 at, bool canceled);
  void followSlider(GameObject& object, Vec2 at);
  void hover(Vec2 at);
  void collectDeviceEvents(const Input& input, std::vector<GuiEvent>& out) const;
  static int dispatch(GameObject& object, EventTriggerType type);

  struct LayoutStamp {
    const Scene* scene = nullptr;
    uint64_t frame = 0;
  };

  Vec2 screenSize_;
  ScreenInsets insets_;
  float narrowestAspect_ = 0.0f;
  LayoutStamp laidOut_;  // the scene and frame of the last layout
  std::vector<Pointer> pointers_;
  std::vector<Ref<GameObject>> held_;  // one entry per pointerDown not yet let go
  Ref<GameObject> hovered_;
  std::vector<GuiEvent> queued_;
  ImmediateGui immediate_;
  bool toldInput_ = false;
};

}  // namespace racer
