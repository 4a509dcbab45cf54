#pragma once
// TypeSlots: pointers looked up by type through a small number handed to each type the
// first time it is asked for, so a look-up is an index into a short vector instead of a
// search keyed by std::type_index (whose comparisons and hashes read the type's name).
// It caches what a map keyed by type holds; the owner fills it from the map and clears it
// with the map.
#include <cstddef>
#include <vector>

namespace racer {

namespace detail {
size_t nextTypeSlot();
}  // namespace detail

/// The slot number of `T` (0, 1, 2, ... in the order types are first asked for).
template <class T>
size_t typeSlot() {
  static const size_t slot = detail::nextTypeSlot();
  return slot;
}

template <class Base>
class TypeSlots {
 public:
  /// What was set for `T`, or null.
  template <class T>
  Base* get() const {
    const size_t s = typeSlot<T>();
    return s < slots_.size() ? slots_[s] : nullptr;
  }
  template <class T>
  void set(Base* value) {
    const size_t s = typeSlot<T>();
    if (s >= slots_.size()) slots_.resize(s + 1, nullptr);
    slots_[s] = value;
  }
  void clear() { slots_.clear(); }

 private:
  std::vector<Base*> slots_;
};

}  // namespace racer
