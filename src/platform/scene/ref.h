#pragma once
// Ref<T>: a weak reference to a game object or component, kept across frames.
// It reads as unset once its target is destroyed. Using an unset Ref with ->
// or * throws MissingReferenceError, which the frame loop catches and logs
// around each behaviour callback ("a missing reference ends the current call").
#include <cstddef>
#include <type_traits>

#include "platform/core/errors.h"
#include "platform/scene/object.h"

namespace racer {

class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(Handle h) : handle_(h) {}
  Handle handle() const { return handle_; }
  Object* object() const { return ObjectTable::resolve(handle_); }
  void reset() { handle_ = {}; }
  /// Points the reference at another slot (used by the scene reader and cloning).
  void setHandle(Handle h) { handle_ = h; }

 protected:
  Handle handle_;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(const T* target) : RefBase(target ? target->handle() : Handle{}) {}  // NOLINT
  Ref(const T& target) : RefBase(target.handle()) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : RefBase(other.handle()) {}  // NOLINT

  /// The target, or null once it is destroyed (or when never set).
  T* get() const { return static_cast<T*>(ObjectTable::resolve(handle_)); }
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  explicit operator bool() const { return get() != nullptr; }
  bool isSet() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT: reads like a pointer in game code

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T& deref() const {
    T* p = get();
    if (!p) throw MissingReferenceError("a reference is not set (its target is missing or destroyed)");
    return *p;
  }
};

}  // namespace racer
