// The failure texts of the lenient record readers read from JSON text, each
// with its position, and the nesting limit. The Comment reader stands in for
// every record: all of them share one reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/comment.hpp"

namespace vellox::records {
namespace {

// A complete, valid record, so that a fault in a text built from it can only come from what is
// added after it.
const std::string kComment =
    R"({"id":"c1","line":3,"linePreview":"p","text":"t","createdAt":1,"updatedAt":2})";

struct ErrorCase {
  const char* situation;
  std::string text;
  std::string error;
};

// A text that reads gives a marker instead of an error, so an unexpected success shows up as an
// ordinary mismatch in the table.
std::string error_of(std::string_view text) {
  auto comment = comment_from_json(text);
  return comment ? std::string("(no error)") : comment.error().text;
}

TEST(ReadingErrorsTest, EachSyntaxFaultHasItsTextAndPosition) {
  // Columns count bytes from 1 within the line, and a line break starts the next line at column 0.
  // A fault is placed at the offending character: in `{"x":nulL}` that is the L at column 9. At
  // the end of input it is the last character read, so `{"id":` gives column 6. The text also
  // names what was open: after a complete member an object, after a colon or comma a value. A
  // byte-order mark is not skipped.
  const std::vector<ErrorCase> cases = {
      {"empty text", "", "EOF while parsing a value at line 1 column 0"},
      {"white space only", " \t\r\n", "EOF while parsing a value at line 2 column 0"},
      {"byte-order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"no value on line 2", "  \n  @", "expected value at line 2 column 3"},
      {"end inside the array form", "[", "EOF while parsing a list at line 1 column 1"},
      {"end inside an object", "{", "EOF while parsing an object at line 1 column 1"},
      {"end inside a key", R"({"id)", "EOF while parsing a string at line 1 column 4"},
      {"end after a colon", R"({"id":)", "EOF while parsing a value at line 1 column 6"},
      {"end after a member", R"({"id":"c1")", "EOF while parsing an object at line 1 column 10"},
      {"end after a comma", R"({"id":"c1",)", "EOF while parsing a value at line 1 column 11"},
      {"end inside a nested list", R"({"x":[1,2)", "EOF while parsing a list at line 1 column 9"},
      {"key without colon", R"({"id" "x"})", "expected `:` at line 1 column 7"},
      {"array element without comma", R"(["c1" 3])", "expected `,` or `]` at line 1 column 7"},
      {"nested element without comma", R"({"x":[1 2]})", "expected `,` or `]` at line 1 column 9"},
      {"member without comma", R"({"id":"c1" "line":1})",
       "expected `,` or `}` at line 1 column 12"},
      {"misspelt null", R"({"x":nulL})", "expected ident at line 1 column 9"},
      {"misspelt true", R"({"x":trUe})", "expected ident at line 1 column 8"},
      {"cut-off literal", R"({"x":fal)", "EOF while parsing a value at line 1 column 8"},
      {"character that begins no value", R"({"x":@})", "expected value at line 1 column 6"},
      {"malformed escape", R"({"x":"\q"})", "invalid escape at line 1 column 8"},
      {"non-hex digit in a unicode escape", R"({"x":"\u12G4"})",
       "invalid escape at line 1 column 11"},
      {"leading zero", R"({"x":01})", "invalid number at line 1 column 7"},
      {"minus without digits", R"({"x":-})", "invalid number at line 1 column 7"},
      {"fraction without digits", R"({"x":1.})", "invalid number at line 1 column 8"},
      {"exponent without digits", R"({"x":1e+})", "invalid number at line 1 column 9"},
      {"number beyond a double", R"({"x":1e999})", "number out of range at line 1 column 10"},
      {"lone trailing surrogate", R"({"x":"\uDC00"})",
       "invalid unicode code point at line 1 column 12"},
      {"leading surrogate without a partner", R"({"x":"\uD800x"})",
       "lone leading surrogate in hex escape at line 1 column 13"},
      {"leading surrogate with a non-trailing partner", R"({"x":"\uD800\u0041"})",
       "lone leading surrogate in hex escape at line 1 column 18"},
      {"unicode escape cut short", R"({"x":"\u00)",
       "unexpected end of hex escape at line 1 column 10"},
      {"raw control character", "{\"x\":\"a\x01\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 8"},
      {"key that is not a string", R"({1:2})", "key must be a string at line 1 column 2"},
      {"comma before a closing brace", R"({"id":"c1",})", "trailing comma at line 1 column 12"},
      {"comma before a closing bracket", R"(["c1",])", "trailing comma at line 1 column 7"},
      {"nested comma before a bracket", R"({"x":[1,]})", "trailing comma at line 1 column 9"},
      {"text after the record", kComment + " x",
       "trailing characters at line 1 column " + std::to_string(kComment.size() + 2)},
      {"second record after the first", kComment + "\n" + kComment,
       "trailing characters at line 2 column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    EXPECT_EQ(error_of(c.text), c.error);
  }
}

TEST(ReadingErrorsTest, FirstFaultInDocumentOrderWins) {
  // These orders hold only if types are checked while the text is being read. Parsing everything
  // first would report the stray `@` in the first row, at column 14, before the wrong type of
  // `line`, which ends at column 11. A duplicate is reported at the closing quote of the second
  // key, before its colon or value is looked at. Missing fields come last, at the closing brace,
  // and only the first one is named.
  const std::vector<ErrorCase> cases = {
      {"wrong type before a later syntax fault", R"({"line":"3", @})",
       "invalid type: string \"3\", expected u64 at line 1 column 11"},
      {"syntax fault inside an ignored value before a duplicate",
       R"({"x":[1,,2],"id":"a","id":"b"})", "expected value at line 1 column 9"},
      {"duplicate before the missing colon that follows it", R"({"id":"a","id" 1})",
       "duplicate field `id` at line 1 column 14"},
      {"duplicate before a wrong type that follows it", R"({"id":"a","line":-1,"id":2})",
       "invalid value: integer `-1`, expected u64 at line 1 column 19"},
      {"missing field only after the whole object", R"({"id":"a"  })",
       "missing field `line` at line 1 column 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    EXPECT_EQ(error_of(c.text), c.error);
  }
}

TEST(ReadingErrorsTest, FoundValuesAreNamedByKind) {
  // Scalars are placed at their last character, lists and objects at their opening bracket. An
  // integer outside the field's range is an invalid value, while any other kind is an invalid
  // type. Whole floats are not accepted as integers: `1e3` is reported as `1000.0`. The number
  // 18446744073709551616 is 2^64, one more than 64 bits can hold, so it counts as floating point;
  // 9223372036854775808 is 2^63, which still fits u64 and is only out of range for i64.
  const std::vector<ErrorCase> cases = {
      {"null", R"({"id":null})", "invalid type: null, expected a string at line 1 column 10"},
      {"boolean", R"({"id":true})",
       "invalid type: boolean `true`, expected a string at line 1 column 10"},
      {"integer", R"({"id":-7})",
       "invalid type: integer `-7`, expected a string at line 1 column 8"},
      {"whole float", R"({"line":1.0})",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 11"},
      {"exponent", R"({"line":1e3})",
       "invalid type: floating point `1000.0`, expected u64 at line 1 column 11"},
      {"fraction", R"({"createdAt":2.5})",
       "invalid type: floating point `2.5`, expected i64 at line 1 column 16"},
      {"integer beyond 64 bits", R"({"line":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 28"},
      {"integer above i64", R"({"createdAt":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 32"},
      {"negative for unsigned", R"({"line":-1})",
       "invalid value: integer `-1`, expected u64 at line 1 column 10"},
      {"string with escapes", R"({"line":"a\"b\\"})",
       "invalid type: string \"a\\\"b\\\\\", expected u64 at line 1 column 16"},
      {"sequence, at its bracket", R"({"id":[1,2]})",
       "invalid type: sequence, expected a string at line 1 column 7"},
      {"map, at its brace", R"({"id":{}})",
       "invalid type: map, expected a string at line 1 column 7"},
      {"top-level value", "5",
       "invalid type: integer `5`, expected struct Comment at line 1 column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    EXPECT_EQ(error_of(c.text), c.error);
  }
}

// Builds balanced empty lists inside one another: `nested(2)` gives `[[]]`.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(ReadingErrorsTest, NestingStopsAtLevel128) {
  // The record's own object is level 1, so an ignored value may open 126 more.
  const std::string deepest_allowed = R"({"x":)" + nested(126) + "}";
  // The missing-field error shows that the nested value was skipped in full and the reader reached
  // the closing brace, the last of 5 + 252 + 1 = 258 characters.
  EXPECT_EQ(error_of(deepest_allowed),
            "missing field `id` at line 1 column " + std::to_string(deepest_allowed.size()));
  const std::string one_too_deep = R"({"x":)" + nested(127) + "}";
  // Five characters come before the first bracket, and the 127th bracket would open level 128, so
  // the fault is at column 5 + 127 = 132.
  EXPECT_EQ(error_of(one_too_deep), "recursion limit exceeded at line 1 column 132");

  // In a list, the list is level 1 and each record level 2.
  auto list = comment_list_from_json(R"([{"x":)" + nested(126) + "}]");
  // The prefix is now six characters and two levels are already open, so the 126th bracket opens
  // level 128, at column 6 + 126 = 132. The same nesting is allowed in a single record.
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().text, "recursion limit exceeded at line 1 column 132");
}

TEST(ReadingErrorsTest, StringEscapesResolveBeforeKeysAreCompared) {
  auto comment = comment_from_json(
      R"({"\u0069d":"a\/b\u00e9\ud83d\ude00","line":0,"linePreview":"\t","text":"","createdAt":0,"updatedAt":0})");
  ASSERT_TRUE(comment) << comment.error().text;
  EXPECT_EQ(comment->id, "a/b\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(comment->line_preview, "\t");
}

}  // namespace
}  // namespace vellox::records
