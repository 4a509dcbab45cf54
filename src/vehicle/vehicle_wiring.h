#pragma once
// Wiring of a car that is created at run time (race spawns, the test oval):
// the car templates cannot know the scene's route, so whoever spawns a car
// connects it here before its first frame.
namespace racer {

class GameObject;
class WaypointCircuit;

/// Points the car's WaypointProgressTracker at `circuit` and its CarAiControl at the
/// tracker's target, with driving on. A tracker without a target gets one first, an empty
/// top-level object named after the car plus " Waypoint Target" (as the tracker itself would
/// name it). The driver and tracker stay enabled or disabled as they were; the race decides
/// when they run. Asserts that the car carries a tracker and a computer driver.
void wireSpawnedCar(GameObject& car, WaypointCircuit& circuit);

}  // namespace racer
