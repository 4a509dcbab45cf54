#pragma once
// Include in the .cpp of a component or data asset that declares RACER_REFLECT():
//   RACER_REFLECT_IMPL(CarController)
// defines its readFields/writeFields from its reflect() template. Brings in every field type
// the reader and writer know, references and asset names included.
#include "platform/assets/asset_fields.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"
#include "platform/scene/ref_fields.h"

#define RACER_REFLECT_IMPL(Type)                                                        \
  void Type::readFields(::racer::JsonReader& reader) { reflect(reader); }               \
  void Type::writeFields(::racer::JsonWriter& writer) const {                           \
    const_cast<Type*>(this)->reflect(writer);                                           \
  }
