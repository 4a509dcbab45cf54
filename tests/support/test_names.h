#pragma once
// Names of parameterised test cases made from the cases' own words, so CTest and --gtest_filter
// show "Scales/DelayedInvocation.FollowsScaledGameTime/half_speed_0_3_s_real" rather than an
// index or the bytes of the parameter:
//   INSTANTIATE_TEST_SUITE_P(Scales, DelayedInvocation, ::testing::Values(...), NameByText{});
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <type_traits>

namespace racer::test {

/// `text` as a test name: letters and digits kept, every other run of characters one '_', none
/// at either end, and a minus sign before a digit written "minus" ("at -1.5 s" -> "at_minus1_5_s").
inline std::string testName(std::string_view text) {
  std::string out;
  bool gap = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool minus = c == '-' && i + 1 < text.size() &&
                       std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
                       (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
    if (std::isalnum(c) || minus) {
      if (gap && !out.empty()) out += '_';
      gap = false;
      out += minus ? std::string("minus") : std::string(1, char(c));
    } else {
      gap = true;
    }
  }
  return out.empty() ? "unnamed" : out;
}

/// Names each case by its text: the parameter itself when it is text, else its `what` or `name`.
struct NameByText {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    if constexpr (std::is_convertible_v<const T&, std::string_view>)
      return testName(info.param);
    else if constexpr (requires { info.param.what; })
      return testName(info.param.what);
    else
      return testName(info.param.name);
  }
};

}  // namespace racer::test
