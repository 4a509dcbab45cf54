#include "platform/scene/object.h"

namespace racer {

Object::Object() : handle_(ObjectTable::add(this)) {}
Object::~Object() { ObjectTable::remove(handle_); }

// Constant-initialised where the standard library's vector allows it (C++20's constexpr
// vector); the browser build's library is older, and there the table is zero-initialised
// before any dynamic initialiser runs (no object is made during static initialisation).
#if defined(__cpp_lib_constexpr_vector) && __cpp_lib_constexpr_vector >= 201907L
constinit ObjectTable ObjectTable::table_;
#else
ObjectTable ObjectTable::table_;
#endif

Handle ObjectTable::add(Object* object) {
  auto& t = table_;
  uint32_t index;
  if (!t.free_.empty()) {
    index = t.free_.back();
    t.free_.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots_.size());
    t.slots_.push_back({});
  }
  t.slots_[index].object = object;
  ++t.live_;
  return Handle{index, t.slots_[index].generation};
}

void ObjectTable::remove(Handle handle) {
  auto& t = table_;
  if (handle.index >= t.slots_.size()) return;
  Slot& slot = t.slots_[handle.index];
  if (slot.generation != handle.generation) return;
  slot.object = nullptr;
  // Removing handle {3, 1} moves slot 3 to generation 2; the next object there gets {3, 2}, and
  // {3, 1} resolves to null.
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;  // never hand out the "unset" generation
  t.free_.push_back(handle.index);
  --t.live_;
}

}  // namespace racer
