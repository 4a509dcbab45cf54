#pragma once
// FNV-1a hashes of every racing car's state, one per frame: for each racer of the race manager
// in racer order, its pose and its body's velocity and angular velocity, bit for bit.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "race/race_manager.h"

namespace racer::test {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;

inline void fnvMix(uint64_t& h, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
}

/// The hash of the cars' state in the engine's current scene (kFnvOffset when it has no race).
inline uint64_t carStateHash(Engine& engine) {
  uint64_t h = kFnvOffset;
  GameObject* managerObject = engine.scene().find("Race Scene Manager");
  const auto* manager = managerObject ? managerObject->getComponent<RaceManager>() : nullptr;
  if (!manager) return h;
  for (const RacerInfo& info : manager->racerInfo) {
    const GameObject* car = info.racer.get();
    if (!car) continue;
    const Vec3 p = car->transform().position();
    const Quat q = car->transform().rotation();
    fnvMix(h, &p, sizeof p);
    fnvMix(h, &q, sizeof q);
    if (const auto* body = car->getComponent<RigidBody>()) {
      const Vec3 v = body->velocity(), w = body->angularVelocity();
      fnvMix(h, &v, sizeof v);
      fnvMix(h, &w, sizeof w);
    }
  }
  return h;
}

struct StateHashes {
  std::vector<uint64_t> frames;
  void operator()(Engine& engine) { frames.push_back(carStateHash(engine)); }
};

}  // namespace racer::test
