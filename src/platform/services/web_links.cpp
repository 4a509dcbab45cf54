/*
 * Checks a web address by hand, then passes it to SDL or just logs it. openUrl calls check first,
 * remembers the accepted address in process-wide state and lets the mode decide whether a browser
 * is launched. check works from the outside in: the characters of the whole address, the scheme,
 * then the host and port. Path, query and fragment get the length and character tests alone.
 */
#include "platform/services/web_links.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace racer {

namespace {

struct State {
  WebLinks::Mode mode = WebLinks::Mode::Auto;
  std::string last;
};
// A function-local static is built on first use, so this also works when called from another
// file's static initialiser.
State& state() {
  static State s;
  return s;
}

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Only text is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool isIpv4(std::string_view host) {
  int parts = 0;
  size_t i = 0;
  // The bound is <= so that a trailing dot still yields a last, empty part: "1.2.3." reaches i ==
  // 6 and is refused.
  while (i <= host.size()) {
    size_t end = host.find('.', i);
    if (end == std::string_view::npos) end = host.size();
    std::string_view part = host.substr(i, end - i);
    // At most three digits keeps v at 999 or below, so the sum cannot overflow before the 255
    // test.
    if (part.empty() || part.size() > 3) return false;
    int v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v > 255) return false;
    ++parts;
    i = end + 1;
  }
  return parts == 4;
}

bool allDigitsAndDots(std::string_view host) {
  for (char c : host)
    if (!(c == '.' || (c >= '0' && c <= '9'))) return false;
  return true;
}

Status checkHostName(std::string_view host) {
  if (host.empty()) return Status::error("the address has no host");
  if (host.size() > 253) return Status::error("the host name is too long");
  // A host of digits and dots is judged as IPv4 alone; "1.2.3" would otherwise pass below as a
  // name with three labels.
  if (allDigitsAndDots(host))
    return isIpv4(host) ? Status::ok() : Status::error("'" + std::string(host) + "' is not a valid IPv4 address");
  size_t i = 0;
  // Runs once more at i == host.size(), so a trailing dot shows up as an empty last label. In
  // "a..b" the empty label comes before the end and is refused.
  while (i <= host.size()) {
    size_t end = host.find('.', i);
    if (end == std::string_view::npos) end = host.size();
    std::string_view label = host.substr(i, end - i);
    if (label.empty()) {
      if (end == host.size() && i > 0) break;  // one trailing dot is allowed ("example.com.")
      return Status::error("the host '" + std::string(host) + "' has an empty label");
    }
    if (label.size() > 63) return Status::error("a label of the host is longer than 63 characters");
    for (char c : label)
      if (!isAsciiAlnum(c) && c != '-')
        return Status::error("the host '" + std::string(host) + "' contains '" + std::string(1, c) + "'");
    if (label.front() == '-' || label.back() == '-')
      return Status::error("a label of the host starts or ends with '-'");
    i = end + 1;
  }
  return Status::ok();
}

// Tests length, characters and the number of colons: "::1" has two and passes, "12:34" has one and
// fails.
Status checkIpv6(std::string_view inside) {
  if (inside.empty() || inside.size() > 45) return Status::error("the IPv6 host is malformed");
  int colons = 0;
  for (char c : inside) {
    if (c == ':') {
      ++colons;
    } else if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.') {
      return Status::error("the IPv6 host is malformed");
    }
  }
  return colons >= 2 ? Status::ok() : Status::error("the IPv6 host is malformed");
}

bool hasDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
#else
  return true;  // desktops and phones always have a screen to show a browser on
#endif
}

}  // namespace

Status WebLinks::check(std::string_view url) {
  if (url.empty()) return Status::error("the address is empty");
  if (url.size() > kMaxLength)
    return Status::error("the address is longer than " + std::to_string(kMaxLength) + " characters");
  for (char c : url) {
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and be
    // reported as a control character.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return Status::error("the address contains a control character");
    if (c == ' ') return Status::error("the address contains a space");
    if (u >= 0x80) return Status::error("the address contains a non-ASCII character");
    if (c == '\\') return Status::error("the address contains a backslash");
  }
  size_t rest;
  if (startsWithNoCase(url, "https://")) {
    rest = 8;
  } else if (startsWithNoCase(url, "http://")) {
    rest = 7;
  } else {
    return Status::error("only http:// and https:// addresses are opened");
  }
  const size_t authorityEnd = url.find_first_of("/?#", rest);
  std::string_view authority =
      url.substr(rest, (authorityEnd == std::string_view::npos ? url.size() : authorityEnd) - rest);
  if (authority.find('@') != std::string_view::npos)
    return Status::error("addresses with a user name are not opened");
  std::string_view host = authority;
  std::string_view port;
  // The bracketed form is handled first because its own colons would be taken for the port
  // separator below.
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return Status::error("the IPv6 host is not closed with ']'");
    // For "[::1]:80" close is 4, so the inside is "::1", after is ":80" and port becomes "80".
    Status s = checkIpv6(authority.substr(1, close - 1));
    if (!s) return s;
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return Status::error("unexpected text after the IPv6 host");
      port = after.substr(1);
      if (port.empty()) return Status::error("the port is empty");
    }
  } else {
    // The split is at the first colon; in "a.com:1:2" the port is "1:2" and fails the digit test.
    const size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return Status::error("the port is empty");
    }
    Status s = checkHostName(host);
    if (!s) return s;
  }
  if (!port.empty()) {
    // Five digits make at most 99999, which fits an int. Leading zeros count too, so "000080" is
    // refused.
    if (port.size() > 5) return Status::error("the port is out of range");
    int v = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return Status::error("the port is not a number");
      v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 65535) return Status::error("the port is out of range");
  }
  return Status::ok();
}

bool WebLinks::openUrl(std::string_view url) {
  Status s = check(url);
  if (!s) {
    // Never echo the raw address: it may hold control characters.
    Log::warning("web", "refused to open an address: " + s.message());
    return false;
  }
  State& st = state();
  // Stored before the mode is looked at, so lastOpenedUrl works in every mode. The copy also
  // supplies the terminating NUL that SDL needs and a string_view does not promise.
  st.last = std::string(url);
  bool open = false;
  switch (st.mode) {
    case Mode::RecordOnly: open = false; break;
    case Mode::Auto: open = Engine::exists() && !engine().headless(); break;
    // A windowed engine counts as a display even when neither environment variable is set.
    case Mode::System: open = hasDisplay() || (Engine::exists() && !engine().headless()); break;
  }
  if (!open) {
    Log::info("web", "would open " + st.last);
    return true;
  }
  Log::info("web", "opening " + st.last);
  // A failed launch is logged but still returns true: the result tells whether the address was
  // accepted, not whether a browser appeared.
  if (SDL_OpenURL(st.last.c_str()) != 0)
    Log::warning("web", std::string("the system could not open the address: ") + SDL_GetError());
  return true;
}

void WebLinks::setMode(Mode mode) { state().mode = mode; }
WebLinks::Mode WebLinks::mode() { return state().mode; }
const std::string& WebLinks::lastOpenedUrl() { return state().last; }
void WebLinks::clearLastOpenedUrl() { state().last.clear(); }

}  // namespace racer
