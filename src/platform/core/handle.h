#pragma once
// A weak handle: an index into a table plus the generation of the slot it was
// taken from. Generation 0 means "unset"; a handle whose slot was freed and
// reused no longer resolves.
#include <cstdint>
#include <functional>

namespace racer {

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;

  constexpr bool empty() const { return generation == 0; }
  constexpr explicit operator bool() const { return generation != 0; }
  friend constexpr bool operator==(Handle a, Handle b) {
    return a.index == b.index && a.generation == b.generation;
  }
};

}  // namespace racer

template <>
struct std::hash<racer::Handle> {
  size_t operator()(racer::Handle h) const noexcept {
    return std::hash<uint64_t>{}((uint64_t(h.generation) << 32) | h.index);
  }
};
