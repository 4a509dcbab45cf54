/*
 * Turns numbers into display text. formatN0 and formatC0 group the digits of the magnitude and
 * deal with the sign afterwards, so it never counts as a digit. formatGeneral takes its digits
 * from shortestScientific, which uses to_chars where the library has it and a search otherwise,
 * and then places the decimal point itself. These three read separators or patterns from the given
 * locale, by default the shared one that setDefaultNumberLocale replaces; formatF0 and formatD2
 * take none.
 */
#include "platform/ui/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace racer {

namespace {

// Built on first use, so it is ready even for calls made during static initialisation.
NumberLocale& localeStorage() {
  static NumberLocale locale;
  return locale;
}

/// |value| without overflow for the most negative value.
unsigned long long magnitude(long long value) {
  // Unsigned arithmetic wraps: -5 converts to 2^64 - 5, and subtracting that from 0 gives 5.
  return value < 0 ? 0ull - static_cast<unsigned long long>(value)
                   : static_cast<unsigned long long>(value);
}

std::string grouped(unsigned long long v, const std::string& separator) {
  std::string digits = std::to_string(v);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // n - i digits are still to come, so "1234567" gets separators before i = 1 and i = 4.
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string applyPattern(const std::string& pattern, const std::string& symbol,
                         const std::string& digits) {
  std::string out;
  // Only the pattern is scanned, not the inserted text, so a symbol that itself contains 'n' or
  // '$' comes through whole.
  for (char c : pattern) {
    if (c == 'n')
      out += digits;
    else if (c == '$')
      out += symbol;
    else
      out += c;
  }
  return out;
}

}  // namespace

const NumberLocale& defaultNumberLocale() { return localeStorage(); }
void setDefaultNumberLocale(NumberLocale locale) { localeStorage() = std::move(locale); }

std::string formatN0(long long value, const NumberLocale& locale) {
  std::string digits = grouped(magnitude(value), locale.groupSeparator);
  return value < 0 ? "-" + digits : digits;
}

std::string formatC0(long long value, const NumberLocale& locale) {
  const std::string digits = grouped(magnitude(value), locale.groupSeparator);
  return applyPattern(value < 0 ? locale.currencyNegative : locale.currencyPositive,
                      locale.currencySymbol, digits);
}

std::string formatF0(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  double r = std::round(value);  // half away from zero
  if (r == 0.0) r = 0.0;         // no "-0"
  // The largest finite double has 309 digits before the point, so sign and terminator fit too.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", r);
  return buf;
}

std::string formatD2(int value) {
  // Widened first, because negating the smallest int would overflow.
  const long long v = value;
  std::string digits = std::to_string(v < 0 ? -v : v);
  // Padding comes before the sign: -5 goes "5", "05", "-05".
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

std::string shortestScientific(float value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  // to_chars writes no terminator; res.ptr marks the end of the text.
  return std::string(buf, res.ptr);
#else
  return shortestScientificBySearch(value);
#endif
}

std::string shortestScientificBySearch(float value) {
  // For each length from 1 to 9 significant digits (9 always reads back): printf's correctly
  // rounded candidate, and the decimals one unit either side of it, which can be the only ones
  // that read back when the float's neighbours are unevenly spaced (at powers of two).
  const auto readsBack = [value](const std::string& text) {
    return std::strtof(text.c_str(), nullptr) == value;
  };
  const auto text = [](bool negative, unsigned long long digits, int count, int exponent) {
    std::string d = std::to_string(digits);
    std::string out = negative ? "-" : "";
    out += d.substr(0, 1);
    if (count > 1) out += "." + d.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp;
  };
  const bool negative = std::signbit(value);
  for (int count = 1; count <= 9; ++count) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", count - 1, double(value));
    std::string rounded(buf);
    if (readsBack(rounded)) return rounded;
    // Its digits as a whole number and its exponent.
    const char* p = buf + (negative ? 1 : 0);
    unsigned long long digits = 0;
    for (; *p && *p != 'e'; ++p)
      if (*p != '.') digits = digits * 10 + unsigned(*p - '0');
    // p stands on the 'e': "1.25e+01" has given digits = 125, and atoi reads "+01" as 1.
    const int exponent = std::atoi(p + 1);
    unsigned long long smallest = 1;
    for (int i = 1; i < count; ++i) smallest *= 10;
    const unsigned long long largest = smallest * 10 - 1;
    // Stepping past either end of the range must keep the digit count: for three digits, one below
    // 1.00e+05 is 9.99e+04, and one above 9.99e+04 is 1.00e+05.
    std::string below = digits > smallest ? text(negative, digits - 1, count, exponent)
                                          : text(negative, largest, count, exponent - 1);
    std::string above = digits < largest ? text(negative, digits + 1, count, exponent)
                                         : text(negative, smallest, count, exponent + 1);
    const bool belowOk = readsBack(below), aboveOk = readsBack(above);
    if (belowOk && aboveOk) {
      // Compared as doubles, since as floats both candidates equal value and their distances would
      // vanish.
      const double v = value;
      return std::abs(std::strtod(below.c_str(), nullptr) - v) <=
                     std::abs(std::strtod(above.c_str(), nullptr) - v)
                 ? below
                 : above;
    }
    if (belowOk) return below;
    if (aboveOk) return above;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.8e", double(value));
  return buf;
}

std::string formatGeneral(float value, const NumberLocale& locale) {
  // These have no digits and exponent for the steps below to take apart.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Shortest round-trip digits in scientific form: d[.ddd]e±x.
  std::string sci = shortestScientific(value);
  // The sign comes from the text, so negative zero prints "-0" here, unlike in formatF0.
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exponent = std::atoi(sci.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());
  // 12.5 arrives as "1.25e+01": digits "125", exponent 1, so two digits precede the point.
  const int pointPos = exponent + 1;  // digits before the decimal point

  std::string out;
  // 1e7 has pointPos 8 and one digit, so it prints "1E+07"; 16777216 needs all eight digits and
  // stays plain. At the small end 0.0001 has pointPos -3 and stays plain, while 0.00001 has -4 and
  // prints "1E-05".
  if (pointPos > std::max(count, 7) || pointPos < -3) {
    out = digits.substr(0, 1);
    if (count > 1) out += locale.decimalSeparator + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += exp;
  } else if (pointPos <= 0) {
    // For 0.05, digits "5" and pointPos -1 put one zero after the separator.
    out = "0" + locale.decimalSeparator + std::string(static_cast<size_t>(-pointPos), '0') + digits;
  } else if (pointPos >= count) {
    // For 1200, digits "12" and pointPos 4 add two zeros.
    out = digits + std::string(static_cast<size_t>(pointPos - count), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(pointPos)) + locale.decimalSeparator +
          digits.substr(static_cast<size_t>(pointPos));
  }
  return negative ? "-" + out : out;
}

}  // namespace racer
