#pragma once
// StandardEngine: the Engine with every engine component type registered by name and the
// standard services installed (rendering when windowed, input, UI, widget drawing, audio,
// quality levels, resources, web links). The game, its tools and the tests run on it; the bare
// Engine below it runs the frame loop and knows none of these.
#include "platform/engine/engine.h"

namespace racer {

/// Registers the engine's own component types and asset loaders (idempotent).
/// Add a line there for every engine component type.
void registerPlatformTypes();

/// Adds the engine-wide services every run has (input, UI, audio, quality levels, ...);
/// each service adds one line there.
void installStandardModules(Engine& engine);

class StandardEngine : public Engine {
 public:
  explicit StandardEngine(Config config);
};

}  // namespace racer
