#pragma once
// Numbers as the HUD and menus print them.
//   formatN0(1234567)   "1,234,567"     grouped whole number
//   formatC0(-1234)     "-$1,234"       currency without decimals
//   formatF0(87.6)      "88"            rounded half away from zero, no grouping; -0 prints "0"
//   formatD2(5)         "05"            at least two digits ("-05" for -5)
//   formatGeneral(12.5f) "12.5"         shortest text that reads back as the same float
// Grouping and currency follow a NumberLocale (en-US unless changed).
#include <string>

namespace racer {

struct NumberLocale {
  std::string groupSeparator = ",";
  std::string decimalSeparator = ".";
  std::string currencySymbol = "$";
  /// Where the symbol goes: "$n" / "n $" style patterns, "n" standing for the digits.
  std::string currencyPositive = "$n";
  std::string currencyNegative = "-$n";

  static NumberLocale enUS() { return {}; }
};

/// The locale the functions use when none is given.
const NumberLocale& defaultNumberLocale();
void setDefaultNumberLocale(NumberLocale locale);

std::string formatN0(long long value, const NumberLocale& locale = defaultNumberLocale());
std::string formatC0(long long value, const NumberLocale& locale = defaultNumberLocale());
std::string formatF0(double value);
std::string formatD2(int value);
/// Like the usual default float printing of managed runtimes: shortest round-trip digits,
/// no trailing ".0"; scientific ("1E+07", "1E-05") outside 0.0001 .. 10^max(7, digits).
std::string formatGeneral(float value, const NumberLocale& locale = defaultNumberLocale());
/// The shortest decimal that reads back as `value` (finite), in the scientific form
/// std::to_chars(..., std::chars_format::scientific) writes: "1.25e+01", "-3e-05". Where two
/// such decimals exist, the one nearer to `value`. Standard libraries without floating-point
/// to_chars (the browser build's) get the same text from shortestScientificBySearch.
std::string shortestScientific(float value);
/// The same text found with printf and strtof alone (by length, then by nearness).
std::string shortestScientificBySearch(float value);

}  // namespace racer
