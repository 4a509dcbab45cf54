// The race clock's text.
#include <gtest/gtest.h>

#include "race/race_time_format.h"

#include <cmath>
#include <cstdio>
#include <string>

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
      {3725.1, "02:05.100"},           // whole hours are dropped
      {12.345, "00:12.345"},           // stored as 12.3449999...: still 345
      {double(12.345f), "00:12.345"},  // the clock is a float
      {3600.0, "00:00.000"},
      {59.9999, "00:59.999"},  // truncated, never rounded up to the next second
      {-0.0125, "00:00.012"},  // the last countdown frame, just below zero
      {-0.019, "00:00.019"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatRaceTime(c.seconds), c.text) << c.seconds;
}

TEST(RaceTimeFormat, EveryFrameOfAnHourReadsBackAsItsWholeMilliseconds) {
  for (int frame = 0; frame < 3600 * 50 + 100; frame += 7) {
    const float clock = float(frame) * 0.02f;
    const std::string text = formatRaceTime(clock);
    ASSERT_EQ(text.size(), 9u) << clock;
    int minutes = -1, secs = -1, ms = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "%2d:%2d.%3d", &minutes, &secs, &ms), 3) << text;
    const long long totalMs = static_cast<long long>(std::floor(double(clock) * 1000.0 + 1e-6));
    EXPECT_EQ((minutes * 60 + secs) * 1000LL + ms, totalMs % 3600000) << clock << " " << text;
  }
}

TEST(RaceTimeFormat, NonFiniteTimesShowZeroAndHoursAreDropped) {
  EXPECT_EQ(formatRaceTime(std::nan("")), "00:00.000");
  EXPECT_EQ(formatRaceTime(INFINITY), "00:00.000");
  EXPECT_EQ(formatRaceTime(359999.999), "59:59.999");
}

}  // namespace
}  // namespace racer
