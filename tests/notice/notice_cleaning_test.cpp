/*
 * Checks how a wire notice becomes the notice that is shown: which ones are dropped, and what
 * happens to the texts, the link and the labels of those that are kept. Each test of
 * `clean_notice` starts from the same valid notice, changes the fields it is about and cleans it
 * for version "1.0.5". The version window and the label cleaning are also called directly, so a
 * failure there can be told from one in the combined step.
 */
#include "notice/notice_cleaning.hpp"

#include <gtest/gtest.h>

#include <string>

#include "notice/link_check.hpp"

namespace vellox::notice {
namespace {

using records::Notice;
using records::NoticeSeverity;
using records::WireNotice;

// Built from the link check's own constant, so the link cases follow when the allowed domain
// changes.
const std::string kAllowedUrl = "https://" + std::string(kAllowedLinkDomain) + "/news";

// Valid as it stands, with no version bounds, link or labels, so a refusal in a test comes from
// what that test changed.
WireNotice wire() {
  WireNotice n;
  n.id = "n-1";
  n.severity = NoticeSeverity::Warning;
  n.title = "Title";
  n.body = "Body";
  return n;
}

TEST(NoticeCleaningTest, AppliesTheInclusiveVersionWindowAt105) {
  struct Case {
    std::optional<std::string> min, max;
    bool shown;
  };
  // A bound that cannot be read is not skipped but counts as very low: "" or "V2.0.0" as the
  // minimum lets 1.0.5 in, while "" or "latest" as the maximum shuts it out. A short "1.0" as the
  // maximum lies below 1.0.5, as 1.0.0 would.
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},
      {"v1.0.5-beta", "1.0.5", true},
      {"1.0.6", std::nullopt, false},
      {std::nullopt, "1.0", false},
      {std::nullopt, "1.0.5.9", true},
      {"", std::nullopt, true},
      {std::nullopt, "", false},
      {std::nullopt, "latest", false},
      {"V2.0.0", std::nullopt, true},
      {"1.0.4", "1.0.6", true},
      {"0.9", "1.0.4", false},
      {"99999999999999999999.0.0", std::nullopt, true},  // the part counts 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.min.value_or("(none)") + " .. " + c.max.value_or("(none)"));
    WireNotice n = wire();
    n.min_version = c.min;
    n.max_version = c.max;
    EXPECT_EQ(notice_version_matches(n, "1.0.5"), c.shown);
    // The rest of the notice is valid, so the combined step must agree with the window alone.
    EXPECT_EQ(clean_notice(n, "1.0.5").has_value(), c.shown);
  }
}

TEST(NoticeCleaningTest, DropsNoticesWithABlankIdOrTitle) {
  // The element type is deduced from the first entry, which is why that one must spell out
  // `std::pair`.
  for (auto [id, title] : {std::pair{"   ", "Title"}, {"n", " \n "}, {"", "Title"}, {"n", ""}}) {
    SCOPED_TRACE(std::string(id) + "|" + title);
    WireNotice n = wire();
    n.id = id;
    n.title = title;
    n.max_version = "0.1";  // blank texts are judged before the window
    EXPECT_FALSE(clean_notice(n, "1.0.5"));
  }
}

TEST(NoticeCleaningTest, CleansTextsAndKeepsIdAndSeverityAsSent) {
  WireNotice n = wire();
  n.id = " n-1 ";
  n.severity = NoticeSeverity::Critical;
  // Trimming comes before counting: 121, 601 and 41 characters remain, each one over its limit.
  // The ellipsis is added on top of the 120, 600 or 40 that are kept.
  n.title = "  " + std::string(121, 't') + "\n";
  n.body = "\t" + std::string(601, 'b') + " ";
  n.url = "  " + kAllowedUrl + " ";
  n.link_label = " " + std::string(41, 'l');
  n.confirm_label = "  OK  ";

  auto cleaned = clean_notice(n, "1.0.5");
  ASSERT_TRUE(cleaned);
  EXPECT_EQ(*cleaned,
            (Notice{" n-1 ", NoticeSeverity::Critical, std::string(120, 't') + "\xE2\x80\xA6",
                    std::string(600, 'b') + "\xE2\x80\xA6", kAllowedUrl,
                    std::string(40, 'l') + "\xE2\x80\xA6", "OK"}));
}

TEST(NoticeCleaningTest, KeepsTextsAtTheirLimitsAndAnEmptyBody) {
  // 120 characters but 240 bytes: the limit counts characters, and a cut by bytes would show here.
  std::string e_acute120;
  for (int i = 0; i < 120; ++i) e_acute120 += "\xC3\xA9";
  WireNotice n = wire();
  n.title = e_acute120;
  // Unlike a blank title, a blank body does not drop the notice.
  n.body = "   ";
  auto cleaned = clean_notice(n, "1.0.5");
  ASSERT_TRUE(cleaned);
  EXPECT_EQ(cleaned->title, e_acute120);
  EXPECT_EQ(cleaned->body, "");
}

TEST(NoticeCleaningTest, LinkAndLabelsFollowTheLinkCheck) {
  struct Case {
    const char* name;
    std::optional<std::string> url, link_label, confirm_label;
    std::optional<std::string> out_url, out_link_label, out_confirm_label;
  };
  // The link's label stands or falls with the link, while the confirm label is independent of
  // both.
  const Case cases[] = {
      {"allowed link with label", kAllowedUrl, "Read more", std::nullopt, kAllowedUrl, "Read more",
       std::nullopt},
      {"blank label next to allowed link", kAllowedUrl, "   ", "  ", kAllowedUrl, std::nullopt,
       std::nullopt},
      {"refused link takes its label along", "https://evil.example/", "Read more", "Got it",
       std::nullopt, std::nullopt, "Got it"},
      {"label without link", std::nullopt, "Read more", std::nullopt, std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WireNotice n = wire();
    n.url = c.url;
    n.link_label = c.link_label;
    n.confirm_label = c.confirm_label;
    auto cleaned = clean_notice(n, "1.0.5");
    ASSERT_TRUE(cleaned) << "a refused link never drops the notice";
    EXPECT_EQ(cleaned->url, c.out_url);
    EXPECT_EQ(cleaned->link_label, c.out_link_label);
    EXPECT_EQ(cleaned->confirm_label, c.out_confirm_label);
  }
}

TEST(NoticeCleaningTest, CleansLabelsByTrimmingAndCutting) {
  EXPECT_EQ(clean_notice_label(std::nullopt), std::nullopt);
  // Blank stays "" here, distinct from nullopt; `clean_notice` goes further and answers nullopt
  // for a blank label.
  EXPECT_EQ(clean_notice_label("   "), "");
  EXPECT_EQ(clean_notice_label(" Go "), "Go");
  EXPECT_EQ(clean_notice_label(std::string(40, 'x')), std::string(40, 'x'));
}

}  // namespace
}  // namespace vellox::notice
