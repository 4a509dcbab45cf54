/*
 * Translates between Key values and their names. Both directions index one name table, so its
 * order must match the enum. A lookup lowers the input once, then tries the enum names, single
 * digits and the alias table in turn.
 */
#include "platform/input/key.h"

#include <cctype>
#include <string>

namespace racer {

namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char cast
  // first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Alias {
  std::string_view name;
  Key key;
};

// Names here must be lower case, since they are compared with the already lowered input.
constexpr Alias kAliases[] = {
    {"up", Key::UpArrow},         {"down", Key::DownArrow},         {"left", Key::LeftArrow},
    {"right", Key::RightArrow},   {"esc", Key::Escape},             {"enter", Key::Return},
    {"left shift", Key::LeftShift}, {"right shift", Key::RightShift},
    {"left ctrl", Key::LeftControl}, {"right ctrl", Key::RightControl},
    {"mouse 0", Key::Mouse0},     {"mouse 1", Key::Mouse1},         {"mouse 2", Key::Mouse2},
};

}  // namespace

std::string_view keyName(Key key) {
  auto names = racerEnumNames(static_cast<Key*>(nullptr));
  auto i = static_cast<size_t>(key);
  return i < names.size() ? names[i] : std::string_view("None");
}

std::optional<Key> keyFromName(std::string_view name) {
  const std::string wanted = lowered(name);
  if (wanted.empty()) return std::nullopt;
  auto names = racerEnumNames(static_cast<Key*>(nullptr));
  // Starting at 1 makes "None" return nullopt instead of Key::None.
  for (size_t i = 1; i < names.size(); ++i)
    if (lowered(names[i]) == wanted) return static_cast<Key>(i);
  // Relies on Alpha0 to Alpha9 being consecutive: "7" gives Alpha0 + 7 = Alpha7.
  if (wanted.size() == 1 && wanted[0] >= '0' && wanted[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (wanted[0] - '0'));
  for (const Alias& a : kAliases)
    if (a.name == wanted) return a.key;
  return std::nullopt;
}

}  // namespace racer
