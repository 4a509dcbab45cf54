/*
 * Connects a spawned car's route tracker and computer driver to a circuit, tracker first, because
 * the driver is handed the tracker's target.
 */
#include "vehicle/vehicle_wiring.h"

#include "platform/core/errors.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/waypoint_circuit.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {

void wireSpawnedCar(GameObject& car, WaypointCircuit& circuit) {
  auto* tracker = car.getComponent<WaypointProgressTracker>();
  auto* driver = car.getComponent<CarAiControl>();
  RACER_ASSERT(tracker != nullptr);
  RACER_ASSERT(driver != nullptr);
  tracker->circuit = &circuit;
  // An existing target is kept, so wiring a car again does not create a second object.
  if (!tracker->target)
    tracker->target = &car.scene().createObject(car.name() + " Waypoint Target");
  driver->setTarget(tracker->target.get());
}

}  // namespace racer
