/*
 * Checks how Comment records are written as JSON and read back, one at a time and as lists.
 * Writing has a compact and an indented form; reading starts either from text or from a value that
 * nlohmann::json has already parsed. The two readers must give equal records, yet their errors
 * differ: the text reader adds a line and column, and a parsed value has lost repeated keys and
 * the original key order. kFirst and kExtremes are the shared samples, compared as whole records.
 */
#include "records/comment.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

namespace vellox::records {
namespace {

// The carriage return and the quotes need escaping, so this sample exercises the string writer as
// well as the numbers.
const Comment kFirst{"c1", 3, "temp=21.5\r", "check \"this\"", 1700000000000, 1700000000000};
// The largest unsigned 64-bit value would change if it passed through a double, and an update time
// before the creation time must be kept as it is.
const Comment kExtremes{"c2", std::numeric_limits<uint64_t>::max(), "",
                        "",   std::numeric_limits<int64_t>::min(),  -5};  // updated before created

TEST(CommentTest, WritesSixKeysInDeclarationOrder) {
  EXPECT_EQ(comment_to_json(kFirst),
            R"({"id":"c1","line":3,"linePreview":"temp=21.5\r","text":"check \"this\"",)"
            R"("createdAt":1700000000000,"updatedAt":1700000000000})");
  EXPECT_EQ(comment_to_json(kExtremes),
            R"({"id":"c2","line":18446744073709551615,"linePreview":"","text":"",)"
            R"("createdAt":-9223372036854775808,"updatedAt":-5})");
}

TEST(CommentTest, ListFileIndentsCommentsOneLevelAndKeysTwo) {
  EXPECT_EQ(comment_list_to_json_pretty({kFirst}),
            "[\n"
            "  {\n"
            "    \"id\": \"c1\",\n"
            "    \"line\": 3,\n"
            "    \"linePreview\": \"temp=21.5\\r\",\n"
            "    \"text\": \"check \\\"this\\\"\",\n"
            "    \"createdAt\": 1700000000000,\n"
            "    \"updatedAt\": 1700000000000\n"
            "  }\n"
            "]");
  // The opening brace gets no indent even at depth one; the keys sit two levels in, at four
  // spaces, and the closing brace at two.
  const std::string at_depth_one = comment_to_json_pretty(kFirst, 1);
  EXPECT_TRUE(at_depth_one.starts_with("{\n    \"id\": \"c1\",\n")) << at_depth_one;
  EXPECT_TRUE(at_depth_one.ends_with("1700000000000\n  }")) << at_depth_one;
  EXPECT_EQ(comment_list_to_json_pretty({}), "[]");
  EXPECT_EQ(comment_list_to_json({}), "[]");
}

TEST(CommentTest, EveryWrittenFormReadsBackEqual) {
  const std::vector<Comment> list = {kFirst, kExtremes};
  for (const std::string& text : {comment_list_to_json(list), comment_list_to_json_pretty(list)}) {
    SCOPED_TRACE(text);
    auto from_text = comment_list_from_json(text);
    ASSERT_TRUE(from_text) << from_text.error().text;
    EXPECT_EQ(*from_text, list);
    // The library parses the same text first, so the value reader has to reach the same list as
    // the text reader.
    auto from_value = comment_list_from_value(nlohmann::json::parse(text));
    ASSERT_TRUE(from_value) << from_value.error().text;
    EXPECT_EQ(*from_value, list);
  }
  for (const Comment& c : list) {
    auto one = comment_from_json(comment_to_json_pretty(c));
    ASSERT_TRUE(one) << one.error().text;
    EXPECT_EQ(*one, c);
  }
}

// The array form has no keys, so its six values are matched by position, in the order id, line,
// linePreview, text, createdAt, updatedAt.
TEST(CommentTest, ArrayFormReadsAsTheSameComment) {
  const std::string array =
      R"(["c1",3,"temp=21.5\r","check \"this\"",1700000000000,1700000000000])";
  auto from_text = comment_from_json(array);
  ASSERT_TRUE(from_text) << from_text.error().text;
  EXPECT_EQ(*from_text, kFirst);
  auto from_value = comment_from_value(nlohmann::json::parse(array));
  ASSERT_TRUE(from_value) << from_value.error().text;
  EXPECT_EQ(*from_value, kFirst);
  // The array and object readers are also called directly, without the choice by kind that
  // comment_from_value has to make.
  auto from_array = comment_from_json_array(nlohmann::json::parse(array));
  ASSERT_TRUE(from_array);
  EXPECT_EQ(*from_array, kFirst);
  auto from_object = comment_from_json_object(nlohmann::json::parse(comment_to_json(kFirst)));
  ASSERT_TRUE(from_object);
  EXPECT_EQ(*from_object, kFirst);
}

// One input with the message wanted from each reader; "(no error)" means that reading succeeds.
struct FailureCase {
  const char* situation;
  std::string input;
  std::string from_text;   // with the position suffix
  std::string from_value;  // the same input parsed first
};

TEST(CommentTest, FailuresFromTextAndFromParsedValues) {
  // Columns count from 1 and show where reading stopped: a missing field is found at the closing
  // brace, column 56 in the first case, and a repeated key at its closing quote, column 27. The
  // parsed value has kept one "text", so no duplicate is left to report. Elements are read before
  // the length is judged, so a bad sixth element wins over a surplus seventh. In the last case the
  // text reader meets text first, while the parsed object is sorted and gives id first.
  const std::vector<FailureCase> cases = {
      {"id and text absent", R"({"line":1,"linePreview":"p","createdAt":1,"updatedAt":1})",
       "missing field `id` at line 1 column 56", "missing field `id`"},
      {"text given twice",
       R"({"id":"a","text":"x","text":"y","line":1,"linePreview":"p","createdAt":1,"updatedAt":1})",
       "duplicate field `text` at line 1 column 27", "(no error)"},
      {"array of three", R"(["a",1,"p"])",
       "invalid length 3, expected struct Comment with 6 elements at line 1 column 11",
       "invalid length 3, expected struct Comment with 6 elements"},
      {"array of seven", R"(["a",1,"p","t",1,2,3])", "trailing characters at line 1 column 20",
       "invalid length 7, expected fewer elements in array"},
      {"array of seven with a bad sixth", R"(["a",1,"p","t",1,"x",3])",
       "invalid type: string \"x\", expected i64 at line 1 column 20",
       "invalid type: string \"x\", expected i64"},
      {"a number", "5", "invalid type: integer `5`, expected struct Comment at line 1 column 1",
       "invalid type: integer `5`, expected struct Comment"},
      {"null as linePreview", R"({"linePreview":null})",
       "invalid type: null, expected a string at line 1 column 19",
       "invalid type: null, expected a string"},
      {"-1 as line", R"({"line":-1})",
       "invalid value: integer `-1`, expected u64 at line 1 column 10",
       "invalid value: integer `-1`, expected u64"},
      {"2.5 as createdAt", R"({"createdAt":2.5})",
       "invalid type: floating point `2.5`, expected i64 at line 1 column 16",
       "invalid type: floating point `2.5`, expected i64"},
      {"Line for line",
       R"({"id":"a","Line":1,"linePreview":"p","text":"t","createdAt":1,"updatedAt":1})",
       "missing field `line` at line 1 column 76", "missing field `line`"},
      {"several wrong members: text order against key order", R"({"text":5,"id":true})",
       "invalid type: integer `5`, expected a string at line 1 column 9",
       "invalid type: boolean `true`, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    auto from_text = comment_from_json(c.input);
    EXPECT_EQ(from_text ? std::string("(no error)") : from_text.error().text, c.from_text);
    // This parse throws on text that is not JSON, so the table can hold only well-formed input.
    auto from_value = comment_from_value(nlohmann::json::parse(c.input));
    EXPECT_EQ(from_value ? std::string("(no error)") : from_value.error().text, c.from_value);
  }
}

TEST(CommentTest, ListFailsAsAWholeOnItsFirstBadElement) {
  const std::string good = comment_to_json(kFirst);
  const std::string no_text =
      R"({"id":"c3","line":1,"linePreview":"p","createdAt":1,"updatedAt":1})";
  const std::string list = "[" + good + ",\n" + good + ",\n" + no_text + "]";
  auto from_text = comment_list_from_json(list);
  // The two good elements before the bad one do not come back as a partial list.
  ASSERT_FALSE(from_text);
  EXPECT_EQ(from_text.error().text,
            "missing field `text` at line 3 column " + std::to_string(no_text.size()));
  auto from_value = comment_list_from_value(nlohmann::json::parse(list));
  ASSERT_FALSE(from_value);
  EXPECT_EQ(from_value.error().text, "missing field `text`");

  struct Case {
    std::string input;
    std::string from_text;
    std::string from_value;
  };
  // The top level has to be a sequence. Text after the closing bracket is an error at its first
  // character, column 4 for "[] x", whereas white space around and inside the brackets is
  // accepted.
  const std::vector<Case> cases = {
      {"{}", "invalid type: map, expected a sequence at line 1 column 1",
       "invalid type: map, expected a sequence"},
      {"\"x\"", "invalid type: string \"x\", expected a sequence at line 1 column 3",
       "invalid type: string \"x\", expected a sequence"},
      {"[] x", "trailing characters at line 1 column 4", "(parse error)"},
      {" [ ] ", "(empty)", "(empty)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto text_list = comment_list_from_json(c.input);
    EXPECT_EQ(text_list ? (text_list->empty() ? "(empty)" : "(items)") : text_list.error().text,
              c.from_text);
    // With exceptions turned off, a failed parse gives a discarded value, so "[] x" can stay in
    // the table although the value reader has nothing to read.
    auto parsed = nlohmann::json::parse(c.input, nullptr, false);
    if (parsed.is_discarded()) {
      EXPECT_EQ(c.from_value, "(parse error)");
      continue;
    }
    auto value_list = comment_list_from_value(parsed);
    EXPECT_EQ(value_list ? (value_list->empty() ? "(empty)" : "(items)") : value_list.error().text,
              c.from_value);
  }
}

}  // namespace
}  // namespace vellox::records
