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
  if (minutes < 0 || secs < 0 || ms < 0 || ms > 999) {
    // Only a time too large for a whole number of seconds gets here.
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", minutes, secs, ms);
    return text;
  }
  // The clock is formatted every frame: the digits are written directly.
  const auto digit = [](long long v) { return char('0' + v); };
  const char text[] = {digit(minutes / 10), digit(minutes % 10), ':',
                       digit(secs / 10),    digit(secs % 10),    '.',
                       digit(ms / 100),     digit(ms / 10 % 10), digit(ms % 10)};
  return std::string(text, sizeof text);
}

}  // namespace racer
