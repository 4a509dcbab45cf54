/*
 * Keeps one on/off flag for a top-down view and applies it to the cameras. The key read in
 * onUpdate() and the button entry added in onStart() both end in toggleView(), which flips the
 * flag and calls apply().
 */
#include "presentation/overhead_view.h"

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/ui/event_trigger.h"
#include "presentation/race_camera.h"

namespace racer {

RACER_REFLECT_IMPL(OverheadView)

void OverheadView::toggleView() {
  // Only switching on needs the car; the view can still be switched off after the car has gone.
  if (!on_ && !scene().find("Player")) return;  // nothing to look down on yet
  on_ = !on_;
  apply();
}

void OverheadView::apply() {
  // The rig's cameras are disabled as components below because RaceCamera sets their objects
  // active or inactive in its own update, which would undo a setActive made here.
  if (Camera* top = overheadCamera.get()) top->gameObject().setActive(on_);
  if (const auto* rig = getComponent<RaceCamera>())
    for (Camera* c : {rig->carCamera.get(), rig->helmetCamera.get()})
      if (c) c->setEnabled(!on_);
}

void OverheadView::onStart() {
  GameObject* button = scene().find("Top View Button");
  auto* trigger = button ? button->getComponent<EventTrigger>() : nullptr;
  if (!trigger) return;
  EventTrigger::Entry click;
  click.eventID = EventTriggerType::PointerClick;
  // The callback is stored in the button's trigger and may outlast this component, hence the Ref
  // and the check.
  click.nativeCallbacks.push_back([self = Ref<OverheadView>(this)] {
    if (self) self->toggleView();
  });
  trigger->triggers.push_back(std::move(click));
}

void OverheadView::onUpdate() {
  if (toggleKey != Key::None && Input::get().getKeyDown(toggleKey)) toggleView();
}

}  // namespace racer
