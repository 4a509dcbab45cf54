#pragma once
// Hooks the audio layer into the engine's shared registries (platform_types.cpp,
// standard_modules.cpp).
namespace racer {
class Engine;
class TypeRegistry;
/// AudioSource, AudioListener and the AudioClip loader.
void registerAudioTypes(TypeRegistry& registry);
/// The audio model (AudioSystem): a device for windowed engines, silence for headless ones.
void installAudioModule(Engine& engine);
}  // namespace racer
