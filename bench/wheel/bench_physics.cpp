// What a physics step costs per car: reference cars cruising in gentle circles
// on a flat box floor and on a ~100 000-triangle track mesh, 1, 12 and 48 at a
// time. Each iteration is one engine frame holding exactly one fixed step
// (behaviours, wheel colliders, Bullet, write-back, contact events).
//
//   bench_physics --benchmark_counters_tabular=true
//
// us_per_car_step is the wall time of a step divided by the number of cars.
// BM_WheelModel times the tyre and spin model alone (Time = one wheel, one step).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/physics/reference_car.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/physics/wheel_model.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

struct BenchCar {
  GameObject* root;
  RigidBody* body;
  std::array<WheelCollider*, 4> wheels;
  float phase;
  Vec3 home;
};

// Cruise at about 12 m/s on a steady circle of about 25 m radius (a steady circle stays
// where it is however long the benchmark runs), with a slight weave on the wheel.
void drive(BenchCar& car, float time) {
  const float speed = Vec3::dot(car.body->velocity(), car.root->transform().forward());
  const float motor = speed < 12.0f ? 250.0f : 0.0f;
  const float steer = 6.0f + 0.5f * std::sin(time * 2.0f + car.phase);
  for (WheelCollider* w : car.wheels) {
    w->motorTorque = motor;
    w->brakeTorque = 0.0f;
  }
  car.wheels[0]->steerAngle = car.wheels[1]->steerAngle = steer;
}

void carsDriving(benchmark::State& state, bool onMesh) {
  const int count = int(state.range(0));
  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  Scene& scene = engine.newScene("Physics bench");
  if (onMesh) {
    buildTrackMesh(scene, 100000);
  } else {
    buildFlatFloor(scene, 480.0f);
  }
  // A 7 x 7 grid 55 m apart keeps the circles (about 50 m across) apart and on the ground.
  std::vector<BenchCar> cars;
  for (int i = 0; i < count; ++i) {
    const float x = float(i % 7 - 3) * 55.0f, z = float(i / 7 - 3) * 55.0f;
    const float ground = onMesh ? trackMeshHeight(x, z) : 0.0f;
    const Vec3 home{x, ground + ReferenceCar::kRideHeight + 0.05f, z};
    GameObject& root = buildReferenceCar(scene, home);
    cars.push_back({&root, root.getComponent<RigidBody>(), ReferenceCar::wheels(root), float(i), home});
  }
  float time = 0.0f;
  for (int i = 0; i < 100; ++i, time += 0.02f) {  // settle and get going
    for (BenchCar& car : cars) drive(car, time);
    engine.step();
  }

  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (BenchCar& car : cars) drive(car, time);
    engine.step();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    time += 0.02f;
  }
  const double carSteps = double(state.iterations()) * double(count);
  state.counters["cars"] = count;
  state.counters["us_per_car_step"] = seconds * 1e6 / carSteps;
  // Sanity: the cars should still be on their wheels, near where they started.
  int grounded = 0;
  float wander = 0.0f;
  for (const BenchCar& car : cars) {
    for (WheelCollider* w : car.wheels) grounded += w->isGrounded() ? 1 : 0;
    wander = std::max(wander, Vec3::distance(car.root->transform().position(), car.home));
  }
  state.counters["grounded_wheels"] = double(grounded) / double(4 * count);
  state.counters["max_wander_m"] = wander;
}

void BM_FlatFloor(benchmark::State& state) { carsDriving(state, false); }
void BM_TrackMesh(benchmark::State& state) { carsDriving(state, true); }
BENCHMARK(BM_FlatFloor)->Arg(1)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackMesh)->Arg(1)->Arg(12)->Arg(48)->Unit(benchmark::kMicrosecond);

// The tyre model alone: a driven wheel in a gentle slide.
void BM_WheelModel(benchmark::State& state) {
  WheelModel wheel;
  WheelModelSettings settings;
  settings.radius = 0.35f;
  wheel.setAngularVelocity(12.5f / 0.35f);
  WheelContact contact{2450.0f, 12.0f, 0.4f, 250.0f};
  for (auto _ : state) {
    const WheelStepResult r = wheel.stepGrounded(settings, {250.0f, 0.0f}, contact, 0.02f);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_WheelModel);

}  // namespace
}  // namespace racer

BENCHMARK_MAIN();
