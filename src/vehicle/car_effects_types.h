#pragma once
// Registers the engine sound and the car's small effect behaviours by name:
// CarAudio, SkidTrail, CarSelfRighting, Suspension, Mudguard, AnchorMount.
namespace racer {

class TypeRegistry;

void registerCarEffectsTypes(TypeRegistry& r);

}  // namespace racer
