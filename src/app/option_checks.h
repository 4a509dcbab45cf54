#pragma once
// Checks of command-line values. Each is a CLI11 validator whose message names what was
// wanted and what was given, and CLI11 puts the option's name first:
//   racer: --frames: expected a whole number from 1 to 100000000, got '4294967296'
// Numbers are checked as text, before any conversion could wrap or saturate them.
#include <cstdint>

#include <CLI/CLI.hpp>

namespace racer {

/// A whole number from `lo` to `hi`, in decimal digits (a minus sign only where `lo` < 0).
CLI::Validator wholeNumber(int64_t lo, int64_t hi);
/// A seed: a whole number from 0 to 18446744073709551615.
CLI::Validator seedNumber();
/// A finite number of seconds above 0 (or from 0 with `zeroAllowed`) and at most `most`.
CLI::Validator secondsUpTo(double most, bool zeroAllowed = false);
/// A file or folder name that is not empty ("" would silently mean the default).
CLI::Validator notEmpty();

}  // namespace racer
