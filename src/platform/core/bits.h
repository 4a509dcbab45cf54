#pragma once
// bitCast: the object representation of `from` read as a `To` of the same size, as
// std::bit_cast does. Standard libraries without std::bit_cast (the browser build's) get the
// same bits through memcpy, which compilers turn into a plain register move.
#include <bit>
#include <cstring>
#include <type_traits>

namespace racer {

template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bitCast needs types of the same size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

}  // namespace racer
