#pragma once
// Object: the base of everything that lives in a scene and can be referred to
// by a weak handle (game objects and their components). Every object gets a
// slot in one process-wide table when it is created; the slot's generation
// changes when the object is freed, so handles taken earlier read as unset.
#include <string>
#include <vector>

#include "platform/core/handle.h"

namespace racer {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Handle handle() const { return handle_; }
  /// True once destruction was requested; the object stays usable until the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

 protected:
  friend class Scene;
  bool destroyRequested_ = false;

 private:
  Handle handle_;
};

/// The process-wide slot table behind handles.
class ObjectTable {
 public:
  static Handle add(Object* object);
  static void remove(Handle handle);
  static Object* resolve(Handle handle) {
    const auto& slots = table_.slots_;
    if (handle.generation == 0 || handle.index >= slots.size()) return nullptr;
    const Slot& slot = slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
  }
  static size_t liveCount() { return table_.live_; }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  static ObjectTable table_;  // constant-initialised: usable from any static initialiser
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace racer
