#include "race/race_time_format.h"

#include <cmath>
#include <cstdio>

namespace racer {

std::string formatRaceTime(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0.0;
  const bool negative = seconds < 0.0;
  // 1e-6 ms keeps 3725.1 (stored as 3725.0999999...) at 100 ms instead of 99.
  const double totalMs = std::floor(std::fabs(seconds) * 1000.0 + 1e-6);
  const long long ms = static_cast<long long>(std::fmod(totalMs, 1000.0));
  long long minutes = 0;
  long long secs = 0;
  if (!negative) {
    const long long wholeSeconds = static_cast<long long>(totalMs / 1000.0);
    secs = wholeSeconds % 60;
    minutes = (wholeSeconds / 60) % 60;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", minutes, secs, ms);
  return text;
}

}  // namespace racer
