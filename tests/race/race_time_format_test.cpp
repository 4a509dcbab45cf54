// The race clock's text.
#include <gtest/gtest.h>

#include "race/race_time_format.h"

namespace racer {
namespace {

TEST(RaceTimeFormat, MinutesSecondsAndTruncatedMilliseconds) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "00:00.000"},
      {5.25, "00:05.250"},
      {75.5, "01:15.500"},
      {3725.1, "02:05.100"},      // whole hours are dropped
      {12.345, "00:12.345"},      // stored as 12.3449999...: still 345
      {double(12.345f), "00:12.345"},  // the clock is a float
      {3600.0, "00:00.000"},
      {59.9999, "00:59.999"},     // truncated, never rounded up to the next second
      {-0.0125, "00:00.012"},     // the last countdown frame, just below zero
      {-0.019, "00:00.019"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatRaceTime(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace racer
