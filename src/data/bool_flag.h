#pragma once
// BoolFlag: one entry of an authored list of yes/no values (raceLocked,
// carUnlocked). std::vector<bool> hands out proxies instead of references,
// which the field reader cannot fill, so the lists are std::vector<BoolFlag>.
// A BoolFlag reads and writes like a bool:
//   if (!raceData.raceLocked[i]) ...;   vehicles.carUnlocked[car] = true;
// and is written in asset files as true or false.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"

namespace racer {

struct BoolFlag {
  bool value = false;

  constexpr BoolFlag() = default;
  constexpr BoolFlag(bool v) : value(v) {}  // NOLINT: assigning a bool is the point
  constexpr operator bool() const { return value; }  // NOLINT
};

// Asset files hold plain true/false for a BoolFlag.
template <>
inline void JsonReader::read<BoolFlag>(const nlohmann::json& v, BoolFlag& out,
                                      const std::string& ptr) {
  bool b = out.value;
  read(v, b, ptr);
  out.value = b;
}

template <>
inline nlohmann::json JsonWriter::write<BoolFlag>(const BoolFlag& v) {
  return v.value;
}

}  // namespace racer
