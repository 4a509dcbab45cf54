// Number formats used by the HUD and menus.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/number_format.h"

namespace racer {
namespace {

// The LLONG_MIN row matters because its magnitude is one more than LLONG_MAX, so negating it as a
// long long would overflow.
TEST(NumberFormat, GroupedWholeNumbersAndCurrency) {
  const struct {
    long long v;
    const char* n0;
    const char* c0;
  } cases[] = {
      {0, "0", "$0"},
      {7, "7", "$7"},
      {999, "999", "$999"},
      {1000, "1,000", "$1,000"},
      {1234567, "1,234,567", "$1,234,567"},
      {-1234, "-1,234", "-$1,234"},
      {-100, "-100", "-$100"},
      {LLONG_MAX, "9,223,372,036,854,775,807", "$9,223,372,036,854,775,807"},
      {LLONG_MIN, "-9,223,372,036,854,775,808", "-$9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatN0(c.v), c.n0);
    EXPECT_EQ(formatC0(c.v), c.c0);
  }
  NumberLocale de;
  de.groupSeparator = ".";
  de.currencySymbol = "€";
  // In a pattern, n is the place of the grouped digits and $ that of the currency symbol, not a
  // literal dollar sign: "-n $" turns -1234567 into "-1.234.567 €".
  de.currencyPositive = "n $";
  de.currencyNegative = "-n $";
  EXPECT_EQ(formatC0(-1234567, de), "-1.234.567 €");
}

// Ties go outwards, so 2.5 gives 3 where round-half-to-even would give 2. 0.49999999999999994 is
// the double just below 0.5: adding 0.5 and truncating would wrongly give 1, as the sum rounds up
// to 1.0.
TEST(NumberFormat, FixedRoundsHalfAwayFromZeroWithoutMinusZero) {
  const struct {
    double v;
    const char* want;
  } cases[] = {
      {87.6, "88"},  {87.4, "87"},  {0.5, "1"},     {-0.5, "-1"},   {1.5, "2"},   {2.5, "3"},
      {-2.5, "-3"},  {0.0, "0"},    {-0.0, "0"},    {-0.4, "0"},    {-87.6, "-88"},
      {1234567.0, "1234567"},       {1e15, "1000000000000000"},     {0.49999999999999994, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatF0(c.v), c.want) << c.v;
}

// The minus sign does not count as one of the two digits: -5 becomes "-05", where printf's %02d
// would write "-5".
TEST(NumberFormat, TwoDigitsAtLeast) {
  const struct {
    int v;
    const char* want;
  } cases[] = {{0, "00"}, {5, "05"}, {59, "59"}, {123, "123"}, {-5, "-05"}, {-123, "-123"},
               {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(formatD2(c.v), c.want) << c.v;
}

// Size alone does not choose the E form: 1e7f gives "1E+07", yet the larger 16777216.0f, which
// needs all eight digits, stays plain.
TEST(NumberFormat, GeneralIsTheShortestRoundTripText) {
  const struct {
    float v;
    const char* want;
  } cases[] = {
      {160.0f, "160"},     {12.5f, "12.5"},     {0.0f, "0"},         {-3.25f, "-3.25"},
      {0.1f, "0.1"},       {1.0f / 3.0f, "0.33333334"},              {100000.0f, "100000"},
      {1234567.0f, "1234567"},                  {16777216.0f, "16777216"},
      {1e7f, "1E+07"},     {3.4028235e38f, "3.4028235E+38"},         {0.0001f, "0.0001"},
      {0.00001f, "1E-05"}, {-1.5e-7f, "-1.5E-07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatGeneral(c.v), c.want);
    // What it prints reads back as the same float.
    if (std::string(c.want).find('E') == std::string::npos) {
      EXPECT_EQ(std::strtof(c.want, nullptr), c.v) << c.want;
    }
  }
  // NaN stays out of the table because its read-back check compares floats, and NaN never equals
  // itself.
  EXPECT_EQ(formatGeneral(NAN), "NaN");
  EXPECT_EQ(formatGeneral(-INFINITY), "-Infinity");
}

// The browser build has no floating-point to_chars and finds the digits by search: the same
// text as to_chars for floats across the whole range, and at the uneven spacing around each
// power of two, where printf's nearest digits can fail to read back.
TEST(NumberFormat, ShortestScientificBySearchWritesWhatToCharsWrites) {
  const auto toChars = [](float v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // to_chars writes no terminating zero, so the end of the text must come from res.ptr.
    return std::string(buf, res.ptr);
  };
  const auto bits = [](uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
  };
  std::vector<float> values = {0.0f, -0.0f, 1.0f, 0.1f, 1.0f / 3.0f, 3.4028235e38f,
                               std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                               bits(0x007fffff), 9.5f, 9.95f, 0.95f, 1e7f, 123456789.0f};
  // Exponent fields 1 to 254 are the normal floats; 255 would be infinity or NaN. For each, the
  // mantissas give the power of two, the float just above it and the last one before the next
  // power.
  for (uint32_t exponent = 1; exponent < 255; ++exponent)
    for (uint32_t neighbour : {0u, 1u, 0x7fffffu})
      values.push_back(bits(exponent << 23 | neighbour));
  // Starting at 0 takes in subnormals too, and the bound is the bit pattern of infinity, so every
  // value is finite.
  for (uint32_t b = 0; b < 0x7f800000u; b += 2654435u) values.push_back(bits(b));  // ~800 spread
  for (float v : values)
    for (float signed_ : {v, -v}) {
      EXPECT_EQ(shortestScientificBySearch(signed_), toChars(signed_)) << std::hexfloat << signed_;
      EXPECT_EQ(shortestScientific(signed_), toChars(signed_));
    }
}

}  // namespace
}  // namespace racer
