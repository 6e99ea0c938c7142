/*
 * Pins down how a notice is read from JSON text or from an already parsed value, and how one is
 * written back. The text reader has three outcomes: an error, a successful read holding no notice,
 * and a notice. The table tests flatten these into one string, so a row can expect any of them.
 * Both readers must agree on the same notice, but only faults found in text carry a line and
 * column.
 */
#include "records/notice.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vellox::records {
namespace {

// Tests the result before the optional inside it: a failed read gives its error text, a literal
// `null` gives "no notice", and a notice with id n1 gives "notice n1".
std::string outcome(const Result<std::optional<WireNotice>>& read) {
  if (!read) return read.error().text;
  return *read ? "notice " + (*read)->id : std::string("no notice");
}

TEST(WireNoticeTest, NullBodyMeansNoNotice) {
  struct Case {
    std::string body;
    std::string outcome;
  };
  // White space around `null` is allowed, but a second value is not. A cut-off literal reports the
  // number of characters read (`nul` gives column 3), while a misspelt one reports the wrong
  // character (the x of `nulx`, column 4).
  const std::vector<Case> cases = {
      {"null", "no notice"},
      {" \r\n\tnull \n", "no notice"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"null null", "trailing characters at line 1 column 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(outcome(wire_notice_from_json(c.body)), c.outcome);
  }
}

TEST(WireNoticeTest, ReadsObjectAndArrayForms) {
  auto only_required =
      wire_notice_from_json(R"({"id":"n1","severity":"info","title":"T","body":"B","extra":[1]})");
  ASSERT_TRUE(only_required && *only_required) << only_required.error().text;
  // The five optional members left out here stay empty, so this one value checks that an absent
  // key, an explicit null and a four-element array all read alike, and that the unknown key
  // `extra` is ignored.
  const WireNotice expected{"n1", NoticeSeverity::Info, "T", "B"};
  EXPECT_EQ(**only_required, expected);

  auto with_null_url = wire_notice_from_json(
      R"({"id":"n1","severity":"info","title":"T","body":"B","url":null,"link_label":null})");
  ASSERT_TRUE(with_null_url && *with_null_url);
  EXPECT_EQ(**with_null_url, expected);

  auto four = wire_notice_from_json(R"(["n1","info","T","B"])");
  ASSERT_TRUE(four && *four) << four.error().text;
  EXPECT_EQ(**four, expected);

  // The array form goes by position, the optional members following the four required ones.
  // Severity may also be an object with the name as its single key and null as its value.
  auto nine = wire_notice_from_json(
      R"(["n2",{"critical":null},"T","B","https://x.test/a","Open","OK","1.0.0","2.0.0"])");
  ASSERT_TRUE(nine && *nine) << nine.error().text;
  const WireNotice all{
      "n2", NoticeSeverity::Critical, "T", "B", "https://x.test/a", "Open", "OK", "1.0.0", "2.0.0"};
  EXPECT_EQ(**nine, all);

  auto from_value = wire_notice_from_value(nlohmann::json::parse(
      R"({"id":"n2","severity":"critical","title":"T","body":"B","url":"https://x.test/a",)"
      R"("link_label":"Open","confirm_label":"OK","min_version":"1.0.0","max_version":"2.0.0"})"));
  ASSERT_TRUE(from_value) << from_value.error().text;
  EXPECT_EQ(*from_value, all);
}

TEST(WireNoticeTest, RejectsWithTheTextOfTheFirstFault) {
  struct Case {
    std::string body;
    std::string error;
  };
  // A row may hold several faults, and the first one met decides.
  // `{"id":"n","severity":"Critical"}` also lacks title and body, yet the unknown name is reported
  // at its closing quote, column 31. A missing field is known only at the closing brace. In the
  // array form three elements are too few, while a tenth is trailing text at its first character,
  // column 46.
  const std::vector<Case> cases = {
      {R"({"id":"n","title":"T","body":"B"})", "missing field `severity` at line 1 column 33"},
      {R"({"id":"n","severity":"Critical"})",
       "unknown variant `Critical`, expected one of `critical`, `warning`, `info` at line 1 column "
       "31"},
      {R"({"severity":1})", "expected value at line 1 column 13"},
      {R"({"severity":null})", "expected value at line 1 column 13"},
      {R"({"severity":["info"]})", "expected value at line 1 column 13"},
      {R"({"severity":{"warning":1}})",
       "invalid type: integer `1`, expected unit at line 1 column 24"},
      {R"({"severity":{"warning" null}})", "expected `:` at line 1 column 24"},
      {R"({"severity":{"warning":null,"info":null}})", "expected value at line 1 column 28"},
      {R"({"severity":{}})", "expected value at line 1 column 14"},
      {R"({"severity":{5:null}})",
       "invalid type: integer `5`, expected variant identifier at line 1 column 14"},
      {R"({"severity":{"warning":null)", "EOF while parsing an object at line 1 column 27"},
      {R"({"severity":{)", "EOF while parsing an object at line 1 column 13"},
      {R"({"id":"n","severity":"info","severity":"info"})",
       "duplicate field `severity` at line 1 column 38"},
      {R"(["n","info","T"])",
       "invalid length 3, expected struct WireNotice with 9 elements at line 1 column 16"},
      {R"(["n","info","T","B",null,null,null,null,null,null])",
       "trailing characters at line 1 column 46"},
      {R"({"id":"n","severity":"info","title":"T","body":5})",
       "invalid type: integer `5`, expected a string at line 1 column 48"},
      {"5", "invalid type: integer `5`, expected struct WireNotice at line 1 column 1"},
      {"true", "invalid type: boolean `true`, expected struct WireNotice at line 1 column 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(outcome(wire_notice_from_json(c.body)), c.error);
  }
}

TEST(NoticeSeverityTest, ReadsNamesAndSingleKeyObjectsFromParsedValues) {
  struct Case {
    const char* value;
    std::string outcome;
  };
  // The faults match those of the text reader without the position, since a parsed value no longer
  // knows where it stood in the text.
  const std::vector<Case> cases = {
      {R"("critical")", "critical"},
      {R"("warning")", "warning"},
      {R"({"info":null})", "info"},
      {R"("Info")", "unknown variant `Info`, expected one of `critical`, `warning`, `info`"},
      {R"({"info":false})", "invalid type: boolean `false`, expected unit"},
      {"2", "expected value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto severity = notice_severity_from_value(nlohmann::json::parse(c.value));
    EXPECT_EQ(severity ? std::string(notice_severity_name(*severity)) : severity.error().text,
              c.outcome);
  }
}

TEST(NoticeTest, WritesAllSevenKeysCompactNullForAbsent) {
  // The three members left out must be written as null rather than dropped, so the output has the
  // same keys for every notice.
  const Notice absent{"n1", NoticeSeverity::Warning, "Title", "Body \"quoted\""};
  EXPECT_EQ(notice_to_json(absent),
            R"({"id":"n1","severity":"warning","title":"Title","body":"Body \"quoted\"",)"
            R"("url":null,"link_label":null,"confirm_label":null})");
  const Notice present{"n2", NoticeSeverity::Critical, "T", "B", "https://x.test/a/b", "Open",
                       "OK"};
  EXPECT_EQ(notice_to_json(present),
            R"({"id":"n2","severity":"critical","title":"T","body":"B",)"
            R"("url":"https://x.test/a/b","link_label":"Open","confirm_label":"OK"})");
}

}  // namespace
}  // namespace vellox::records
