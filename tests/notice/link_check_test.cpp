/*
 * Checks which links allowed_external_url accepts: https links to one domain and its subdomains,
 * and those under one repository prefix on a code hosting site. Accepted links come back without
 * the blanks around them and with their letters unchanged; the refused ones give no value.
 */
#include "notice/link_check.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vellox::notice {
namespace {

const std::string D(kAllowedLinkDomain);
const std::string G(kCodeHostingHost);
const std::string P(kAllowedRepositoryPrefix);

TEST(LinkCheckTest, AllowsOurSitesAndGivesTheTrimmedLink) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"https://" + D, "https://" + D},
      {"  https://" + D + "/x\r\n", "https://" + D + "/x"},
      {"\xC2\xA0https://" + D + "/x\xE3\x80\x80", "https://" + D + "/x"},
      {"https://" + D + ":8443/x", "https://" + D + ":8443/x"},
      {"https://PELMU.COM/Path", "https://PELMU.COM/Path"},
      {"https://a." + D + "/x", "https://a." + D + "/x"},
      {"https://a.b." + D, "https://a.b." + D},
      {"https://" + D + "/a@b?c=@#@", "https://" + D + "/a@b?c=@#@"},
      {"https://" + D + "?q=1", "https://" + D + "?q=1"},
      {"https://" + G + P + "releases/tag/v1", "https://" + G + P + "releases/tag/v1"},
      {"https://" + G + P, "https://" + G + P},
      {"https://GitHub.com" + P + "x", "https://GitHub.com" + P + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto allowed = allowed_external_url(c.in);
    // The test must stop here on a refusal, since there is no value to read below.
    ASSERT_TRUE(allowed);
    EXPECT_EQ(*allowed, c.out);
  }
}

TEST(LinkCheckTest, RefusesEverythingElse) {
  std::string other_case_prefix = P;
  // Index 1 is the first letter after the prefix's leading '/'. The sum works for a lower-case
  // letter only, turning 'a' into 'A'. The host may differ in case, the path may not.
  other_case_prefix[1] = static_cast<char>(other_case_prefix[1] - 'a' + 'A');
  // The literal with U+0085 is written in two pieces because a hex escape takes in every hex digit
  // that follows, and b is one.
  const std::string cases[] = {
      "",
      "http://" + D,
      "HTTPS://" + D,
      "https:/" + D,
      "https://" + D + ".example/x",
      "https://evil" + D,
      "https://user@" + D + "/x",
      "https://" + D + "@evil.example/x",
      "https://evil.example?." + D,
      "https://evil.example#." + D,
      "https://" + D + "/a\\b",
      "https://" + D + "/a\tb",
      "https://" + D + "/a\nb",
      "https://" + D +
          "/a\xC2\x85"
          "b",  // U+0085 inside
      "https://" + D + "/a\x7F",
      "https://" + G + other_case_prefix + "x",
      "https://" + G + P.substr(0, P.size() - 1),
      "https://a." + G + P,
      "https://" + G + "?" + P,
      "https://" + G + "/other/repository/x",
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(allowed_external_url(c));
  }
}

}  // namespace
}  // namespace vellox::notice
