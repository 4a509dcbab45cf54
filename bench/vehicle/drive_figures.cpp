// Driving figures of the car templates, headless, printed (nothing is asserted):
//   - from rest at full throttle: time to 60 mph, top speed reached, whether it ever passed
//     its own top speed;
//   - braking from 60 mph to a stop: distance;
//   - skid pad: the largest steady cornering acceleration on a circle (g);
//   - the computer driver on the test oval: lap times over five laps, time off the track.
//
//   vehicle_drive_figures [--template "Player Car"] [--opponent "Opponent Car"] [--laps 5]
//                         [--pad-radius 40]
// DRIVE_TRACE=1 in the environment adds a line per braking step and per half second of the laps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/game_registry.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"
#include "track/track_asset.h"
#include "track/track_surface.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_user_control.h"
#include "support/test_track.h"
#include "vehicle/vehicle_wiring.h"
#include "vehicle/waypoint_circuit.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {
namespace {

constexpr float kG = 9.81f;
// The car controller reports mph while the rigid body gives m/s, so every mix of the two goes
// through this factor: 60 mph is about 26.8 m/s.
constexpr float kMph = CarController::kMphPerMps;

/// Calls move() every physics step with what `inputs` returns (steer, accel, footbrake, handbrake).
class ScriptedDriver : public Behaviour {
 public:
  struct Inputs {
    float steering = 0, accel = 0, footbrake = 0, handbrake = 0;
  };
  // Empty until a run assigns it, and the car gets no move() call while it is. The lambdas
  // assigned here capture locals of the run by reference, so the engine must not be stepped after
  // those locals are gone.
  std::function<Inputs()> inputs;
  float highestAfterMove = 0.0f;  ///< mph, the fastest the car left a move() (after its speed cap)
  void onFixedUpdate() override {
    if (!inputs) return;
    const Inputs in = inputs();
    CarController& car = *getComponent<CarController>();
    car.move(in.steering, in.accel, in.footbrake, in.handbrake);
    // Read straight after move(), before the physics step has acted on the car, so it can differ
    // from a speed read once engine.step() returns.
    highestAfterMove = std::max(highestAfterMove, car.currentSpeed());
  }
};

struct World {
  // The in-memory store keeps a run's progress data off the disk. The engine is declared before
  // the scene reference because members are initialised in that order and the scene comes out of
  // the engine.
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Drive Figures");

  // A missing template ends the whole program with code 1, so callers can use the returned
  // reference without a check.
  GameObject& spawn(const std::string& templateName, const Vec3& position, const Quat& rotation) {
    auto* tmpl = engine.assets().get<ObjectTemplate>(templateName);
    if (!tmpl) {
      std::fprintf(stderr, "no template '%s'\n", templateName.c_str());
      std::exit(1);
    }
    return scene.instantiate(*tmpl, position, rotation);
  }
  /// A template car driven by a ScriptedDriver instead of its own drivers.
  CarController& scriptedCar(const std::string& templateName, const Vec3& position,
                             ScriptedDriver*& driver) {
    GameObject& car = spawn(templateName, position, Quat::identity());
    // Each of these components may be absent from a template, but any that is present has to be
    // off, or it could command the car in the same steps as the script. CarController is not
    // optional: it is dereferenced unchecked below.
    if (auto* user = car.getComponent<CarUserControl>()) user->setEnabled(false);
    if (auto* ai = car.getComponent<CarAiControl>()) ai->setEnabled(false);
    if (auto* tracker = car.getComponent<WaypointProgressTracker>()) tracker->setEnabled(false);
    driver = &car.addComponent<ScriptedDriver>();
    return *car.getComponent<CarController>();
  }
  void step() { engine.step(); }
};

// Drops the height, so that distances and speeds are measured in the ground plane and suspension
// travel does not count.
Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }

void straightLine(const std::string& templateName) {
  World w;
  buildTiledFloor(w.scene, -50.0f, 50.0f, -50.0f, 2500.0f);
  buildDashboard(w.scene);
  ScriptedDriver* driver = nullptr;
  CarController& car = w.scriptedCar(templateName, {0.0f, 0.7f, -40.0f}, driver);
  // 50 steps of 0.02 s give the car one second to drop from its spawn height onto its wheels. The
  // driver has no inputs yet, so nothing is commanded meanwhile.
  for (int i = 0; i < 50; ++i) w.step();  // settle

  // The two times start at -1, which marks a speed not reached yet. It also makes the first
  // crossing stick, and it is what gets printed if the car never gets there.
  float t = 0.0f, t60 = -1.0f, maxMph = 0.0f;
  driver->inputs = [] { return ScriptedDriver::Inputs{0, 1, 0, 0}; };
  const float startZ = car.transform().position().z;
  float t100 = -1.0f;
  // 60 s at 50 steps a second. The clock is counted by hand at 0.02 s a step, so the times hold
  // only while one engine step is one physics step of that length.
  for (int i = 0; i < 60 * 50; ++i) {
    w.step();
    t += 0.02f;
    const float mph = car.currentSpeed();
    maxMph = std::max(maxMph, mph);
    if (t60 < 0.0f && mph >= 60.0f) t60 = t;
    if (t100 < 0.0f && mph >= 100.0f) t100 = t;
  }
  // The car spawns unrotated, facing +Z, so the difference in z is the distance run; sideways
  // drift is left out.
  const float ranFor = car.transform().position().z - startZ;
  std::printf("%s: top speed setting %.0f mph\n", templateName.c_str(), car.maxSpeed());
  std::printf("  0-60 mph            %.2f s\n", t60);
  std::printf("  0-100 mph           %.2f s\n", t100);
  std::printf("  highest speed (60 s) %.2f mph leaving Move (the cap), %.2f mph after a physics "
              "step, %.0f m run\n",
              driver->highestAfterMove, maxMph, ranFor);

}

void braking(const std::string& templateName) {
  // A fresh car to 60 mph, then full brake until it stops rolling forwards.
  World b;
  ScriptedDriver* driver = nullptr;
  buildTiledFloor(b.scene, -50.0f, 50.0f, -50.0f, 1000.0f);
  buildDashboard(b.scene);
  CarController& car2 = b.scriptedCar(templateName, {0.0f, 0.7f, -40.0f}, driver);
  auto* body = car2.getComponent<RigidBody>();
  for (int i = 0; i < 50; ++i) b.step();
  bool braking = false;
  // Captures the flag by reference: setting it to true below switches from full throttle to full
  // brake at the next physics step. The footbrake is given as a negative number, -1 being full.
  driver->inputs = [&] {
    return braking ? ScriptedDriver::Inputs{0, 0, -1, 0} : ScriptedDriver::Inputs{0, 1, 0, 0};
  };
  while (car2.currentSpeed() < 60.0f) b.step();
  braking = true;
  const Vec3 from = car2.transform().position();
  // The speed at which braking really begins. It lies a little over 60 because the run-up ends on
  // a whole step, and the mean deceleration is worked out from this value.
  const float fromMph = car2.currentSpeed();
  float brakeTime = 0.0f, peakDecel = 0.0f, lastV = body->velocity().length();
  // The forward part of the velocity is tested because the plain speed is never negative and could
  // not tell rolling backwards from rolling on. The 20 s limit ends the run for a car that does
  // not stop.
  while (Vec3::dot(body->velocity(), car2.transform().forward()) > 0.0f && brakeTime < 20.0f) {
    b.step();
    brakeTime += 0.02f;
    const float v = body->velocity().length();
    // Speed lost in one step over the step's length: a drop of 0.2 m/s in 0.02 s is 10 m/s², about
    // 1.02 g.
    peakDecel = std::max(peakDecel, (lastV - v) / 0.02f);
    if (std::getenv("DRIVE_TRACE")) {
      std::printf("    t=%.2f v=%.1f mph decel=%.2f g slips", brakeTime, v * kMph, (lastV - v) / 0.02f / kG);
      for (const auto& wc : car2.wheelColliders) {
        WheelHit h;
        wc->getGroundHit(h);
        std::printf(" %.2f", h.forwardSlip);
      }
      std::printf("\n");
    }
    lastV = v;
  }
  // Straight line from the braking point to the stop, so a car that swerves shows less than the
  // path it drove.
  const float dist = (car2.transform().position() - from).length();
  std::printf("  braking %.1f-0 mph   %.1f m in %.2f s (mean %.2f g, peak %.2f g)\n", fromMph, dist,
              brakeTime, (fromMph / kMph) / brakeTime / kG, peakDecel / kG);
}

void skidPad(const std::string& templateName, float radius) {
  World w;
  buildTiledFloor(w.scene, -radius - 60.0f, radius + 60.0f, -radius - 60.0f, radius + 60.0f);
  buildDashboard(w.scene);
  // Drive clockwise round (0, 0, 0): start at (-radius, 0) heading +Z.
  ScriptedDriver* driver = nullptr;
  CarController& car = w.scriptedCar(templateName, {-radius, 0.7f, 0.0f}, driver);
  auto* body = car.getComponent<RigidBody>();
  for (int i = 0; i < 50; ++i) w.step();

  // Rises by 0.25 mph per second, slow enough for each speed to be nearly steady. Over the 240 s
  // limit it goes from 15 to 75 mph.
  float wanted = 15.0f;  // mph, ramped up slowly
  driver->inputs = [&] {
    const Vec3 p = flat(car.transform().position());
    // Pure pursuit of a point 8 m further round the circle.
    const float angle = std::atan2(p.z, -p.x) + 8.0f / radius;
    // The angle is 0 at (-radius, 0) and grows towards +Z. With a radius of 40 the first aim is at
    // 8 / 40 = 0.2 rad, the point (-39.2, 7.9).
    const Vec3 aim{-radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
    // The aim is lifted to the car's own height, so that a height difference does not leak into
    // the bearing when the body pitches or rolls.
    const Vec3 local = car.transform().inverseTransformPoint(aim + Vec3{0, p.y, 0});
    const float bearing = std::atan2(local.x, local.z) * mathf::kRad2Deg;
    // Positive is to the right of the nose. At the start of a 40 m circle the bearing is about 5.7
    // degrees, which gives 0.46 of full steering; from 12.5 degrees on it is full lock.
    const float steer = mathf::clamp(bearing * 0.08f, -1.0f, 1.0f);
    const float err = wanted - car.currentSpeed();
    const float accel = mathf::clamp(err * 0.3f, -1.0f, 1.0f);
    // One signed demand is split into two pedals: the positive part goes to the throttle, the
    // negative part to the footbrake with its sign kept. At 1 mph too fast the footbrake gets
    // -0.3.
    return ScriptedDriver::Inputs{steer, std::max(accel, 0.0f), std::min(accel, 0.0f), 0};
  };
  float best = 0.0f, bestMph = 0.0f;
  std::vector<float> window;  // lateral accelerations over the last second on the line
  for (int i = 0; i < 240 * 50; ++i) {
    w.step();
    wanted += 0.25f * 0.02f;
    const Vec3 p = flat(car.transform().position());
    const float error = p.length() - radius;
    const float v = flat(body->velocity()).length();
    // Speed times yaw rate, which equals v²/r on a steady circle: 20 m/s at 0.5 rad/s is 10 m/s²,
    // about 1.02 g.
    const float lateral = v * std::fabs(body->angularVelocity().y);
    // A sample counts only within 1 m of the circle and 2 mph of the wanted speed. A single miss
    // empties the window, so a full one is 50 steps in a row, one unbroken second.
    if (std::fabs(error) < 1.0f && std::fabs(wanted - car.currentSpeed()) < 2.0f) {
      window.push_back(lateral);
      if (window.size() > 50) window.erase(window.begin());
      if (window.size() == 50) {
        float sum = 0.0f;
        for (float a : window) sum += a;
        // Comparing means over a second keeps a short spike in yaw rate from setting the figure.
        // Without one full window the result stays 0.
        if (sum / 50.0f > best) {
          best = sum / 50.0f;
          bestMph = car.currentSpeed();
        }
      }
    } else {
      window.clear();
    }
    // Applies to running wide and to cutting inside alike. Between 1 m and 8 m off, the car may
    // still come back and start a new window.
    if (std::fabs(error) > 8.0f) break;  // it can no longer hold the circle
  }
  std::printf("  skid pad r=%.0f m    %.2f g steady (at %.1f mph)\n", radius, best / kG, bestMph);
}

void ovalLaps(const std::string& templateName, int laps) {
  World w;
  TestOval oval = buildTestOval(w.scene);
  GameObject& car = w.spawn(templateName, oval.gridPosition(0), oval.gridRotation());
  if (auto* user = car.getComponent<CarUserControl>()) user->setEnabled(false);
  // Set before the car is wired to the circuit, and the computer driver and the tracker are
  // enabled only after that, so they do not run without a route. The track runs below keep the
  // same order.
  car.getComponent<CarController>()->playerCar = false;
  wireSpawnedCar(car, *oval.circuit);
  car.getComponent<CarAiControl>()->setEnabled(true);
  car.getComponent<WaypointProgressTracker>()->setEnabled(true);
  CarController& cc = *car.getComponent<CarController>();

  float t = 0.0f, lastLapTime = 0.0f, offTrack = 0.0f, worstOffset = 0.0f, topMph = 0.0f;
  // Distance covered since the spawn, added up step by step, because the route distance itself
  // starts again every lap.
  float travelled = 0.0f, lastD = oval.routeDistance(car.transform().position());
  int lap = 0;
  std::printf("computer driver, %s on the test oval (%.0f m lap):\n", templateName.c_str(),
              oval.length());
  while (lap < laps && t < 600.0f) {
    w.step();
    t += 0.02f;
    const Vec3 p = car.transform().position();
    float d = oval.routeDistance(p);
    float delta = d - lastD;
    // Undoes the jump at the lap line. On a 1000 m lap, going from 999 to 2 gives -997, and adding
    // the length makes it 3. The next line does the same for a car rolling back over the line.
    // This holds while a step covers less than half a lap.
    if (delta < -oval.length() * 0.5f) delta += oval.length();
    if (delta > oval.length() * 0.5f) delta -= oval.length();
    travelled += delta;
    lastD = d;
    worstOffset = std::max(worstOffset, std::fabs(oval.lateralOffset(p)));
    if (!oval.onTrack(p, 1.0f)) offTrack += 0.02f;
    topMph = std::max(topMph, cc.currentSpeed());
    // The step number is recovered by rounding, since the summed float time is not exact; every
    // 25th step is half a second.
    if (std::getenv("DRIVE_TRACE") && int(t / 0.02f + 0.5f) % 25 == 0)
      std::printf("    t=%.1f d=%.0f offset=%.2f mph=%.1f accel=%.2f brake=%.2f steer=%.1f\n", t, d,
                  oval.lateralOffset(p), cc.currentSpeed(), cc.accelInput(), cc.brakeInput(),
                  cc.currentSteerAngle());
    // Laps are whole route lengths counted from the grid slot, not crossings of a start line, so
    // the first one includes the standing start.
    if (travelled >= oval.length() * float(lap + 1)) {
      ++lap;
      std::printf("  lap %d  %.2f s\n", lap, t - lastLapTime);
      lastLapTime = t;
    }
  }
  std::printf("  %d laps in %.2f s, top %.1f mph, widest %.2f m off the centreline "
              "(lane half-width %.1f m), %.2f s with the car's centre within 1 m of a wall\n",
              lap, t, topMph, worstOffset, oval.layout.laneWidth * 0.5f, offTrack);
}

/// The computer driver alone (no opponent assist) on a shipped track: `cars` cars from the grid.
struct TrackResult {
  int lapsDone = 0;
  int stops = 0;
  // Kept as a sum rather than a mean, so that results of several runs can be added and divided
  // once by all their laps.
  float lapTimeSum = 0;
};

// A negative cautiousFactor keeps the template's own value. An unknown track name gives an empty
// result, with no laps, and prints nothing.
TrackResult trackLaps(const std::string& templateName, const std::string& trackName, int laps,
                      int cars, float cautiousFactor, int firstSlot = 0, bool quiet = false) {
  World w;
  auto* track = w.engine.assets().get<TrackAsset>(trackName);
  if (!track) return {};
  GameObject& trackObject = w.scene.createObject("Track");
  // The object stays inactive while the track and the two build switches are set, so the surface
  // becomes active with its final settings and without scenery or visuals.
  trackObject.setActive(false);
  auto& surface = trackObject.addComponent<TrackSurface>();
  surface.track.set(track);
  surface.buildScenery = false;
  surface.buildVisuals = false;
  trackObject.setActive(true);
  const TrackGeometry& g = track->geometry;
  GameObject& circuitObject = w.scene.createObject("Route");
  // Waypoints are created as children in route order, and the list below is filled by child index,
  // so both loops must keep that order.
  for (size_t i = 0; i < g.route.size(); ++i) {
    GameObject& wp = w.scene.createObject("Waypoint " + std::to_string(i), &circuitObject);
    wp.transform().setPosition(g.route[i]);
  }
  auto& circuit = circuitObject.addComponent<WaypointCircuit>();
  for (size_t i = 0; i < g.route.size(); ++i)
    circuit.waypointList.items.push_back(circuitObject.transform().child(i)->gameObject().ref());
  circuit.cachePositionsAndDistances();

  struct Racer {
    GameObject* car;
    WaypointProgressTracker* tracker;
    std::vector<float> lapTimes;
    // slowFor is the length of the current spell below 3 mph and goes back to 0 as soon as the car
    // is faster.
    float lapStart = 0, slowFor = 0;
    int stops = 0;
  };
  std::vector<Racer> racers;
  // Starts at firstSlot and stops at the end of the grid, so fewer cars than asked for may line
  // up.
  for (int k = firstSlot; k < firstSlot + cars && k < int(g.grid.size()); ++k) {
    GameObject& car = w.spawn(templateName, g.grid[size_t(k)].position + Vec3{0, 0.7f, 0},
                              g.grid[size_t(k)].rotation);
    car.setName("Car " + std::to_string(k));
    if (auto* user = car.getComponent<CarUserControl>()) user->setEnabled(false);
    car.getComponent<CarController>()->playerCar = false;
    wireSpawnedCar(car, circuit);
    auto* ai = car.getComponent<CarAiControl>();
    if (cautiousFactor >= 0.0f) ai->cautiousSpeedFactor = cautiousFactor;
    // Reads the value back, so that the heading printed later shows the factor in use even when
    // the caller passed a negative one. Later cars of the same template then get that same value
    // set explicitly.
    cautiousFactor = ai->cautiousSpeedFactor;
    ai->setEnabled(true);
    auto* tracker = car.getComponent<WaypointProgressTracker>();
    tracker->setEnabled(true);
    racers.push_back({&car, tracker, {}});
  }
  w.step();
  // Falls back to the length stored with the track when the circuit has none, which also keeps the
  // lap division below from dividing by zero.
  const float loop = circuit.length() > 0 ? circuit.length() : g.length;
  constexpr float kStop = 3.0f;     // s below 3 mph that count as a stop
  constexpr float kGiveUp = 15.0f;  // s below 3 mph after which a car counts as stuck for good
  float t = 0;
  bool done = false;
  while (!done && t < 200.0f * float(laps)) {
    w.step();
    t += 0.02f;
    // Assumed finished until some car objects: one that still has laps to do and has not been slow
    // for 15 s. A stuck car therefore does not hold up the run, but counts again if it gets
    // moving.
    done = true;
    for (Racer& r : racers) {
      const CarController& cc = *r.car->getComponent<CarController>();
      const float mph = cc.currentSpeed();
      const float before = r.slowFor;
      r.slowFor = mph < 3.0f ? r.slowFor + 0.02f : 0.0f;
      // Counts only the step at which the spell passes 3 s, so one standstill of 10 s is one stop,
      // not hundreds.
      if (before < kStop && r.slowFor >= kStop) ++r.stops;
      // Whole loops of tracker progress: 2050 m on a 1000 m loop is 2. A lap time is stored when
      // this exceeds the number already stored, up to the laps asked for.
      const int lap = int(r.tracker->progressDistance / loop);
      if (lap > int(r.lapTimes.size()) && int(r.lapTimes.size()) < laps) {
        r.lapTimes.push_back(t - r.lapStart);
        r.lapStart = t;
      }
      if (int(r.lapTimes.size()) < laps && r.slowFor < kGiveUp) done = false;
      if (std::getenv("DRIVE_TRACE") && &r == &racers[0] && int(t / 0.02f + 0.5f) % 25 == 0) {
        const Vec3 p = r.car->transform().position();
        float best = 1e9f;
        const TrackSection* near = nullptr;
        for (const TrackSection& sec : g.sections)
          if ((sec.centre - p).sqrLength() < best) best = (sec.centre - p).sqrLength(), near = &sec;
        // Signed distance from the centre of the nearest section, positive to its right, to be
        // read against the half width printed beside it.
        const float across = near ? Vec3::dot(p - near->centre, near->right) : 0.0f;
        std::printf(
            "    t=%.1f progress=%.0f mph=%.1f accel=%.2f brake=%.2f steer=%.1f across=%.1f "
            "(half width %.1f) curvature=%.4f\n",
            t, r.tracker->progressDistance, mph, cc.accelInput(), cc.brakeInput(),
            cc.currentSteerAngle(), across, near ? near->width * 0.5f : 0.f,
            near ? near->curvature : 0.f);
      }
    }
  }
  TrackResult result;
  if (!quiet)
    std::printf("computer driver alone, %s on %s (%.0f m), caution factor %.2f, %d cars:\n",
                templateName.c_str(), trackName.c_str(), loop, cautiousFactor, cars);
  for (const Racer& r : racers) {
    if (!quiet) {
      std::printf("  %s:", r.car->name().c_str());
      for (float lt : r.lapTimes) std::printf(" %.1f", lt);
      std::printf("  (stopped %d times%s)\n", r.stops, r.slowFor >= kGiveUp ? ", stuck at the end" : "");
    }
    result.lapsDone += int(r.lapTimes.size());
    result.stops += r.stops;
    for (float lt : r.lapTimes) result.lapTimeSum += lt;
  }
  return result;
}

}  // namespace
}  // namespace racer

int main(int argc, char** argv) {
  using namespace racer;
  std::string player = "Player Car", opponent = "Opponent Car";
  int laps = 5;
  float padRadius = 40.0f;
  // Options come in pairs of name and value. A last name without a value is ignored, and so is a
  // pair with an unknown name.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--template")) player = argv[i + 1];
    else if (!std::strcmp(argv[i], "--opponent")) opponent = argv[i + 1];
    else if (!std::strcmp(argv[i], "--laps")) laps = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--pad-radius")) padRadius = float(std::atof(argv[i + 1]));
  }
  registerGameTypes();
  // ScriptedDriver belongs to this program and is not among the game's own types, so it is
  // registered here, before the first run adds it to a car. The lookup avoids registering it
  // twice.
  if (!TypeRegistry::instance().find("ScriptedDriver"))
    TypeRegistry::instance().add<ScriptedDriver>("ScriptedDriver");
  straightLine(player);
  braking(player);
  skidPad(player, padRadius);
  ovalLaps(opponent, laps);
  ovalLaps(player, laps);
  // DRIVE_TRACK replaces the four-car runs at the end: "all" gives a summary for each track, any
  // other value is taken as a track name and driven for one lap by one car.
  if (const char* only = std::getenv("DRIVE_TRACK")) {
    if (std::string(only) == "all") {
      // One car at a time from each of the first four grid slots, two laps each.
      for (const char* track : {"Oval Speedway", "Harbour Circuit", "Hill Loop", "Grand Tour"}) {
        TrackResult sum;
        // Four slots of two laps each make the 8 in the printed line. The mean is over laps
        // completed, so a car that gets stuck adds only the laps it finished.
        for (int slot = 0; slot < 4; ++slot) {
          TrackResult r = trackLaps(opponent, track, 2, 1, -1.0f, slot, true);
          sum.lapsDone += r.lapsDone;
          sum.stops += r.stops;
          sum.lapTimeSum += r.lapTimeSum;
        }
        std::printf("%s: %d/8 laps, %d stops, mean lap %.1f s\n", track, sum.lapsDone, sum.stops,
                    sum.lapsDone ? sum.lapTimeSum / float(sum.lapsDone) : 0.0f);
      }
    } else {
      trackLaps(opponent, only, 1, 1, -1.0f);
    }
    return 0;
  }
  // Four opponents together on each shipped track, with their authored caution and with the
  // opponent assist's usual value on a clear road (0.5); the assist itself is not here.
  for (const char* track : {"Oval Speedway", "Harbour Circuit", "Hill Loop", "Grand Tour"})
    for (float factor : {-1.0f, 0.5f}) trackLaps(opponent, track, 3, 4, factor);
  return 0;
}
