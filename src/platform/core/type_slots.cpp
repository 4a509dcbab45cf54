/*
 * Hands out slot numbers atomically, counting up from zero.
 */
#include "platform/core/type_slots.h"

#include <atomic>

namespace racer::detail {

size_t nextTypeSlot() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1);
}

}  // namespace racer::detail
