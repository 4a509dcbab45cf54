#pragma once
// Two small behaviours for the engine's sample scene ("Sample"): one uses a
// delayed call, the other counts runs in the save store.
#include <string>

#include "platform/scene/behaviour.h"

namespace racer {

/// Says hello `delay` seconds after the scene starts, then every `period` seconds.
class SampleGreeter : public Behaviour {
 public:
  float delay = 1.0f;   ///< first greeting after this much game time (s, >= 0)
  float period = 2.0f;  ///< time between later greetings (s, > 0)
  std::string greeting = "hello";
  int greetings = 0;    ///< how many were said (read by tests)

  template <class V>
  void reflect(V& v) {
    v("delay", delay)("period", period)("greeting", greeting);
  }
  RACER_REFLECT()

  void onStart() override;
  void sayHello();
};

/// Reads "Sample Runs" from the store, adds one and writes it back.
class SampleRunCounter : public Behaviour {
 public:
  std::string key = "Sample Runs";
  void onStart() override;

  template <class V>
  void reflect(V& v) {
    v("key", key);
  }
  RACER_REFLECT()
};

void registerSampleTypes();

}  // namespace racer
