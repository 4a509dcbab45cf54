#pragma once
// TypeCastCache: what component lookups have learnt about one registered component
// type. getComponent<T>() asks "is this component a T?" of every component it passes;
// the answer depends only on the two types, so it is worked out once (with a
// dynamic_cast) and then read back as one byte per (component type, T) pair.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace racer {

class TypeCastCache {
 public:
  enum Answer : uint8_t { kUnknown = 0, kYes = 1, kNo = 2 };

  /// A small number, the same for every lookup of T in the process (T as asked for).
  template <class T>
  static size_t queryIndex() {
    static const size_t index = newQueryIndex();
    return index;
  }

  Answer answer(size_t query) const {
    return query < answers_.size() ? Answer(answers_[query]) : kUnknown;
  }
  void remember(size_t query, bool yes);

 private:
  static size_t newQueryIndex();
  std::vector<uint8_t> answers_;
};

}  // namespace racer
