/*
 * Maps object handles to file ids in a vector kept sorted by index, then generation, so lookups
 * can use binary search.
 */
#include "platform/json/json_writer.h"

#include <algorithm>

namespace racer {

namespace {
bool handleLess(Handle a, Handle b) {
  return a.index != b.index ? a.index < b.index : a.generation < b.generation;
}
}  // namespace

void WriteContext::addLocal(Handle handle, int id) {
  auto at = localIds.end();
  // Handles added in ascending order skip the search and append; after indices 1 and 5, index 3 is
  // searched for and inserted between them.
  if (!localIds.empty() && !handleLess(localIds.back().first, handle))
    at = std::lower_bound(localIds.begin(), localIds.end(), handle,
                          [](const auto& entry, Handle h) { return handleLess(entry.first, h); });
  // A handle added again gets the new id instead of a second entry.
  if (at != localIds.end() && at->first == handle)
    at->second = id;
  else
    localIds.insert(at, {handle, id});
}

int WriteContext::localId(Handle handle) const {
  auto at =
      std::lower_bound(localIds.begin(), localIds.end(), handle,
                       [](const auto& entry, Handle h) { return handleLess(entry.first, h); });
  // The search yields the first entry not less than `handle`, which may be another handle or the
  // end.
  return at != localIds.end() && at->first == handle ? at->second : -1;
}

}  // namespace racer
