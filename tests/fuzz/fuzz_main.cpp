// libFuzzer's entry for one target, named by RACER_FUZZ_TARGET when this file is compiled.
#include <cstdlib>

#include "fuzz_targets.h"

namespace {
const racer::fuzz::Target& target() {
  static const racer::fuzz::Target* t = racer::fuzz::findTarget(RACER_FUZZ_TARGET);
  if (!t) std::abort();
  return *t;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  target().run({data, size});
  return 0;
}
