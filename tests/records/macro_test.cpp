/*
 * Checks how Macro records are written as JSON and read back from text and from parsed values.
 * Three builders supply the samples: one with the optional fields absent, one with them filled and
 * one with zero-like values that still count as present. The difference between absent and present
 * runs through the tests, since it decides which keys are written and what a null or a short array
 * means on reading. Failures are compared by exact message, and the text reader's messages end in
 * a position that the value reader's lack.
 */
#include "records/macro.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vellox::records {
namespace {

// The payload holds backslashes followed by letters, not real control characters, so JSON doubles
// the backslashes. The optional fields are left absent.
Macro minimal() { return {"m1", "Reset", "AT+RST\\r\\n", "text"}; }

// interval_ms and repeat_count sit at the top of their ranges, 2^64 - 1 and 2^32 - 1, to show that
// no digits are lost and that the limits themselves are accepted.
Macro every_field() {
  Macro m = minimal();
  m.color = 12;
  m.group = "Boot";
  m.run_mode = "scheduled";
  m.trigger_pattern = "OK.*";
  m.trigger_is_regex = true;
  m.interval_ms = 18446744073709551615u;
  m.repeat_count = 4294967295u;
  return m;
}

// Zero, false and the empty string must not be taken for absent values. run_mode and
// trigger_pattern stay absent, so their keys must still be missing from the output.
Macro zero_values() {
  Macro m = minimal();
  m.color = 0;
  m.group = "";
  m.trigger_is_regex = false;
  m.interval_ms = 0;
  m.repeat_count = 0;
  return m;
}

TEST(MacroTest, WritesColorAndGroupAlwaysAndTheLastFiveOnlyWhenPresent) {
  struct Case {
    const char* name;
    Macro macro;
    std::string compact;
  };
  // An absent color or group is written as null, but an absent field among the last five loses its
  // key as well. What counts is presence, not a nonzero value, as the third case shows.
  const std::vector<Case> cases = {
      {"minimal", minimal(),
       R"({"id":"m1","label":"Reset","payload":"AT+RST\\r\\n","mode":"text","color":null,"group":null})"},
      {"every field", every_field(),
       R"({"id":"m1","label":"Reset","payload":"AT+RST\\r\\n","mode":"text","color":12,"group":"Boot",)"
       R"("runMode":"scheduled","triggerPattern":"OK.*","triggerIsRegex":true,)"
       R"("intervalMs":18446744073709551615,"repeatCount":4294967295})"},
      {"zero values are present", zero_values(),
       R"({"id":"m1","label":"Reset","payload":"AT+RST\\r\\n","mode":"text","color":0,"group":"",)"
       R"("triggerIsRegex":false,"intervalMs":0,"repeatCount":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(macro_to_json(c.macro), c.compact);
  }
}

TEST(MacroTest, ListFileIndentsMacrosOneLevelAndKeysTwo) {
  Macro m = minimal();
  // One optional field is set so that the comma after group and the line of a trailing optional
  // key are both checked.
  m.run_mode = "triggered";
  EXPECT_EQ(macro_list_to_json_pretty({m}),
            "[\n"
            "  {\n"
            "    \"id\": \"m1\",\n"
            "    \"label\": \"Reset\",\n"
            "    \"payload\": \"AT+RST\\\\r\\\\n\",\n"
            "    \"mode\": \"text\",\n"
            "    \"color\": null,\n"
            "    \"group\": null,\n"
            "    \"runMode\": \"triggered\"\n"
            "  }\n"
            "]");
  EXPECT_TRUE(macro_to_json_pretty(m).starts_with("{\n  \"id\": \"m1\",\n"));
  EXPECT_EQ(macro_list_to_json({}), "[]");
  EXPECT_EQ(macro_list_to_json_pretty({}), "[]");
}

TEST(MacroTest, EveryWrittenFormReadsBackEqual) {
  const std::vector<Macro> list = {minimal(), every_field(), zero_values()};
  for (const std::string& text : {macro_list_to_json(list), macro_list_to_json_pretty(list)}) {
    SCOPED_TRACE(text);
    auto from_text = macro_list_from_json(text);
    ASSERT_TRUE(from_text) << from_text.error().text;
    EXPECT_EQ(*from_text, list);
    // The parsed array is read one element at a time, since macro_from_value yields a single
    // macro.
    const auto parsed = nlohmann::json::parse(text);
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto from_value = macro_from_value(parsed[i]);
      ASSERT_TRUE(from_value) << from_value.error().text;
      EXPECT_EQ(*from_value, list[i]);
      auto one = macro_from_json(macro_to_json_pretty(list[i]));
      ASSERT_TRUE(one) << one.error().text;
      EXPECT_EQ(*one, list[i]);
    }
  }
}

TEST(MacroTest, ArrayFormMayLeaveOffTheLastFive) {
  // Eight values end with trigger_pattern, so the remaining three fields must come out absent.
  Macro eight = minimal();
  eight.run_mode = "triggered";
  eight.trigger_pattern = "ERR";
  struct Case {
    std::string array;
    Macro expected;
  };
  // Six values are the fewest accepted and eleven the full form. Values are matched by position,
  // and fields past the end of the array stay absent; a null in one of the last five places means
  // the same.
  const std::vector<Case> cases = {
      {R"(["m1","Reset","AT+RST\\r\\n","text",null,null])", minimal()},
      {R"(["m1","Reset","AT+RST\\r\\n","text",null,null,"triggered","ERR"])", eight},
      {R"(["m1","Reset","AT+RST\\r\\n","text",12,"Boot","scheduled","OK.*",true,18446744073709551615,4294967295])",
       every_field()},
      {R"(["m1","Reset","AT+RST\\r\\n","text",null,null,null,null,null,null,null])", minimal()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.array);
    auto from_text = macro_from_json(c.array);
    ASSERT_TRUE(from_text) << from_text.error().text;
    EXPECT_EQ(*from_text, c.expected);
    auto from_value = macro_from_json_array(nlohmann::json::parse(c.array));
    ASSERT_TRUE(from_value) << from_value.error().text;
    EXPECT_EQ(*from_value, c.expected);
  }
}

TEST(MacroTest, NullAndOtherLetterCaseLeaveOptionalFieldsAbsent) {
  // The first two texts also lack color and group, which then count as absent and are not reported
  // as missing. Key names are matched with their letter case, so RunMode is an unknown key and is
  // skipped. The third text shows that the order of keys does not matter.
  for (const char* text :
       {R"({"id":"m1","label":"Reset","payload":"AT+RST\\r\\n","mode":"text","runMode":null})",
        R"({"id":"m1","label":"Reset","payload":"AT+RST\\r\\n","mode":"text","RunMode":"x"})",
        R"({"mode":"text","payload":"AT+RST\\r\\n","label":"Reset","id":"m1","color":null})"}) {
    SCOPED_TRACE(text);
    auto m = macro_from_json(text);
    ASSERT_TRUE(m) << m.error().text;
    EXPECT_EQ(*m, minimal());
    // A null that was read for runMode is not written back as null; the key disappears.
    EXPECT_EQ(macro_to_json(*m).find("runMode"), std::string::npos);
    auto v = macro_from_json_object(nlohmann::json::parse(text));
    ASSERT_TRUE(v) << v.error().text;
    EXPECT_EQ(*v, minimal());
  }
}

// One input with the message wanted from each reader, with a position for text and without one for
// a parsed value.
struct FailureCase {
  const char* situation;
  std::string input;
  std::string from_text;
  std::string from_value;
};

TEST(MacroTest, FailuresFromTextAndFromParsedValues) {
  // The four required members, so that a case fails on what is appended to them and not on a
  // missing field.
  const std::string req = R"("id":"m","label":"l","payload":"p","mode":"text")";
  // Missing fields are reported in declaration order, label before mode. A null color still counts
  // as seen, so a second one is a duplicate in the text, while the parsed object has kept just
  // one. An array needs six values although the message names 11; a twelfth is stopped at its
  // first character, column 53. An integer out of range is an invalid value, but 3.0 is an invalid
  // type, as is 18446744073709551616, which is read as floating point. In the last case the parsed
  // object is sorted, so color is met before label.
  const std::vector<FailureCase> cases = {
      {"label and mode absent", R"({"id":"m","payload":"p"})",
       "missing field `label` at line 1 column 24", "missing field `label`"},
      {"Label for label", R"({"id":"m","Label":"l","payload":"p","mode":"t"})",
       "missing field `label` at line 1 column 47", "missing field `label`"},
      {"color twice, first null", "{" + req + R"(,"color":null,"color":3})",
       "duplicate field `color` at line 1 column 70", "(no error)"},
      {"array of five", R"(["m","l","p","t",null])",
       "invalid length 5, expected struct Macro with 11 elements at line 1 column 22",
       "invalid length 5, expected struct Macro with 11 elements"},
      {"array of twelve", R"(["m","l","p","t",null,null,null,null,null,null,null,null])",
       "trailing characters at line 1 column 53",
       "invalid length 12, expected fewer elements in array"},
      {"true for a macro", "true",
       "invalid type: boolean `true`, expected struct Macro at line 1 column 4",
       "invalid type: boolean `true`, expected struct Macro"},
      {"color 300", "{" + req + R"(,"color":300})",
       "invalid value: integer `300`, expected u8 at line 1 column 61",
       "invalid value: integer `300`, expected u8"},
      {"color 256", R"({"color":256})",
       "invalid value: integer `256`, expected u8 at line 1 column 12",
       "invalid value: integer `256`, expected u8"},
      {"color -1", R"({"color":-1})",
       "invalid value: integer `-1`, expected u8 at line 1 column 11",
       "invalid value: integer `-1`, expected u8"},
      {"color 3.0", R"({"color":3.0})",
       "invalid type: floating point `3.0`, expected u8 at line 1 column 12",
       "invalid type: floating point `3.0`, expected u8"},
      {"intervalMs 1.5", R"({"intervalMs":1.5})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 17",
       "invalid type: floating point `1.5`, expected u64"},
      {"intervalMs one past u64", R"({"intervalMs":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 34",
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {"repeatCount 2^32", R"({"repeatCount":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 25",
       "invalid value: integer `4294967296`, expected u32"},
      {"repeatCount negative", R"({"repeatCount":-3})",
       "invalid value: integer `-3`, expected u32 at line 1 column 17",
       "invalid value: integer `-3`, expected u32"},
      {"triggerIsRegex 1", R"({"triggerIsRegex":1})",
       "invalid type: integer `1`, expected a boolean at line 1 column 19",
       "invalid type: integer `1`, expected a boolean"},
      {"null label", R"({"label":null})",
       "invalid type: null, expected a string at line 1 column 13",
       "invalid type: null, expected a string"},
      {"color reported before label in key order", R"({"label":5,"color":"x"})",
       "invalid type: integer `5`, expected a string at line 1 column 10",
       "invalid type: string \"x\", expected u8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    auto from_text = macro_from_json(c.input);
    EXPECT_EQ(from_text ? std::string("(no error)") : from_text.error().text, c.from_text);
    // The library's parse throws on malformed text, so the inputs are well-formed JSON and the
    // failures come from the macro reader.
    auto from_value = macro_from_value(nlohmann::json::parse(c.input));
    EXPECT_EQ(from_value ? std::string("(no error)") : from_value.error().text, c.from_value);
  }
}

TEST(MacroTest, ListFailsAsAWholeOnItsFirstBadElement) {
  // The bad macro stands between two good ones, so neither what precedes it nor what follows it
  // yields a partial list.
  const std::string list = "[" + macro_to_json(minimal()) +
                           R"(,{"id":"m2","label":"l","payload":"p"},)" +
                           macro_to_json(every_field()) + "]";
  auto read = macro_list_from_json(list);
  ASSERT_FALSE(read);
  // The column depends on the length of the first macro's text, so the message is compared only up
  // to that number.
  EXPECT_TRUE(read.error().text.starts_with("missing field `mode` at line 1 column "))
      << read.error().text;
  // White space around an empty list is accepted, whereas an object, even an empty one, is not
  // taken for a list.
  auto empty = macro_list_from_json(" [] ");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  auto object = macro_list_from_json("{}");
  ASSERT_FALSE(object);
  EXPECT_EQ(object.error().text, "invalid type: map, expected a sequence at line 1 column 1");
}

}  // namespace
}  // namespace vellox::records
