#pragma once
// The race clock's text: minutes and seconds, two digits each, then three
// digits of milliseconds ("01:15.500"). Whole hours are dropped, so the clock
// wraps after 59:59.999.
#include <string>

namespace racer {

/// Formats `seconds` as MM:SS.mmm. Milliseconds are truncated, not rounded (a time that lies
/// within a nanosecond below a millisecond boundary, as decimal times stored in binary do,
/// counts as that boundary). A negative time (the last countdown frame, less than a frame
/// below zero) shows 00:00 and the milliseconds of its magnitude.
std::string formatRaceTime(double seconds);

}  // namespace racer
