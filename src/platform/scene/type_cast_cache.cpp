/*
 * Numbers lookup types from zero in order of first use and stores answers by number, with gaps
 * left kUnknown.
 */
#include "platform/scene/type_cast_cache.h"

namespace racer {

size_t TypeCastCache::newQueryIndex() {
  static size_t next = 0;
  return next++;
}

void TypeCastCache::remember(size_t query, bool yes) {
  if (query >= answers_.size()) answers_.resize(query + 1, kUnknown);
  answers_[query] = yes ? kYes : kNo;
}

}  // namespace racer
