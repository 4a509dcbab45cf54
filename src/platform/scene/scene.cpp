/*
 * Owns a scene's objects and drives their components from creation to destruction. Components are
 * created and enabled by awaken, behaviours then wait in a pending list for onStart, and the phase
 * functions call those that are started, active and enabled through one list per hook. Destruction
 * has two steps: destroy marks and queues, and endOfFrame runs the last callbacks and frees the
 * memory. Callbacks may add, disable or destroy things while these lists are being walked, so
 * loops go by index, entries are nulled or flagged first, and the lists are compacted later.
 */
#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/assets/asset_database.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"
#include "platform/scene/object_template.h"
#include "platform/time/time.h"

namespace racer {

Scene::Scene(std::string name, bool playing, AssetDatabase* assets)
    : name_(std::move(name)), playing_(playing), assets_(assets) {}

Scene::~Scene() {
  // Objects go first, while the systems still exist, since their last callbacks may use them. The
  // order list and the slots hold plain pointers into systems_, so they are emptied before the
  // owners.
  clear();
  systemOrder_.clear();
  systemSlots_.clear();
  systems_.clear();
}

// ---- Object storage ----------------------------------------------------------------------

GameObject& Scene::makeObject(std::string name, GameObject* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& object = *owned;
  // The object remembers its place in objects_, so destroyNow can remove it without a search.
  object.sceneIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  if (parent) {
    object.transform_.parent_ = Ref<GameObject>(parent);
    parent->transform_.children_.push_back(Ref<GameObject>(&object));
    // A new object under an inactive parent starts inactive in the hierarchy, so components added
    // to it get no callbacks yet.
    object.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(Ref<GameObject>(&object));
  }
  return object;
}

void Scene::addRoot(GameObject& object) { roots_.push_back(Ref<GameObject>(&object)); }

void Scene::removeRoot(GameObject& object) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it) {
    if (it->get() == &object) {
      roots_.erase(it);
      return;
    }
  }
}

size_t Scene::rootIndex(const GameObject& object) const {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (roots_[i].get() == &object) return i;
  return 0;
}

std::vector<GameObject*> Scene::roots() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  // Roots whose object is gone are left out. The result is a copy, so callers may create or
  // destroy roots while they walk it.
  for (const auto& r : roots_)
    if (GameObject* g = r.get()) out.push_back(g);
  return out;
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  GameObject& object = makeObject(std::move(name), parent);
  return object;
}

GameObject* Scene::find(std::string_view name) const {
  // An object marked for destruction is no longer found, even though it exists until the end of
  // the frame. The search follows storage order, which destroyNow changes when it fills gaps.
  for (const auto& o : objects_)
    if (o->name_ == name && !o->destroyRequested_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

GameObject* Scene::findIncludingInactive(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->name_ == name && !o->destroyRequested_) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::findWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o->tag_ == tag && !o->destroyRequested_ && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

// ---- Life cycle --------------------------------------------------------------------------

void Scene::reportFailure(Component& component, const char* what, const char* message) {
  Log::error("scene", std::string(component.typeName()) + "." + what + " on '" +
                          component.gameObject().name() + "': " + message);
}

void Scene::registerHooks(Behaviour& b) {
  // Each hook bit puts the behaviour in one list, so one with both update and GUI hooks is in two.
  // This happens once, at creation and whether enabled or not, so switching a behaviour off and on
  // keeps its place in the call order.
  uint32_t hooks = b.type_ ? b.type_->hooks : 0;
  if (hooks & kHookFixedUpdate) fixedList_.push_back(&b);
  if (hooks & kHookUpdate) updateList_.push_back(&b);
  if (hooks & kHookLateUpdate) lateList_.push_back(&b);
  if (hooks & kHookGui) guiList_.push_back(&b);
  if (hooks & kHookAnimatorIk) ikList_.push_back(&b);
}

void Scene::enableBehaviour(Behaviour& b) {
  // The flag pairs the callbacks: a second enable without a disable between them does nothing. It
  // is set before the call, so onEnable cannot set itself off again.
  if (b.enableNotified_) return;
  b.enableNotified_ = true;
  safeCall(b, "onEnable", [&] { b.onEnable(); });
  // onStart does not run here but in runPendingStarts. A behaviour switched off and on before that
  // is queued twice; the started_ test there drops the second entry.
  if (!b.started_) pendingStart_.push_back(Ref<Behaviour>(&b));
}

void Scene::disableBehaviour(Behaviour& b) {
  if (!b.enableNotified_) return;
  b.enableNotified_ = false;
  safeCall(b, "onDisable", [&] { b.onDisable(); });
}

void Scene::awakenComponent(Component& c) {
  if (c.created_ || c.destroyRequested_) return;
  // Set before onCreate runs, so that a callback which leads back to awaken does not create the
  // component twice.
  c.created_ = true;
  if (!c.type_) {
    Log::error("scene", "a component on '" + c.gameObject().name() +
                            "' has a type that was never registered; it gets no callbacks");
    return;
  }
  if (c.isBehaviour()) registerHooks(static_cast<Behaviour&>(c));
  safeCall(c, "onCreate", [&] { c.onCreate(); });
  // onCreate may have destroyed the component or deactivated its object, so both are tested again
  // before it is enabled.
  if (c.destroyRequested_ || !c.gameObject().activeInHierarchy()) return;
  if (c.isBehaviour()) {
    auto& b = static_cast<Behaviour&>(c);
    if (b.enabled_) enableBehaviour(b);
  } else {
    safeCall(c, "onActivated", [&] { c.onActivated(); });
  }
}

void Scene::awaken(GameObject& object) {
  // While deferAwaken_ is set this returns at once, so it has to be cleared before awakenAll can
  // have any effect.
  if (!playing_ || deferAwaken_ || object.destroyRequested_) return;
  // Components may add components or objects from their callbacks: index, don't iterate.
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (!object.activeInHierarchy()) return;  // a callback deactivated the object
    if (!c.created_) {
      awakenComponent(c);
    } else if (c.isBehaviour()) {
      // Already created, so this is a reactivation: onEnable runs again, but onCreate does not.
      auto& b = static_cast<Behaviour&>(c);
      if (b.enabled_) enableBehaviour(b);
    } else {
      safeCall(c, "onActivated", [&] { c.onActivated(); });
    }
  }
  for (size_t i = 0; i < object.transform_.childCount(); ++i) {
    Transform* child = object.transform_.child(i);
    // A child switched off itself stays asleep, with everything below it, until its own flag is
    // turned on.
    if (child && child->gameObject().activeSelf_) awaken(child->gameObject());
  }
}

void Scene::deactivateTree(GameObject& object) {
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    // A component that was never created got no activation callback, so it gets no deactivation
    // one either.
    if (!c.created_) continue;
    if (c.isBehaviour()) {
      disableBehaviour(static_cast<Behaviour&>(c));
    } else {
      safeCall(c, "onDeactivated", [&] { c.onDeactivated(); });
    }
  }
  for (size_t i = 0; i < object.transform_.childCount(); ++i) {
    Transform* child = object.transform_.child(i);
    if (child && child->gameObject().activeSelf_) deactivateTree(child->gameObject());
  }
}

void Scene::awakenAll() {
  if (!playing_) return;
  for (GameObject* root : roots())
    if (root->activeSelf_) awaken(*root);
}

void Scene::onComponentAttached(GameObject& object, Component& component) {
  if (!component.type_)
    Log::error("scene", "component added to '" + object.name() + "' is of an unregistered type");
  if (!playing_ || reading_ > 0) return;
  if (object.activeInHierarchy()) awakenComponent(component);
}

void Scene::onActiveChanged(GameObject& object, bool wasActiveInHierarchy) {
  if (!playing_ || reading_ > 0) return;
  bool now = object.activeInHierarchy();
  // Compares the state in the hierarchy, not the object's own flag: switching on a child of an
  // inactive parent changes nothing here. The caller passes the state from before the change.
  if (now == wasActiveInHierarchy) return;
  if (now)
    awaken(object);
  else
    deactivateTree(object);
}

void Scene::onParentChanged(GameObject& object, bool wasActiveInHierarchy) {
  onActiveChanged(object, wasActiveInHierarchy);
}

void Scene::onEnabledChanged(Behaviour& b) {
  // Before creation only the enabled_ flag counts; awakenComponent reads it later.
  if (!playing_ || !b.created_ || b.destroyRequested_) return;
  if (!b.gameObject().activeInHierarchy()) return;
  if (b.enabled_)
    enableBehaviour(b);
  else
    disableBehaviour(b);
}

// ---- Frame phases ------------------------------------------------------------------------

void Scene::runPendingStarts() {
  // An onStart may enable further behaviours, which form a new batch and start in this same call.
  // The limit of 64 rounds stops an endless chain; what is left waits for the next call.
  for (int guard = 0; guard < 64 && !pendingStart_.empty(); ++guard) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(pendingStart_);
    for (auto& ref : batch) {
      Behaviour* b = ref.get();
      // A behaviour that is inactive now is dropped from the queue, not kept. enableBehaviour
      // queues it again when it is next enabled.
      if (!b || b->started_ || b->destroyRequested_ || !b->isActiveAndEnabled()) continue;
      // Set before the call, so an onStart that throws is not tried again.
      b->started_ = true;
      safeCall(*b, "onStart", [&] { b->onStart(); });
    }
  }
}

namespace {
template <class F>
void forEachLive(std::vector<Behaviour*>& list, F&& fn) {
  // The count is fixed up front: behaviours added by a callback are first called in the next
  // phase. Going by index stays valid when the list grows, and destroyed entries read as null.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (b && b->started() && !b->destroyRequested() && b->isActiveAndEnabled()) fn(*b);
  }
}
}  // namespace

void Scene::fixedUpdate(float dt) {
  forEachLive(fixedList_, [&](Behaviour& b) { safeCall(b, "onFixedUpdate", [&] { b.onFixedUpdate(); }); });
  // Systems step after the behaviours, so they see what onFixedUpdate changed in this same step.
  for (SceneSystem* s : systemOrder_) s->fixedStep(*this, dt);
}

void Scene::update() {
  forEachLive(updateList_, [&](Behaviour& b) { safeCall(b, "onUpdate", [&] { b.onUpdate(); }); });
}

void Scene::lateUpdate() {
  forEachLive(lateList_, [&](Behaviour& b) { safeCall(b, "onLateUpdate", [&] { b.onLateUpdate(); }); });
}

void Scene::systemsFrameUpdate(float dt) {
  for (SceneSystem* s : systemOrder_) s->frameUpdate(*this, dt);
}

void Scene::animatorIk() {
  for (SceneSystem* s : systemOrder_) s->beforeAnimatorIk(*this);
  forEachLive(ikList_, [&](Behaviour& b) { safeCall(b, "onAnimatorIk", [&] { b.onAnimatorIk(0); }); });
  for (SceneSystem* s : systemOrder_) s->afterAnimatorIk(*this);
}

void Scene::gui(GuiEvent& event, const std::function<void()>& beforeEach) {
  // beforeEach runs only for behaviours that really get the call, as skipped entries do not reach
  // this function.
  forEachLive(guiList_, [&](Behaviour& b) {
    if (beforeEach) beforeEach();
    safeCall(b, "onGui", [&] { b.onGui(event); });
  });
}

void Scene::addInvocation(Behaviour& target, std::string_view method, double delay, double period) {
  // Refusing unknown names here lets runInvocationsAndRoutines use the method it looks up without
  // a null test.
  if (!target.type_ || !target.type_->findMethod(method)) {
    Log::error("scene", std::string(target.typeName()) + " on '" + target.gameObject().name() +
                            "' has no operation named '" + std::string(method) + "' to invoke");
    return;
  }
  invocations_.push_back({Ref<Behaviour>(&target), std::string(method),
                          Time::timeAsDouble() + std::max(0.0, delay), period, false});
}

// Entries are only flagged, since this may be called from an invoked method while the list is
// being walked.
void Scene::cancelInvocations(const Behaviour& target, std::string_view method) {
  for (auto& inv : invocations_)
    if (inv.target.get() == &target && (method.empty() || inv.method == method)) inv.cancelled = true;
}

bool Scene::hasInvocation(const Behaviour& target, std::string_view method) const {
  for (const auto& inv : invocations_)
    if (!inv.cancelled && inv.target.get() == &target && (method.empty() || inv.method == method))
      return true;
  return false;
}

void Scene::addRoutine(Behaviour& target, std::function<RoutineStep()> step) {
  // The first step comes in the next frame at the earliest, even if routines are still to run in
  // this one.
  routines_.push_back({Ref<Behaviour>(&target), std::move(step), Time::frameCount() + 1});
}

// Clearing the target marks the routine as finished. Erasing it here could destroy a step function
// that is still running.
void Scene::stopRoutines(const Behaviour& target) {
  for (auto& r : routines_)
    if (r.target.get() == &target) r.target.reset();
}

void Scene::runInvocationsAndRoutines() {
  const double now = Time::timeAsDouble();
  // Calls added by an invoked method lie beyond n and wait for the next run. They may also move
  // the vector, so entries are reached by index each time.
  const size_t n = invocations_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invocations_[i].cancelled || now < invocations_[i].due) continue;
    Behaviour* b = invocations_[i].target.get();
    if (!b || b->destroyRequested_) {
      invocations_[i].cancelled = true;
      continue;
    }
    // Copied because the invoked method may add calls, which can move the entry that holds the
    // name.
    std::string method = invocations_[i].method;
    if (invocations_[i].period > 0) {
      invocations_[i].due += invocations_[i].period;
      // Missed repeats are dropped, not made up for. With due 1.0, period 0.5 and now 2.2, the
      // step to 1.5 is still late, so the next call is due at 2.7.
      if (invocations_[i].due <= now) invocations_[i].due = now + invocations_[i].period;
    } else {
      // Flagged before the call, so hasInvocation already says no inside a one-time method.
      invocations_[i].cancelled = true;
    }
    const MethodInfo* m = b->type_->findMethod(method);
    safeCall(*b, method.c_str(), [&] { m->call(*b, {}); });
  }
  std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled; });

  const uint64_t frame = Time::frameCount();
  const size_t rn = routines_.size();
  for (size_t i = 0; i < rn; ++i) {
    // Routines added by a step go to the back of the deque, which leaves this one in place.
    Routine& routine = routines_[i];
    Behaviour* b = routine.target.get();
    if (!b || b->destroyRequested_) {
      routine.target.reset();
      continue;
    }
    // A routine pauses while its object is inactive and goes on later. Invocations have no such
    // test and run on inactive objects too.
    if (frame < routine.firstFrame || !b->gameObject().activeInHierarchy()) continue;
    // Done is the starting value so that a step that throws ends its routine.
    RoutineStep result = RoutineStep::Done;
    safeCall(*b, "routine", [&] { result = routine.step(); });
    if (result == RoutineStep::Done) routine.target.reset();
  }
  std::erase_if(routines_, [](const Routine& r) { return r.target.handle().empty() || !r.target.get(); });
}

// ---- Destruction -------------------------------------------------------------------------

void Scene::markDestroyed(GameObject& object) {
  // Marking the whole subtree at once stops phase callbacks and searches right away, while the
  // memory stays valid until the queue is worked off.
  object.destroyRequested_ = true;
  for (auto& c : object.components_) c->destroyRequested_ = true;
  for (size_t i = 0; i < object.transform_.childCount(); ++i)
    if (Transform* t = object.transform_.child(i)) markDestroyed(t->gameObject());
}

void Scene::destroy(GameObject& object, float delaySeconds) {
  // Nothing is marked yet: the object lives on as normal until its time comes. A delay of 2 asked
  // for at 10.0 takes effect at the first endOfFrame at or after 12.0.
  if (delaySeconds > 0) {
    delayedDestroys_.push_back({object.handle(), Time::timeAsDouble() + delaySeconds});
    return;
  }
  // A child of a marked object is marked too, so it is not queued separately.
  if (object.destroyRequested_) return;
  markDestroyed(object);
  destroyQueue_.push_back(object.handle());
}

void Scene::destroy(Component& component, float delaySeconds) {
  if (delaySeconds > 0) {
    delayedDestroys_.push_back({component.handle(), Time::timeAsDouble() + delaySeconds});
    return;
  }
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  destroyQueue_.push_back(component.handle());
}

void Scene::destroyImmediate(GameObject& object) {
  // Marking first makes a destroy call from the object's own last callbacks do nothing.
  markDestroyed(object);
  destroyNow(object);
}

namespace {
// Entries become null instead of being erased, because forEachLive may be walking the list and
// erasing would shift the entries after it.
void nullOut(std::vector<Behaviour*>& list, const Component* c) {
  for (auto& b : list)
    if (b == c) b = nullptr;
}
}  // namespace

void Scene::destroyComponentNow(Component& c) {
  if (c.created_ && playing_) {
    if (c.isBehaviour()) {
      // Does nothing if onEnable had no call before, so onDisable stays paired; onDestroy follows
      // for every created component.
      disableBehaviour(static_cast<Behaviour&>(c));
    } else if (c.gameObject().activeInHierarchy()) {
      safeCall(c, "onDeactivated", [&] { c.onDeactivated(); });
    }
    safeCall(c, "onDestroy", [&] { c.onDestroy(); });
  }
  if (c.isBehaviour()) {
    for (auto* list : {&fixedList_, &updateList_, &lateList_, &guiList_, &ikList_}) nullOut(*list, &c);
    listsDirty_ = true;
  }
  auto& comps = c.gameObject().components_;
  for (auto it = comps.begin(); it != comps.end(); ++it) {
    if (it->get() == &c) {
      // Erasing the owner frees the component, so c must not be used after this.
      comps.erase(it);
      break;
    }
  }
}

void Scene::destroyNow(GameObject& object) {
  // Callbacks first, for the whole subtree, while everything still exists.
  std::vector<GameObject*> subtree;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    subtree.push_back(&o);
    for (size_t i = 0; i < o.transform_.childCount(); ++i)
      if (Transform* t = o.transform_.child(i)) collect(t->gameObject());
  };
  collect(object);
  if (playing_) {
    // The whole tree is deactivated before the first onDestroy, so onDisable can still reach
    // components that have had no destruction callback.
    if (object.activeInHierarchy()) deactivateTree(object);
    for (GameObject* o : subtree)
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        if (c.created_) safeCall(c, "onDestroy", [&] { c.onDestroy(); });
      }
  }
  // Unlink from the parent or the roots.
  if (GameObject* parent = object.transform_.parentObject()) {
    // The link goes before the memory does, so the parent's child list keeps no entry for a freed
    // object.
    auto& siblings = parent->transform_.children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
      if (it->get() == &object) {
        siblings.erase(it);
        break;
      }
  } else {
    removeRoot(object);
  }
  for (GameObject* o : subtree) {
    for (auto& c : o->components_)
      if (c->isBehaviour())
        for (auto* list : {&fixedList_, &updateList_, &lateList_, &guiList_, &ikList_})
          nullOut(*list, c.get());
  }
  listsDirty_ = true;
  // Free the objects, children before parents.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* o = *it;
    // Components go while their object still exists, as they may refer to it when they are
    // destroyed.
    o->components_.clear();
    size_t index = o->sceneIndex_;
    if (index < objects_.size() && objects_[index].get() == o) {
      // The last object fills the gap, so removal needs no shifting. With five objects and index
      // 1, the one at 4 moves to 1 and its sceneIndex_ becomes 1.
      if (index != objects_.size() - 1) {
        std::swap(objects_[index], objects_.back());
        objects_[index]->sceneIndex_ = index;
      }
      objects_.pop_back();
    }
  }
}

void Scene::endOfFrame() {
  if (!delayedDestroys_.empty()) {
    const double now = Time::timeAsDouble();
    // destroy is called without a delay here, so it adds to destroyQueue_ and not to the list
    // being walked. Targets that fall due are therefore freed in this same call.
    for (auto& d : delayedDestroys_) {
      if (now < d.due) continue;
      // A target destroyed earlier by other means no longer resolves, and its entry is just
      // dropped.
      if (Object* o = ObjectTable::resolve(d.target)) {
        if (auto* g = dynamic_cast<GameObject*>(o))
          destroy(*g);
        else if (auto* c = dynamic_cast<Component*>(o))
          destroy(*c);
      }
      d.target = {};
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.target.empty(); });
  }
  // Destruction callbacks may destroy more; loop until the queue is empty.
  for (int guard = 0; guard < 64 && !destroyQueue_.empty(); ++guard) {
    std::vector<Handle> queue;
    // Swapping gives this round its own list, so callbacks can queue more without disturbing the
    // loop. After 64 rounds the rest waits for the next frame.
    queue.swap(destroyQueue_);
    for (Handle h : queue) {
      Object* o = ObjectTable::resolve(h);
      // A component queued on its own may have gone already with its object.
      if (!o) continue;
      if (auto* g = dynamic_cast<GameObject*>(o))
        destroyNow(*g);
      else if (auto* c = dynamic_cast<Component*>(o))
        destroyComponentNow(*c);
    }
  }
  // No phase is walking the lists at this point, so the nulls can be removed. The order of the
  // remaining behaviours is kept.
  if (listsDirty_) {
    for (auto* list : {&fixedList_, &updateList_, &lateList_, &guiList_, &ikList_})
      std::erase(*list, nullptr);
    listsDirty_ = false;
  }
  for (SceneSystem* s : systemOrder_) s->endOfFrame(*this);
}

void Scene::clear() {
  // Waiting calls, routines and starts are dropped, not run.
  invocations_.clear();
  routines_.clear();
  pendingStart_.clear();
  delayedDestroys_.clear();
  for (GameObject* root : roots()) {
    // destroyNow takes each root out of roots_, which is why the loop runs over the copy that
    // roots() returns.
    if (!root->destroyRequested_) markDestroyed(*root);
    destroyNow(*root);
  }
  // Callbacks during the teardown may have queued more; those objects are freed with the rest
  // below.
  destroyQueue_.clear();
  for (auto* list : {&fixedList_, &updateList_, &lateList_, &guiList_, &ikList_}) list->clear();
  objects_.clear();
  roots_.clear();
}

}  // namespace racer
