#pragma once
// Include in the .cpp of a component or data asset that declares RACER_REFLECT():
//   RACER_REFLECT_IMPL(CarController)
// defines its readFields/writeFields from its reflect() template.
#include "platform/scene/json_reader.h"
#include "platform/scene/json_writer.h"

#define RACER_REFLECT_IMPL(Type)                                                        \
  void Type::readFields(::racer::JsonReader& reader) { reflect(reader); }               \
  void Type::writeFields(::racer::JsonWriter& writer) const {                           \
    const_cast<Type*>(this)->reflect(writer);                                           \
  }
