#pragma once
// WebLinks: opening web pages (store page, privacy policy, credits) in the
// system browser. Only well-formed http:// and https:// addresses are handed to
// the system (SDL_OpenURL, never a shell); anything else is refused with one
// log line. Headless runs and tests record the accepted address and log it
// instead of opening a browser.
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace racer {

class WebLinks {
 public:
  /// How accepted addresses are opened.
  enum class Mode {
    Auto,        ///< the browser in windowed runs, record-only in headless ones (default)
    RecordOnly,  ///< never open a browser
    System,      ///< open whenever a display exists, even from a headless run
  };
  static constexpr size_t kMaxLength = 2048;  ///< longest address accepted (characters)

  /// Checks `url`: scheme http or https (any case), a host name (letters, digits, '-', dots;
  /// labels of 1..63 characters), an IPv4 address or a bracketed IPv6 address, an optional
  /// port 1..65535, no user name, no spaces, control or non-ASCII characters.
  static Status check(std::string_view url);
  /// Opens `url` when check() accepts it. Returns false (one warning line) when refused.
  static bool openUrl(std::string_view url);

  static void setMode(Mode mode);
  static Mode mode();
  /// The last address openUrl accepted (empty when none yet).
  static const std::string& lastOpenedUrl();
  /// Forgets the last address (tests).
  static void clearLastOpenedUrl();
};

}  // namespace racer
