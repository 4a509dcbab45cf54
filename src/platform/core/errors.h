#pragma once
// Error tiers used across the engine:
//  - programmer errors: RACER_ASSERT (aborts in every build type);
//  - bad data (asset files, saves, command lines): Result / Status with a message;
//  - a reference that is not set when game code uses it: MissingReferenceError,
//    thrown by Ref<T>::operator-> and caught by the frame loop around every
//    behaviour callback, which logs it and goes on with the next callback.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace racer {

class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Throws MissingReferenceError when `p` is null; returns `*p` otherwise.
template <class T>
T& require(T* p, const char* what) {
  if (!p) throw MissingReferenceError(std::string(what) + " is not set");
  return *p;
}

[[noreturn]] inline void assertFailed(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expr, file, line);
  std::abort();
}

}  // namespace racer

#define RACER_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::racer::assertFailed(#expr, __FILE__, __LINE__))
