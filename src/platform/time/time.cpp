/*
 * Holds the single clock state behind every Time accessor, created on first use.
 */
#include "platform/time/time.h"

namespace racer {

Time::State& Time::state() {
  static State s;
  return s;
}

}  // namespace racer
