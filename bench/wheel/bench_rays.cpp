// What one ray cast costs on a real track (Oval Speedway, colliders only) with twelve
// car-sized bodies on the road and the checkpoint gates, through the world's static
// triangle index and through Bullet's own ray test; and the static triangle index on its
// own (Oval Speedway and the largest track, Grand Tour), through its grid and through its
// hierarchy alone.
//
//   bench_rays [--benchmark_filter=...]
//
// Wheel: 0.7 m down from just above the road (what every wheel casts each step).
// Feeler: level, 3..18 m, one metre above the road in any heading; high feeler: the same
// 1.8 m above the road, where the opponents' assist casts them (they hardly ever hit).
// Time is per ray; the ray set is fixed and walked in a loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/game_registry.h"
#include "platform/math/quat.h"
#include "platform/math/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/static_ray_index.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "track/track_surface.h"

namespace racer {
namespace {

struct Ray {
  Vec3 from, dir;
  float reach;
};

/// Wheel, feeler and high feeler rays over random places on the road of `g`.
void makeRays(const TrackGeometry& g, std::vector<Ray>& wheelRays, std::vector<Ray>& feelerRays,
              std::vector<Ray>& highRays) {
  Random random(3);
  for (int i = 0; i < 4096; ++i) {
    const TrackSection s = g.sampleAt(random.range(0.0f, g.length));
    const Vec3 onRoad = s.centre + s.right * (random.range(-0.45f, 0.45f) * s.width);
    wheelRays.push_back({onRoad + Vec3{0, 0.4f, 0}, Vec3::down(), 0.7f});
    const Vec3 heading = Quat::angleAxis(random.range(0.0f, 360.0f), Vec3::up()) * Vec3::forward();
    const float reach = random.range(3.0f, 18.0f);
    feelerRays.push_back({onRoad + Vec3{0, 1, 0}, heading, reach});
    highRays.push_back({onRoad + Vec3{0, 1.8f, 0}, heading, reach});
  }
}

struct TrackWorld {
  StandardEngine engine{[] {
    registerGameTypes();
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Ray bench");
  std::vector<Ray> wheelRays, feelerRays, highRays;
  std::vector<RigidBody*> cars;

  TrackWorld() {
    GameObject& holder = scene.createObject("Track");
    holder.setActive(false);
    auto& surface = holder.addComponent<TrackSurface>();
    surface.buildVisuals = false;
    surface.track.set(engine.assets().get<TrackAsset>("Oval Speedway"));
    holder.setActive(true);
    const TrackGeometry& g = surface.track->geometry;
    // Twelve car-sized bodies in two rows on the road, and sixteen trigger gates.
    for (int i = 0; i < 12; ++i) {
      const TrackSection s = g.sampleAt(float(i / 2) * 9.0f);
      GameObject& car = scene.createObject("Car");
      car.transform().setPosition(s.centre + s.right * ((i % 2) ? 3.0f : -3.0f) + Vec3{0, 0.8f, 0});
      car.addComponent<BoxCollider>().size = Vec3{1.9f, 1.2f, 4.4f};
      auto& rb = car.addComponent<RigidBody>();
      rb.mass = 1200;
      rb.useGravity = false;
      cars.push_back(&rb);
    }
    for (int i = 0; i < 16; ++i) {
      const TrackSection s = g.sampleAt(g.length * float(i) / 16.0f);
      GameObject& gate = scene.createObject("Gate");
      gate.transform().setPosition(s.centre + Vec3{0, 2, 0});
      auto& box = gate.addComponent<BoxCollider>();
      box.size = Vec3{s.width + 6, 4, 0.5f};
      box.isTrigger = true;
    }
    engine.step();
    makeRays(g, wheelRays, feelerRays, highRays);
  }

  void useIndex(bool on) {
    PhysicsWorld& w = PhysicsWorld::get(scene);
    PhysicsWorld::Settings s = w.settings();
    s.rayIndex = on;
    w.setSettings(s);
  }
};

TrackWorld& world() {
  static TrackWorld w;
  return w;
}

/// kind: 0 wheel, 1 feeler, 2 high feeler.
void castRays(benchmark::State& state, bool index, int kind) {
  TrackWorld& w = world();
  w.useIndex(index);
  const bool feelers = kind > 0;
  const std::vector<Ray>& rays = kind == 0 ? w.wheelRays : (kind == 1 ? w.feelerRays : w.highRays);
  const PhysicsWorld& physics = PhysicsWorld::get(w.scene);
  const RigidBody* self = w.cars[0];
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const Ray& r = rays[i];
    i = (i + 1) & (rays.size() - 1);
    RaycastHit hit;
    hits += physics.raycast(r.from, r.dir, r.reach, hit, self, feelers) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_share"] = double(hits) / double(state.iterations());
}

/// A track's collision meshes (as TrackSurface hands them to its colliders) in a
/// StaticRayIndex of their own, and rays over its road.
struct TrackIndex {
  StaticRayIndex index;
  std::vector<Ray> wheelRays, feelerRays, highRays;

  explicit TrackIndex(const char* track) {
    const TrackAsset* asset = world().engine.assets().get<TrackAsset>(track);
    const TrackGeometry& g = asset->geometry;
    uint32_t owner = 0;
    for (const MeshData* part : {&g.road, &g.barriers, &g.embankments, &g.ground})
      index.addTriangles(part->positions.data(), part->positions.size(), part->indices.data(),
                         part->indices.size(), owner++);
    index.build();
    makeRays(g, wheelRays, feelerRays, highRays);
  }
};

TrackIndex& trackIndex(int which) {
  static TrackIndex oval("Oval Speedway"), grandTour("Grand Tour");
  return which == 0 ? oval : grandTour;
}

void castIndexRays(benchmark::State& state, bool grid, int kind) {
  const TrackIndex& t = trackIndex(int(state.range(0)));
  const std::vector<Ray>& rays = kind == 0 ? t.wheelRays : (kind == 1 ? t.feelerRays : t.highRays);
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const Ray& r = rays[i];
    i = (i + 1) & (rays.size() - 1);
    StaticRayIndex::Hit hit;
    const Vec3 to = r.from + r.dir * r.reach;
    hits +=
        (grid ? t.index.raycast(r.from, to, 1.0f, hit) : t.index.raycastTree(r.from, to, 1.0f, hit))
            ? 1
            : 0;
    benchmark::DoNotOptimize(hit);
  }
  const StaticRayIndex::GridInfo info = t.index.gridInfo();
  state.counters["hit_share"] = double(hits) / double(state.iterations());
  state.counters["grid_kb"] = double(info.bytes) / 1024.0;
  state.counters["cell_m"] = info.cellSize;
  state.counters["cells"] = double(info.cellsX) * double(info.cellsZ);
  state.counters["entries"] = double(info.entries);
  state.counters["wide"] = double(info.wideTriangles);
  state.SetLabel(state.range(0) == 0 ? "Oval Speedway" : "Grand Tour");
}

// Through the whole world (Bullet's ray test, or the world with its index) and through the
// index alone (hierarchy or grid), for each kind of ray: 0 wheel, 1 feeler, 2 high feeler.
BENCHMARK_CAPTURE(castRays, WheelRay_Bullet, false, 0);
BENCHMARK_CAPTURE(castRays, WheelRay_Index, true, 0);
BENCHMARK_CAPTURE(castRays, FeelerRay_Bullet, false, 1);
BENCHMARK_CAPTURE(castRays, FeelerRay_Index, true, 1);
BENCHMARK_CAPTURE(castRays, HighFeelerRay_Bullet, false, 2);
BENCHMARK_CAPTURE(castRays, HighFeelerRay_Index, true, 2);

BENCHMARK_CAPTURE(castIndexRays, IndexWheel_Tree, false, 0)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(castIndexRays, IndexWheel_Grid, true, 0)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(castIndexRays, IndexFeeler_Tree, false, 1)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(castIndexRays, IndexFeeler_Grid, true, 1)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(castIndexRays, IndexHighFeeler_Tree, false, 2)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(castIndexRays, IndexHighFeeler_Grid, true, 2)->Arg(0)->Arg(1);

}  // namespace
}  // namespace racer

BENCHMARK_MAIN();
