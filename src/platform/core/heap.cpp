/*
 * Gives free heap memory back through glibc's malloc_trim, where available.
 */
#include "platform/core/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace racer {

void releaseFreeHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace racer
