#pragma once
// Names of enumeration values as written in asset files. Declare next to an enum:
//   enum class CarDriveType { FrontWheelDrive, RearWheelDrive, FourWheelDrive };
//   RACER_ENUM_NAMES(CarDriveType, "FrontWheelDrive", "RearWheelDrive", "FourWheelDrive")
// Files may give either the name or the number; names map to 0, 1, 2, ...
#include <span>
#include <string_view>

#define RACER_ENUM_NAMES(Enum, ...)                                       \
  inline std::span<const std::string_view> racerEnumNames(Enum*) {        \
    static constexpr std::string_view kNames[] = {__VA_ARGS__};           \
    return kNames;                                                        \
  }

namespace racer {
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e) {
  { racerEnumNames(e) } -> std::convertible_to<std::span<const std::string_view>>;
};
}  // namespace racer
