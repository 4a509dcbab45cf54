/*
 * Runs the UI for one scene at a time from gui(): lay out if needed, route mouse and finger input
 * to widgets, then pass GUI events to the scene. Layout, rect reads and hit tests derive frames
 * the same way, from the root canvas down in canvas units, and convert with canvasScale only at
 * the edge to screen pixels. Routed pointers and code that acts as the player meet in pointerDown,
 * pointerUp and pointerClick, so both obey the same checks and fill the same held list. Handlers
 * may deactivate or destroy things, so objects are kept as Refs and state is checked again between
 * calls.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_list.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace racer {

namespace {

/// A canvas with no canvas above it: the start of a layout.
bool isRootCanvas(const GameObject& o) {
  if (!o.getComponent<Canvas>()) return false;
  for (const GameObject* p = o.transform().parentObject(); p; p = p->transform().parentObject())
    if (p->getComponent<Canvas>()) return false;
  return true;
}

struct Frame {
  Rect rect;   // canvas units
  Vec2 pivot;  // pivot point, canvas units
};

// The starting frame for everything below a root canvas. Without a RectTransform the pivot falls
// back to the centre of the rect.
Frame canvasFrame(const GameObject& canvasObject, const Canvas& canvas, const Rect& area) {
  const Rect r = canvas.canvasRect(area);
  const auto* rt = canvasObject.getComponent<RectTransform>();
  const Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  return {r, r.min() + Vec2::scale(r.size(), pivot)};
}

Frame childFrame(const GameObject& o, const Frame& parent) {
  const auto* rt = o.getComponent<RectTransform>();
  if (!rt) return parent;  // a plain object inside a canvas covers its parent's rect
  return {rt->rectIn(parent.rect), rt->pivotPointIn(parent.rect)};
}

/// Depth first in draw order; `visit(object, frame)` for every object below `o`.
template <class F>
void walk(GameObject& o, const Frame& frame, bool includeInactive, bool sync, F& visit) {
  const Transform& t = o.transform();
  for (size_t i = 0; i < t.childCount(); ++i) {
    GameObject& c = t.child(i)->gameObject();
    // Skipping an inactive child also skips everything below it, as the recursion is never
    // reached.
    if (!includeInactive && !c.activeSelf()) continue;
    // The sync uses the parent's frame, which is complete by now because parents are handled
    // before their children.
    if (sync)
      if (auto* rt = c.getComponent<RectTransform>()) rt->syncTransform(frame.rect, frame.pivot);
    const Frame f = childFrame(c, frame);
    visit(c, f);
    walk(c, f, includeInactive, sync, visit);
  }
}

/// Where an object comes in the scene's depth-first order: its sibling index on each level.
std::vector<size_t> hierarchyPath(const GameObject& o) {
  std::vector<size_t> path;
  // Collected from the object upwards, then reversed so that the top level is compared first.
  for (const Transform* t = &o.transform(); t; t = t->parent()) path.push_back(t->siblingIndex());
  std::reverse(path.begin(), path.end());
  return path;
}

/// The root canvases in draw order: by sortingOrder, then in the scene's depth-first order.
std::vector<GameObject*> rootCanvases(Scene& scene, bool includeInactive) {
  struct Entry {
    GameObject* object;
    int order;
    std::vector<size_t> path;
  };
  std::vector<Entry> entries;
  if (const CanvasList* list = scene.findSystem<CanvasList>()) {
    for (Canvas* c : list->canvases()) {
      GameObject& o = c->gameObject();
      if ((includeInactive || o.activeInHierarchy()) && isRootCanvas(o))
        entries.push_back({&o, o.getComponent<Canvas>()->sortingOrder, hierarchyPath(o)});
    }
  }
  // Attach order breaks the remaining ties: the component order of one object.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Paths compare index by index: with equal sortingOrder, {0, 5} draws before {1, 0}, because
    // the first level decides.
    return a.order != b.order ? a.order < b.order : a.path < b.path;
  });
  std::vector<GameObject*> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.push_back(e.object);
  return out;
}

// A widget is a target even without a visible image or label of its own, so its bare rect can be
// hit.
bool isPointerTarget(const GameObject& o) {
  if (const auto* img = o.getComponent<UiImage>(); img && img->visible && img->raycastTarget) return true;
  if (const auto* txt = o.getComponent<Text>(); txt && txt->visible && txt->raycastTarget) return true;
  return UiSystem::isWidget(o);
}

Rect scaled(const Rect& r, float s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

}  // namespace

// A negative aspect becomes 0, which letterboxBand treats as "never letterbox".
UiSystem::UiSystem(UiSettings settings) : narrowestAspect_(std::max(settings.narrowestAspect, 0.0f)) {
  setScreenSize(settings.screenSize);
}

UiSystem& UiSystem::get() { return engine().module<UiSystem>(); }

void UiSystem::setScreenSize(Vec2 pixels) {
  RACER_ASSERT(pixels.x > 0 && pixels.y > 0);
  // An empty stamp holds a null scene and so matches no real one; the next ensureLayout lays out
  // again even within the same frame.
  if (pixels != screenSize_) laidOut_ = {};
  screenSize_ = pixels;
}

void UiSystem::setSafeAreaInsets(const ScreenInsets& insets) {
  RACER_ASSERT(insets.left >= 0 && insets.top >= 0 && insets.right >= 0 && insets.bottom >= 0);
  if (insets != insets_) laidOut_ = {};
  insets_ = insets;
}

// The scale comes from the size of the layout area, not of the screen, so insets and letterbox
// bars change it too.
float UiSystem::canvasScale(const Canvas& canvas) const { return canvas.scaleFactor(layoutArea().size()); }

// ---- Finding -------------------------------------------------------------------------------

GameObject* UiSystem::findObject(std::string_view name, bool includeInactive) const {
  if (!Engine::exists() || !engine().hasScene()) return nullptr;
  Scene& s = engine().scene();
  return includeInactive ? s.findIncludingInactive(name) : s.find(name);
}

// ---- Acting --------------------------------------------------------------------------------

bool UiSystem::isWidget(const GameObject& o) {
  return o.getComponent<Button>() || o.getComponent<Toggle>() || o.getComponent<Slider>() ||
         o.getComponent<EventTrigger>();
}

bool UiSystem::acceptsPointer(const GameObject& o) {
  if (!o.activeInHierarchy()) return false;
  // One non-interactable widget blocks the whole object, including its EventTriggers. Components
  // already marked for destruction no longer count.
  for (const auto& c : o.components()) {
    if (c->destroyRequested()) continue;
    if (auto* b = dynamic_cast<const Button*>(c.get()); b && !b->interactable) return false;
    if (auto* t = dynamic_cast<const Toggle*>(c.get()); t && !t->interactable) return false;
    if (auto* s = dynamic_cast<const Slider*>(c.get()); s && !s->interactable) return false;
  }
  return true;
}

int UiSystem::dispatch(GameObject& o, EventTriggerType type) {
  int ran = 0;
  for (EventTrigger* t : o.getComponents<EventTrigger>()) {
    // Checked before each trigger, because the previous one's handlers may have switched the
    // object off.
    if (!o.activeInHierarchy()) break;
    ran += t->dispatch(type);
  }
  return ran;
}

bool UiSystem::pointerDown(GameObject& o) {
  if (!acceptsPointer(o) || !isWidget(o)) return false;
  // Recorded before the handlers run, so isHeld is already true inside a PointerDown handler. Two
  // fingers on one widget make two entries.
  held_.emplace_back(&o);
  dispatch(o, EventTriggerType::PointerDown);
  return true;
}

bool UiSystem::pointerUp(GameObject& o) {
  // Let go of it even when it cannot take the event any more (switched off meanwhile).
  for (auto it = held_.begin(); it != held_.end(); ++it)
    if (it->get() == &o) {
      // Removes a single entry, so a widget pressed twice stays held until the second release. The
      // loop must end here, since erasing invalidates the iterator.
      held_.erase(it);
      break;
    }
  if (!acceptsPointer(o) || !isWidget(o)) return false;
  dispatch(o, EventTriggerType::PointerUp);
  return true;
}

bool UiSystem::pointerClick(GameObject& o) {
  if (!acceptsPointer(o) || !isWidget(o)) return false;
  // In component order, like the handlers of one object; the list may grow meanwhile.
  std::vector<Ref<Component>> components;
  for (const auto& c : o.components()) components.emplace_back(c.get());
  // Each Ref is resolved only when its turn comes, so a component removed by an earlier handler is
  // skipped rather than used.
  for (const Ref<Component>& ref : components) {
    if (!o.activeInHierarchy()) break;
    Component* c = ref.get();
    if (!c || c->destroyRequested()) continue;
    if (auto* b = dynamic_cast<Button*>(c)) {
      // Checked again although acceptsPointer has passed: an earlier component's handler may have
      // disabled this one during the same click.
      if (b->interactable) b->invokeOnClick();
    } else if (auto* t = dynamic_cast<Toggle*>(c)) {
      if (t->interactable) t->setIsOn(!t->isOn());
    } else if (auto* e = dynamic_cast<EventTrigger*>(c)) {
      e->dispatch(EventTriggerType::PointerClick);
    }
  }
  return true;
}

bool UiSystem::click(GameObject& o) {
  if (!pointerDown(o)) return false;
  // The press was delivered, so the result is true even though a PointerDown handler has since
  // made the object refuse input; only the click is dropped.
  if (!pointerUp(o)) return true;
  pointerClick(o);
  return true;
}

bool UiSystem::setSlider(GameObject& o, float value) {
  auto* s = o.getComponent<Slider>();
  if (!s || !acceptsPointer(o)) return false;
  // The result tells whether the slider could be operated, not whether its value changed.
  s->setValueFromUser(value);
  return true;
}

bool UiSystem::setToggle(GameObject& o, bool on) {
  auto* t = o.getComponent<Toggle>();
  if (!t || !acceptsPointer(o)) return false;
  t->setIsOn(on);
  return true;
}

// ---- Layout and hit testing ----------------------------------------------------------------

std::optional<Rect> UiSystem::screenRect(const GameObject& object) const {
  ensureLayout(object.scene());
  // The chain from the root canvas down to the object.
  std::vector<const GameObject*> chain;
  const GameObject* root = nullptr;
  for (const GameObject* o = &object; o; o = o->transform().parentObject()) {
    chain.push_back(o);
    // No break here: a higher canvas overwrites a lower one, so root ends as the topmost canvas.
    // Anything above it is then trimmed off the chain.
    if (o->getComponent<Canvas>()) root = o;
  }
  if (!root) return std::nullopt;
  while (chain.back() != root) chain.pop_back();
  const Canvas& canvas = *root->getComponent<Canvas>();
  Frame f = canvasFrame(*root, canvas, layoutArea());
  // The chain runs from object to root, so it is read backwards; the first step is skipped because
  // f already is the root's frame.
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) f = childFrame(**it, f);
  return scaled(f.rect, canvasScale(canvas));
}

GameObject* UiSystem::raycast(Vec2 screenPoint) const {
  if (!Engine::exists() || !engine().hasScene()) return nullptr;
  ensureLayout(engine().scene());
  GameObject* hit = nullptr;
  for (GameObject* root : rootCanvases(engine().scene(), false)) {
    const Canvas& canvas = *root->getComponent<Canvas>();
    // Frames are in canvas units, so the point is brought to them: at a scale of 2, pixel (400,
    // 300) is tested as (200, 150).
    const Vec2 p = screenPoint / canvasScale(canvas);
    const Frame f = canvasFrame(*root, canvas, layoutArea());
    // walk visits only what is below the root, so the root is tested here, first, and any child
    // hit replaces it.
    if (isPointerTarget(*root) && f.rect.contains(p)) hit = root;
    auto visit = [&](GameObject& o, const Frame& frame) {
      if (isPointerTarget(o) && frame.rect.contains(p)) hit = &o;  // later ones draw on top
    };
    walk(*root, f, false, false, visit);
  }
  return hit;
}

GameObject* UiSystem::widgetAt(Vec2 screenPoint) const {
  // Climbs from the hit object, so a press on a label inside a button reaches the button.
  for (GameObject* o = raycast(screenPoint); o; o = o->transform().parentObject())
    if (isWidget(*o)) return o;
  return nullptr;
}

void UiSystem::ensureLayout(Scene& scene) const {
  const LayoutStamp now{&scene, Time::frameCount()};
  if (laidOut_.scene == now.scene && laidOut_.frame == now.frame) return;
  const_cast<UiSystem*>(this)->layout(scene);
}

void UiSystem::layout(Scene& scene) {
  laidOut_ = {&scene, Time::frameCount()};
  // Clearing the mark keeps a headless run from laying out again each frame for elements that are
  // already placed.
  if (CanvasList* list = scene.findSystem<CanvasList>()) list->clearNewElements();
  // Inactive canvases and objects are included, so their transforms are in step even while they
  // are switched off.
  for (GameObject* root : rootCanvases(scene, true)) {
    const Frame f = canvasFrame(*root, *root->getComponent<Canvas>(), layoutArea());
    auto visit = [](GameObject&, const Frame&) {};
    walk(*root, f, true, true, visit);
  }
}

// ---- Pointers ------------------------------------------------------------------------------

void UiSystem::followSlider(GameObject& o, Vec2 at) {
  auto* s = o.getComponent<Slider>();
  if (!s || !acceptsPointer(o)) return;
  auto r = screenRect(o);
  if (!r || r->width <= 0) return;
  // The pointer's place along the width: with the left edge at 100 and a width of 200, x = 150
  // gives 0.25. Beyond the edges the fraction falls outside 0..1.
  s->setNormalizedValueFromUser((at.x - r->x) / r->width);
}

void UiSystem::press(Pointer& p, Vec2 at) {
  p.position = at;
  p.dragging = false;
  p.pressed.reset();
  GameObject* w = widgetAt(at);
  // If the widget refuses the press, pressed stays unset and routePointers drops the pointer at
  // the end of the frame.
  if (w && pointerDown(*w)) {
    p.pressed = w->ref();
    // A slider jumps to the pressed point at once, without waiting for movement.
    followSlider(*w, at);
  }
}

void UiSystem::move(Pointer& p, Vec2 to) {
  // A button held still must not start a drag, since routePointers calls this every frame while
  // the mouse button is down.
  if (to == p.position) return;
  p.position = to;
  GameObject* w = p.pressed.get();
  if (!w || !acceptsPointer(*w)) return;
  if (!p.dragging) {
    p.dragging = true;
    dispatch(*w, EventTriggerType::BeginDrag);
  }
  dispatch(*w, EventTriggerType::Drag);
  followSlider(*w, to);
}

void UiSystem::release(Pointer& p, Vec2 at, bool canceled) {
  // The last stretch of movement is handled first, so a slider ends at the release point and a
  // move seen only now still counts as a drag.
  move(p, at);
  GameObject* w = p.pressed.get();
  // Unset before the handlers run; this also marks the pointer for removal in routePointers.
  p.pressed.reset();
  if (!w) return;
  pointerUp(*w);
  // A cancelled touch gets PointerUp but no click. A drag that ends over its own widget still
  // clicks.
  if (!canceled && widgetAt(at) == w) pointerClick(*w);
  if (p.dragging && acceptsPointer(*w)) dispatch(*w, EventTriggerType::EndDrag);
  p.dragging = false;
}

void UiSystem::hover(Vec2 at) {
  GameObject* now = widgetAt(at);
  GameObject* before = hovered_.get();
  if (now == before) return;
  hovered_ = Ref<GameObject>(now);
  // Leaving needs only an active object, so a widget disabled while hovered still gets its
  // PointerExit; entering needs one that accepts input.
  if (before && before->activeInHierarchy()) dispatch(*before, EventTriggerType::PointerExit);
  if (now && acceptsPointer(*now)) dispatch(*now, EventTriggerType::PointerEnter);
}

void UiSystem::routePointers(const Input& input) {
  // Finds the pointer with this id or adds one. The reference is for immediate use, since adding
  // another pointer may move the list's elements.
  auto pointer = [&](int id) -> Pointer& {
    for (Pointer& p : pointers_)
      if (p.id == id) return p;
    pointers_.push_back(Pointer{id, {}, {}, false});
    return pointers_.back();
  };
  // The mouse (left button).
  if (input.mousePresent()) {
    const Vec2 at = input.mousePosition();
    hover(at);
    // Down, held, up, in this order, so a press and release within one frame still make a whole
    // click.
    if (input.getMouseButtonDown(0)) press(pointer(-1), at);
    if (input.getMouseButton(0)) move(pointer(-1), at);
    if (input.getMouseButtonUp(0)) release(pointer(-1), at, false);
  }
  // Fingers.
  for (const Touch& t : input.touches()) {
    switch (t.phase) {
      case TouchPhase::Began: press(pointer(t.fingerId), t.position); break;
      case TouchPhase::Moved: move(pointer(t.fingerId), t.position); break;
      case TouchPhase::Stationary: break;
      case TouchPhase::Ended: release(pointer(t.fingerId), t.position, false); break;
      case TouchPhase::Canceled: release(pointer(t.fingerId), t.position, true); break;
    }
  }
  // Only pointers with a pressed widget live on to the next frame; releases and presses that
  // missed every widget end here.
  std::erase_if(pointers_, [](const Pointer& p) { return !p.pressed.isSet(); });
}

// ---- GUI pass ------------------------------------------------------------------------------

void UiSystem::collectDeviceEvents(const Input& input, std::vector<GuiEvent>& out) const {
  const Vec2 at = toGuiSpace(input.mousePosition());
  for (int b = 0; b < 3; ++b) {
    if (input.getMouseButtonDown(b)) out.push_back({GuiEventType::MouseDown, at, {}, b, Key::None});
  }
  const Vec2 d = input.mouseDelta();
  if (d != Vec2::zero()) {
    int held = -1;
    // Counts down so that the lowest held button wins: with buttons 0 and 2 down, the drag is
    // reported as button 0.
    for (int b = 2; b >= 0; --b)
      if (input.getMouseButton(b)) held = b;
    // GUI space has y pointing down, so a mouse delta of (3, 5) is sent as (3, -5).
    out.push_back({held >= 0 ? GuiEventType::MouseDrag : GuiEventType::MouseMove, at,
                   Vec2{d.x, -d.y}, held < 0 ? 0 : held, Key::None});
  }
  for (int b = 0; b < 3; ++b) {
    if (input.getMouseButtonUp(b)) out.push_back({GuiEventType::MouseUp, at, {}, b, Key::None});
  }
  if (input.mouseScrollDelta() != 0.0f)
    out.push_back({GuiEventType::ScrollWheel, at, {0.0f, input.mouseScrollDelta()}, 0, Key::None});
  // Stops before Mouse0 because the loops above report the mouse buttons.
  for (int k = 1; k < static_cast<int>(Key::Mouse0); ++k) {
    const Key key = static_cast<Key>(k);
    if (input.getKeyDown(key)) out.push_back({GuiEventType::KeyDown, at, {}, 0, key});
    if (input.getKeyUp(key)) out.push_back({GuiEventType::KeyUp, at, {}, 0, key});
  }
}

void UiSystem::beginFrame(Engine& engine) {
  // Tried every frame until an Input module is found, then never again. The test captures this
  // object, so it must not be called after the UI system is gone.
  if (toldInput_) return;
  if (Input* input = engine.findModule<Input>()) {
    input->setTouchClaimTest([this](Vec2 p) { return widgetAt(p) != nullptr; });
    toldInput_ = true;
  }
}

void UiSystem::gui(Engine& engine) {
  std::vector<GuiEvent> events;
  // Takes the queue before any handler runs: events queued during this pass wait for the next one.
  // Without a scene the taken events are dropped.
  events.swap(queued_);
  immediate_.beginPass();
  if (!engine.hasScene()) return;
  Scene& scene = engine.scene();
  // With a window the widgets are drawn every frame. Headless, new elements are placed at
  // the end of the frame they joined, as with a window; after that the layout waits until
  // something reads a rect or hit-tests (ensureLayout). A simulation-only run places nothing
  // unasked: nobody sees the widgets.
  const CanvasList* canvases = scene.findSystem<CanvasList>();
  if (!engine.headless() || (!engine.simulationOnly() && canvases && canvases->hasNewElements()))
    layout(scene);
  std::vector<GuiEvent> all;
  if (const Input* input = engine.findModule<Input>()) {
    // Widgets react before the scene's GUI code sees the same input, so that code reads values the
    // widgets have already updated.
    routePointers(*input);
    collectDeviceEvents(*input, all);
  }
  all.insert(all.end(), events.begin(), events.end());

  auto send = [&](GuiEvent& e) {
    e.gui = &immediate_;
    immediate_.beginEvent(e.type);
    scene.gui(e, [this] { immediate_.resetState(); });
  };
  GuiEvent layoutEvent;
  layoutEvent.type = GuiEventType::Layout;
  send(layoutEvent);
  for (GuiEvent& e : all) send(e);
  GuiEvent repaint;
  repaint.type = GuiEventType::Repaint;
  send(repaint);
}

bool UiSystem::isHeld(const GameObject& o) const {
  if (!o.activeInHierarchy()) return false;
  for (const Ref<GameObject>& h : held_)
    if (h.get() == &o) return true;
  return false;
}

// held_ may list a widget once per press, so repeats are filtered; the order is that of the first
// presses.
std::vector<const GameObject*> UiSystem::heldWidgets() const {
  std::vector<const GameObject*> out;
  for (const Ref<GameObject>& h : held_)
    if (const GameObject* o = h.get(); o && o->activeInHierarchy() &&
                                       std::find(out.begin(), out.end(), o) == out.end())
      out.push_back(o);
  return out;
}

void UiSystem::sceneUnloading(Engine&, Scene&) {
  // The stamp must go as well: a new scene could get the old one's address within the same frame
  // and pass for already laid out.
  laidOut_ = {};
  immediate_.beginPass();
  // Presses, hover and queued events end with the scene without sending PointerUp or PointerExit.
  // Screen size, insets and the Input hook are kept.
  pointers_.clear();
  held_.clear();
  hovered_.reset();
  queued_.clear();
}

}  // namespace racer
