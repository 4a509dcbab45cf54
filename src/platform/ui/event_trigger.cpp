#include "platform/ui/event_trigger.h"

#include "platform/scene/reflect.h"

namespace racer {

int EventTrigger::dispatch(EventTriggerType type) {
  // By index, over the entries present now: a handler may append entries.
  int ran = 0;
  const size_t count = triggers.size();
  for (size_t i = 0; i < count && i < triggers.size(); ++i) {
    if (triggers[i].eventID != type) continue;
    const Entry entry = triggers[i];  // a handler may change the list under us
    invokeAll(entry.callback);
    runListeners(entry.nativeCallbacks, "EventTrigger");
    ++ran;
  }
  return ran;
}

bool EventTrigger::has(EventTriggerType type) const {
  for (const Entry& e : triggers)
    if (e.eventID == type) return true;
  return false;
}

RACER_REFLECT_IMPL(EventTrigger)

}  // namespace racer
