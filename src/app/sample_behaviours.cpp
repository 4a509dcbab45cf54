/*
 * Two small example behaviours, one greeting on a repeating timer and one counting runs in the
 * progress store, with the registration that makes them known by name.
 */
#include "app/sample_behaviours.h"

#include <cstdio>

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/scene/type_registry.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"

namespace racer {

namespace {
std::string seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", t);
  return buf;
}
}  // namespace

// The timer finds its method by this text, so it must match the name given to method() in
// registerSampleTypes.
void SampleGreeter::onStart() { invokeRepeating("SayHello", delay, period); }

void SampleGreeter::sayHello() {
  ++greetings;
  std::printf("[%s s] %s says %s (%d)\n", seconds(Time::timeAsDouble()).c_str(),
              gameObject().name().c_str(), greeting.c_str(), greetings);
}

void SampleRunCounter::onStart() {
  auto& store = context().store();
  // A key not stored yet reads as 0, so the first run is 1.
  int runs = store.getInt(key, 0) + 1;
  store.setInt(key, runs);
  std::printf("[%s s] %s: this is run %d (stored under \"%s\")\n",
              seconds(Time::timeAsDouble()).c_str(), gameObject().name().c_str(), runs, key.c_str());
}

RACER_REFLECT_IMPL(SampleGreeter)
RACER_REFLECT_IMPL(SampleRunCounter)

void registerSampleTypes() {
  auto& r = TypeRegistry::instance();
  // One type stands for both, as they are added together; this makes repeated calls harmless.
  if (r.find("SampleGreeter")) return;
  r.add<SampleGreeter>("SampleGreeter").method("SayHello", &SampleGreeter::sayHello);
  r.add<SampleRunCounter>("SampleRunCounter");
}

}  // namespace racer
