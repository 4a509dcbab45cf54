#pragma once
// Keys and mouse buttons the game reads, by enum and by the names scene files use
// ("pauseKey": "Escape", "cameraSwitchKey": "C").
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/json/enum_names.h"

namespace racer {

enum class Key : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Escape, Space, Return, Tab, End,
  LeftShift, RightShift, LeftControl, RightControl,
  F11,
  Mouse0, Mouse1, Mouse2,  ///< left, right, middle mouse button
  Count                    ///< number of keys (not a key)
};

RACER_ENUM_NAMES(Key, "None",
                 "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P",
                 "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
                 "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
                 "Alpha8", "Alpha9",
                 "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
                 "Escape", "Space", "Return", "Tab", "End",
                 "LeftShift", "RightShift", "LeftControl", "RightControl",
                 "F11",
                 "Mouse0", "Mouse1", "Mouse2")

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

/// The key's name as scene files write it ("Escape", "C", "Alpha1", "Mouse0").
std::string_view keyName(Key key);

/// Looks a key up by name, ignoring case. Besides the enum names it accepts the short
/// forms people type: "0".."9", "up"/"down"/"left"/"right", "esc", "enter", "left shift",
/// "right shift", "left ctrl", "right ctrl", "mouse 0".."mouse 2". Empty on anything else.
std::optional<Key> keyFromName(std::string_view name);

}  // namespace racer
