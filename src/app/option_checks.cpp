/*
 * Builds the validators that CLI11 runs on the text of an option. Each returns an empty string to
 * accept the value or a message to refuse it, and leaves the text itself unchanged. The lambdas
 * capture limits and wording by value because they outlive the function that made them.
 */
#include "app/option_checks.h"

#include <charconv>
#include <cmath>
#include <string>

namespace racer {

namespace {

bool digitsOnly(const std::string& text, size_t from) {
  if (from >= text.size()) return false;
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// to_string gives six decimals, so 1000000 comes as "1000000.000000"; the zeros go first and then
// the point, which protects the zeros before it.
std::string trimmed(double v) {
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

CLI::Validator wholeNumber(int64_t lo, int64_t hi) {
  const std::string wanted =
      "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [lo, hi, wanted](std::string& v) -> std::string {
        const bool negative = !v.empty() && v[0] == '-';
        int64_t n = 0;
        // Parsing into 64 bits lets 4294967296 arrive whole and fail against hi, where a 32-bit
        // int could wrap it to 0. Anything beyond 64 bits sets ec.
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (!digitsOnly(v, negative ? 1 : 0) || ec != std::errc() || end != v.data() + v.size() ||
            n < lo || n > hi)
          return wanted + ", got '" + v + "'";
        return "";
      },
      "INT");
}

CLI::Validator seedNumber() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        uint64_t n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (!digitsOnly(v, 0) || ec != std::errc() || end != v.data() + v.size())
          return "expected a whole number from 0 to 18446744073709551615, got '" + v + "'";
        return "";
      },
      "SEED");
}

CLI::Validator secondsUpTo(double most, bool zeroAllowed) {
  const std::string wanted = std::string("expected a number of seconds ") +
                             (zeroAllowed ? "from 0 to " : "above 0 and at most ") + trimmed(most);
  return CLI::Validator(
      [most, zeroAllowed, wanted](std::string& v) -> std::string {
        try {
          size_t used = 0;
          const double d = std::stod(v, &used);
          // "5s" fails because stod uses only 1 of its 2 characters.
          if (used == v.size() && std::isfinite(d) && (zeroAllowed ? d >= 0 : d > 0) && d <= most)
            return "";
        } catch (...) {
        }
        return wanted + ", got '" + v + "'";
      },
      "SECONDS");
}

CLI::Validator notEmpty() {
  return CLI::Validator(
      [](std::string& v) -> std::string {
        return v.empty() ? std::string("expected a name, got an empty one") : std::string();
      },
      "NAME");
}

}  // namespace racer
