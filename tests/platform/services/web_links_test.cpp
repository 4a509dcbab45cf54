/*
 * Tests which web addresses are let through and what happens to an address once it passes. The
 * first test feeds a table of addresses to check and compares the verdict and a fragment of the
 * refusal message. The second calls openUrl with an engine running and looks at the last recorded
 * address and the log. The mode and the last address belong to the class and not to an object, so
 * the test sets both at its start and puts the mode back to Auto at its end.
 */
#include "platform/services/web_links.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

TEST(WebLinks, OnlySaneWebAddressesPass) {
  struct Case {
    // A std::string and not a C string, because one row holds a NUL byte: its length of 21 is
    // twenty characters plus the NUL.
    std::string url;
    bool accepted;
    const char* reason;  // fragment of the refusal
  } cases[] = {
      {"https://example.com", true, ""},
      {"http://example.com/path?q=1&r=two#top", true, ""},
      {"HTTPS://Store.Example.COM/app/id123", true, ""},
      {"https://sub-domain.example.co.uk:8443/x", true, ""},
      {"https://example.com.", true, ""},
      {"http://192.168.1.20:8080/", true, ""},
      {"http://[2001:db8::1]:80/", true, ""},
      {"http://localhost/", true, ""},
      {"https://example.com/a%20b", true, ""},
      {"", false, "empty"},
      {"example.com", false, "only http:// and https://"},
      {"ftp://example.com/file", false, "only http:// and https://"},
      {"file:///etc/passwd", false, "only http:// and https://"},
      {"javascript:alert(1)", false, "only http:// and https://"},
      {"data:text/html,<script>x</script>", false, "only http:// and https://"},
      {"https://", false, "no host"},
      {"https:///path", false, "no host"},
      {"https://exa mple.com", false, "space"},
      {"https://example.com/a b", false, "space"},
      {"https://example.com/\n", false, "control character"},
      {std::string("https://example.com/\0x", 21), false, "control character"},
      {"https://example.com/\x7f", false, "control character"},
      {"https://ex\xc3\xa4mple.com", false, "non-ASCII"},
      {"https://user:pw@example.com", false, "user name"},
      {"https://example.com@evil.com", false, "user name"},
      {"https://exa_mple.com", false, "contains '_'"},
      {"https://-example.com", false, "starts or ends with '-'"},
      {"https://example..com", false, "empty label"},
      {"https://example.com:0", false, "port is out of range"},
      {"https://example.com:65536", false, "port is out of range"},
      {"https://example.com:", false, "port is empty"},
      {"https://example.com:80a", false, "not a number"},
      {"http://999.1.1.1/", false, "not a valid IPv4"},
      {"http://[::1/", false, "not closed"},
      {"https:\\\\example.com", false, "backslash"},
      {"https://" + std::string(70, 'a') + ".com", false, "longer than 63"},
      {"https://example.com/" + std::string(3000, 'a'), false, "longer than 2048"},
  };
  for (const Case& c : cases) {
    // Cut to 60 characters, as one row is over 3000 long.
    SCOPED_TRACE(c.url.substr(0, 60));
    Status s = WebLinks::check(c.url);
    EXPECT_EQ(bool(s), c.accepted) << s.message();
    // Accepted rows have an empty reason, which find would match in any message, so just the
    // refusals are compared.
    if (!c.accepted) {
      EXPECT_NE(s.message().find(c.reason), std::string::npos) << s.message();
    }
  }
}

TEST(WebLinks, HeadlessRunsRecordInsteadOfOpening) {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  WebLinks::setMode(WebLinks::Mode::Auto);
  // Clears what an earlier test in this process may have left, so the check below proves this
  // call.
  WebLinks::clearLastOpenedUrl();
  LogCapture log;
  EXPECT_TRUE(WebLinks::openUrl("https://example.com/privacy"));
  EXPECT_EQ(WebLinks::lastOpenedUrl(), "https://example.com/privacy");
  EXPECT_TRUE(log.contains("https://example.com/privacy"));

  // Starts the count again, so that the single line below belongs to the refusal.
  log.clear();
  EXPECT_FALSE(WebLinks::openUrl("javascript:alert(document.cookie)"));
  EXPECT_EQ(WebLinks::lastOpenedUrl(), "https://example.com/privacy") << "a refusal keeps the last";
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_FALSE(log.contains("document.cookie")) << "refused addresses are not echoed";

  // Asks for recording by name, so this result does not depend on what Auto decides.
  WebLinks::setMode(WebLinks::Mode::RecordOnly);
  EXPECT_TRUE(WebLinks::openUrl("http://example.org"));
  EXPECT_EQ(WebLinks::lastOpenedUrl(), "http://example.org");
  WebLinks::setMode(WebLinks::Mode::Auto);
}

}  // namespace
}  // namespace racer
