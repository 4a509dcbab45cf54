#pragma once
// EngineModule: an engine-wide service (input, audio, UI, rendering) that joins
// the frame loop at fixed points. Modules are added to the Engine at start-up;
// game code reaches them with engine().module<T>().
namespace racer {

class Engine;
class Scene;

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  /// Start of the frame: poll devices, apply injected input, smooth the axes.
  virtual void beginFrame(Engine& /*engine*/) {}
  /// After the late updates: advance the audio model, move listeners, update particles.
  virtual void afterUpdate(Engine& /*engine*/) {}
  /// Draw the frame (windowed only; headless modules skip it).
  virtual void render(Engine& /*engine*/) {}
  /// The GUI pass: deliver pointer events to widgets and run immediate-mode GUI behaviours.
  virtual void gui(Engine& /*engine*/) {}
  /// End of the frame, after destruction: clear per-frame edges ("went down this frame").
  virtual void endFrame(Engine& /*engine*/) {}
  /// A new scene became active.
  virtual void sceneLoaded(Engine& /*engine*/, Scene& /*scene*/) {}
  /// The active scene is about to be unloaded.
  virtual void sceneUnloading(Engine& /*engine*/, Scene& /*scene*/) {}
};

}  // namespace racer
