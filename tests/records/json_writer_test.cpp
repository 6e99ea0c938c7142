/*
 * Checks the JSON writer from its parts up to whole documents. Strings and doubles are appended
 * alone first, then a JsonWriter builds one sample in compact and indented form. The last tests
 * pass parsed nlohmann::json values to generic_to_json, which sorts keys and must cope with very
 * deep nesting. Expected texts are written out by hand, except in the position test, where the
 * library's own dump is the reference.
 */
#include "records/json_writer.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "records/generic_json.hpp"

namespace vellox::records {
namespace {

std::string escaped(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

TEST(JsonWriterTest, EscapesOnlyQuoteBackslashAndControlCharacters) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")"},
      {"a/b\x7f", "\"a/b\x7f\""},
      {"\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD", "\"\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\""},
      {"x\xFFy", "\"x\xEF\xBF\xBDy\""},  // ill-formed input is written lossily
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    EXPECT_EQ(escaped(c.in), c.out);
  }
}

// Long texts go through the word-at-a-time scans: every escaped or non-ASCII
// byte must be found wherever it falls inside an eight-byte word.
TEST(JsonWriterTest, FindsEachSpecialByteAtEveryPositionOfALongText) {
  const std::vector<std::string> specials = {"\"",   "\\",       "\n",  std::string(1, '\0'),
                                             "\x1f", "\xC3\xA9", "\xFF"};
  for (const auto& special : specials) {
    for (std::size_t at = 0; at < 24; ++at) {
      // Twenty-four letters plus the special sequence span more than three words, so each offset
      // within a word is tried three times.
      std::string text(24, 'a');
      text.insert(at, special);
      SCOPED_TRACE(::testing::Message()
                   << "byte " << int(static_cast<unsigned char>(special[0])) << " at " << at);
      // The library throws when it dumps ill-formed UTF-8, so the expected text gets U+FFFD in
      // place of 0xFF beforehand; the writer itself is given the raw byte.
      const std::string lossy =
          special == "\xFF" ? std::string(text).replace(at, 1, "\xEF\xBF\xBD") : text;
      EXPECT_EQ(escaped(text), nlohmann::json(lossy).dump());
    }
  }
}

TEST(JsonWriterTest, WritesDoublesInShortestForm) {
  struct Case {
    double in;
    const char* out;
  };
  // A whole number keeps ".0", which marks it as a double, and large or small magnitudes switch to
  // an exponent without a plus sign. 18446744073709551616 is 2 to the power 64 and comes out as
  // 1.8446744073709552e19, the shortest digits that give the same double.
  const std::vector<Case> cases = {
      {1.0, "1.0"},   {1000.0, "1000.0"}, {2.5, "2.5"},
      {-0.5, "-0.5"}, {0.1, "0.1"},       {18446744073709551616.0, "1.8446744073709552e19"},
      {1e16, "1e16"}, {1.5e-7, "1.5e-7"}, {-1e300, "-1e300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    std::string out;
    append_json_double(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

// Builds {"a":1,"list":[true,null,"x"],"empty":{},"none":[]} in both forms.
std::string sample(JsonStyle style, int depth = 0) {
  // The writer puts its text into out and adds the commas, line breaks and indentation itself;
  // these calls give just the structure, with one value after each key.
  std::string out;
  JsonWriter w(out, style, depth);
  w.begin_object();
  w.key("a").unsigned_integer(1);
  w.key("list").begin_array().boolean(true).null().string("x").end_array();
  w.key("empty").begin_object().end_object();
  w.key("none").begin_array().end_array();
  // The literal 9223372036854775808 does not fit a signed 64-bit integer, so the minimum is
  // reached by subtracting.
  w.key("n").signed_integer(-9223372036854775807 - 1);
  w.end_object();
  return out;
}

TEST(JsonWriterTest, CompactFormHasNoWhiteSpace) {
  EXPECT_EQ(sample(JsonStyle::Compact),
            R"({"a":1,"list":[true,null,"x"],"empty":{},"none":[],"n":-9223372036854775808})");
}

TEST(JsonWriterTest, IndentedFormUsesTwoSpacesPerLevel) {
  EXPECT_EQ(sample(JsonStyle::Indented),
            "{\n"
            "  \"a\": 1,\n"
            "  \"list\": [\n"
            "    true,\n"
            "    null,\n"
            "    \"x\"\n"
            "  ],\n"
            "  \"empty\": {},\n"
            "  \"none\": [],\n"
            "  \"n\": -9223372036854775808\n"
            "}");
}

TEST(JsonWriterTest, IndentedFormStartsAtTheGivenDepth) {
  std::string out;
  // The starting depth leaves the opening brace without indent but shifts the keys to four spaces
  // and the closing brace to two, so the object can follow text already placed at that level.
  JsonWriter w(out, JsonStyle::Indented, 1);
  w.begin_object().key("k").unsigned_integer(7).end_object();
  EXPECT_EQ(out, "{\n    \"k\": 7\n  }");
}

TEST(GenericJsonTest, SortsKeysByteWiseInBothForms) {
  // Order goes by byte, so B (0x42) comes before a (0x61). The escaped letter in the input comes
  // back as its two UTF-8 bytes, not as an escape.
  const auto value =
      nlohmann::json::parse(R"({"b":1,"a":[1.5,-2,{"Z":null,"y":"\u00e9"}],"B":{}})");
  EXPECT_EQ(generic_to_json(value),
            "{\"B\":{},\"a\":[1.5,-2,{\"Z\":null,\"y\":\"\xC3\xA9\"}],\"b\":1}");
  EXPECT_EQ(generic_to_json(value, JsonStyle::Indented),
            "{\n"
            "  \"B\": {},\n"
            "  \"a\": [\n"
            "    1.5,\n"
            "    -2,\n"
            "    {\n"
            "      \"Z\": null,\n"
            "      \"y\": \"\xC3\xA9\"\n"
            "    }\n"
            "  ],\n"
            "  \"b\": 1\n"
            "}");
}

TEST(GenericJsonTest, WritesDeepNestingWithoutRecursion) {
  constexpr int kDepth = 100000;
  nlohmann::json value = nlohmann::json::array();
  // Moving hands the nest built so far to the new array; copying it would cost more with each
  // round.
  for (int i = 0; i < kDepth; ++i) value = nlohmann::json::array({std::move(value)});
  const std::string text = generic_to_json(value);
  // One array to begin with and one per round, two brackets each: 200002 characters.
  EXPECT_EQ(text.size(), 2u * (kDepth + 1));
  EXPECT_EQ(text.front(), '[');
  EXPECT_EQ(text.back(), ']');
}

}  // namespace
}  // namespace vellox::records
