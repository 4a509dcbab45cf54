/*
 * Connects one car to the HUD widgets: key and button presses go in as nitro calls, and the car's
 * figures come out as text and slider values. onStart looks the widgets up by name and keeps
 * references to them; onUpdate then handles the nitro key and onLateUpdate calls refresh(), after
 * the frame's ordinary updates. Both wait for started_, and refresh() skips a read-out that was
 * not found or not asked for.
 */
#include "presentation/car_dashboard.h"

#include <cmath>

#include "platform/core/errors.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/number_format.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "vehicle/car_controller.h"

namespace racer {

namespace {

// Both checks use the same `what`, so the message is the same whether the object is absent or
// lacks the component.
template <class T>
T& requireNamed(Scene& scene, const char* objectName, const char* what) {
  GameObject& object = require(scene.find(objectName), what);
  return require(object.getComponent<T>(), what);
}

}  // namespace

void CarDashboard::onStart() {
  if (!car) car = getComponent<CarController>();
  CarController& c = require(car.get(), "the car of the dashboard");
  Scene& s = scene();
  if (GameObject* lobbyImage = s.find("Lobby Loading Image")) lobbyImage->setActive(false);
  if (c.playerCar) {
    if (s.find("Car Input")) {
      auto& trigger =
          requireNamed<EventTrigger>(s, "Nitro Button", "the \"Nitro Button\" event trigger");
      // The entries carry their authored bindings; the dashboard adds handlers so that a
      // press and a release always reach this car's nitro.
      EventTrigger::Entry on = c.nitroPress;
      EventTrigger::Entry off = c.nitroRelease;
      // A car built in code has no authored bindings: press and release still reach its nitro.
      Ref<CarController> target = car;
      if (on.callback.empty())
        on.nativeCallbacks.push_back([target] {
          // The trigger belongs to another object, so the handler holds a Ref and tests it at each
          // press instead of keeping a raw pointer to the car.
          if (CarController* cc = target.get()) cc->startNitro();
        });
      if (off.callback.empty())
        off.nativeCallbacks.push_back([target] {
          if (CarController* cc = target.get()) cc->stopNitro();
        });
      trigger.triggers.push_back(std::move(on));
      trigger.triggers.push_back(std::move(off));
    }
    nitroSlider_ = &requireNamed<Slider>(s, "Nitro Slider", "the \"Nitro Slider\" slider");
  }
  if (c.autoFindDistanceMetricText)
    requireNamed<Text>(s, "MPH Text", "the \"MPH Text\" label").text =
        c.speedType == SpeedType::Mph ? "MPH" : "KPH";
  if (c.autoFindSpeedText)
    speedText_ = &requireNamed<Text>(s, "Speed Text", "the \"Speed Text\" label");
  if (c.autoFindGearText) gearText_ = &requireNamed<Text>(s, "Gear Text", "the \"Gear Text\" label");
  if (c.autoFindRpmSlider)
    rpmSlider_ = &requireNamed<Slider>(s, "RPM Slider", "the \"RPM Slider\" slider");
  // Set last: a required widget that is missing ends onStart earlier, and the update methods then
  // stay idle.
  started_ = true;
}

void CarDashboard::onUpdate() {
  CarController* c = car.get();
  if (!started_ || !c || !c->playerCar) return;
  if (Input* input = context().findModule<Input>()) {
    if (input->getKeyDown(Key::N)) c->startNitro();
    if (input->getKeyUp(Key::N)) c->stopNitro();
  }
}

void CarDashboard::onLateUpdate() {
  if (started_) refresh();
}

void CarDashboard::refresh() {
  const CarController* c = car.get();
  if (!c) return;
  if (Slider* bar = nitroSlider_.get()) bar->setValue(c->nitroTank());
  if (Text* label = speedText_.get()) label->text = speedLabel(c->speed);
  if (Text* label = gearText_.get()) {
    // An empty gear label leaves the previous text standing.
    if (*c->gearLabel()) label->text = c->gearLabel();
  }
  if (Slider* bar = rpmSlider_.get()) {
    // Gear numbers count from zero, so 3 is the fourth gear. There a gear factor of 0.2 shows as
    // 0.7 and one of 0.9 as 0.
    if (c->speedType == SpeedType::Kph && c->gearNum() == 3)
      bar->setValue(0.9f - c->gearFactor());
    else
      bar->setValue(c->gearFactor());
  }
}

const std::string& CarDashboard::speedLabel(float speed) {
  const double rounded = std::round(double(speed));
  // Speeds of 87.2 and 87.4 both round to 87, so the second reuses the text; 87.6 makes a new one.
  // A speed that is not finite is formatted on each call and leaves the cache invalid, so the next
  // finite speed is formatted afresh.
  if (!speedLabelValid_ || !std::isfinite(rounded) || rounded != speedLabelValue_) {
    speedLabel_ = formatF0(speed);
    speedLabelValue_ = rounded;
    speedLabelValid_ = std::isfinite(rounded);
  }
  return speedLabel_;
}

RACER_REFLECT_IMPL(CarDashboard)

}  // namespace racer
