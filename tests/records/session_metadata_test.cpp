/*
 * Writes a session's metadata record as JSON, reads it back, and pins the exact text of each error
 * on input that must be refused. Two builders supply the records, one with its fields all set and
 * one made from it with the optional fields cleared. The reading tests go through two entry
 * points: one takes JSON text, the other a value that nlohmann has already parsed. The two
 * rejection tables show how these differ: the text reader meets faults in the order of the text
 * and adds a line and column, while the value reader meets keys in sorted order and gives no
 * position.
 */
#include "records/session_metadata.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "records/generic_json.hpp"

namespace vellox::records {
namespace {

// The values are given by position, so a field added to or moved in the struct needs the same
// change here. They sit at awkward places: quotes that need escaping, a negative start time, and
// 18446744073709551615, the largest 64-bit unsigned number, which a signed integer or a double
// could not hold exactly.
SessionMetadata full() {
  return {"s-1",
          "Bench \"run\"",
          "/dev/ttyUSB0",
          "0403:6001:A1",
          115200,
          8,
          "none",
          1,
          -1700000000000,
          1700000005000,
          42,
          18446744073709551615u};
}

// Derived from the full record, so the two differ in nothing but the optional fields.
SessionMetadata without_optionals() {
  auto m = full();
  m.device_id.reset();
  m.ended_at.reset();
  return m;
}

// In the raw string each backslash before a quote is a real character, the escape the writer has
// to produce.
const char* const kFullPretty = R"({
  "id": "s-1",
  "name": "Bench \"run\"",
  "portName": "/dev/ttyUSB0",
  "deviceId": "0403:6001:A1",
  "baudRate": 115200,
  "dataBits": 8,
  "parity": "none",
  "stopBits": 1,
  "startedAt": -1700000000000,
  "endedAt": 1700000005000,
  "lineCount": 42,
  "byteCount": 18446744073709551615
})";

TEST(SessionMetadataTest, WritesTwelveKeysIndentedWithoutFinalLineEnd) {
  EXPECT_EQ(session_metadata_to_json_pretty(full()), kFullPretty);
  const std::string absent = session_metadata_to_json_pretty(without_optionals());
  // Searching with the line break, indent and comma around the key shows that an absent field
  // keeps its own line as null and is not left out.
  EXPECT_NE(absent.find("\n  \"deviceId\": null,\n"), std::string::npos);
  EXPECT_NE(absent.find("\n  \"endedAt\": null,\n"), std::string::npos);
  EXPECT_EQ(session_metadata_to_json(without_optionals()),
            R"({"id":"s-1","name":"Bench \"run\"","portName":"/dev/ttyUSB0","deviceId":null,)"
            R"("baudRate":115200,"dataBits":8,"parity":"none","stopBits":1,)"
            R"("startedAt":-1700000000000,"endedAt":null,"lineCount":42,)"
            R"("byteCount":18446744073709551615})");
}

TEST(SessionMetadataTest, ReadsBackEqualFromEveryWrittenForm) {
  // Two records in two layouts make four texts, and each is read both as text and as a parsed
  // value.
  for (const auto& m : {full(), without_optionals()}) {
    for (const std::string& text :
         {session_metadata_to_json_pretty(m), session_metadata_to_json(m)}) {
      SCOPED_TRACE(text);
      auto from_text = session_metadata_from_json(text);
      ASSERT_TRUE(from_text) << from_text.error().text;
      EXPECT_EQ(*from_text, m);
      auto from_value = session_metadata_from_value(nlohmann::json::parse(text));
      ASSERT_TRUE(from_value) << from_value.error().text;
      EXPECT_EQ(*from_value, m);
    }
  }
}

TEST(SessionMetadataTest, ReadsSortedKeysAndExtraKeysLeftByARename) {
  // nlohmann keeps object keys sorted, so passing through it loses the written order. The reader
  // has to find fields by name.
  auto value = nlohmann::json::parse(session_metadata_to_json_pretty(full()));
  value["name"] = "Renamed";
  // The unknown key holds an object with an array inside, so the reader must step over a whole
  // nested value and not just a scalar.
  value["extra"] = {{"nested", {1, 2, 3}}};
  const std::string rewritten = generic_to_json(value, JsonStyle::Indented);
  ASSERT_EQ(rewritten.substr(0, 20), "{\n  \"baudRate\": 1152");  // keys now sorted
  auto m = session_metadata_from_json(rewritten);
  ASSERT_TRUE(m) << m.error().text;
  auto expected = full();
  expected.name = "Renamed";
  EXPECT_EQ(*m, expected);
}

TEST(SessionMetadataTest, ReadsTheArrayFormWithNullForAbsentFields) {
  // Places in the array follow the written key order: the fourth is deviceId and the tenth
  // endedAt. Null keeps a place filled, so the later values do not shift.
  auto m = session_metadata_from_json(
      R"(["s-1","Bench \"run\"","/dev/ttyUSB0",null,115200,8,"none",1,-1700000000000,null,42,18446744073709551615])");
  ASSERT_TRUE(m) << m.error().text;
  EXPECT_EQ(*m, without_optionals());
}

TEST(SessionMetadataTest, AbsentAndNullOptionalFieldsAreTheSame) {
  // Holds the ten required fields. The optional two are left out in the first text and null in the
  // second.
  const std::string base =
      R"("id":"a","name":"b","portName":"c","baudRate":9600,"dataBits":8,"parity":"none",)"
      R"("stopBits":1,"startedAt":0,"lineCount":0,"byteCount":0)";
  for (const std::string& text :
       {"{" + base + "}", "{" + base + R"(,"endedAt":null,"deviceId":null})"}) {
    SCOPED_TRACE(text);
    auto m = session_metadata_from_json(text);
    ASSERT_TRUE(m) << m.error().text;
    EXPECT_FALSE(m->ended_at);
    EXPECT_FALSE(m->device_id);
  }
}

TEST(SessionMetadataTest, RejectsWithTheTextOfTheFirstFault) {
  const std::string base =
      R"("id":"a","name":"b","portName":"c","baudRate":9600,"dataBits":8,"parity":"none",)"
      R"("stopBits":1,"startedAt":0,"lineCount":0)";
  struct Case {
    std::string text;
    std::string error;
  };
  // A column is the count of characters read when the fault is noticed. In {"baudRate":4294967296}
  // the number ends at column 22, and a missing field is noticed at the closing brace, hence size
  // plus two for the braces around base. A repeated key fails at the end of its second name,
  // before its value, even if the first value was null. Keys are case-sensitive: PortName is just
  // an unknown key and is ignored.
  const std::vector<Case> cases = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"("meta")",
       "invalid type: string \"meta\", expected struct SessionMetadata at line 1 column 6"},
      {R"({"portname":"c"})", "missing field `id` at line 1 column 16"},
      {"{" + base + "}",
       "missing field `byteCount` at line 1 column " + std::to_string(base.size() + 2)},
      {"{" + base + R"(,"byteCount":0,"PortName":"x"})", "(no error)"},
      {R"({"endedAt":null,"endedAt":5})", "duplicate field `endedAt` at line 1 column 25"},
      {R"({"baudRate":"9600"})", "invalid type: string \"9600\", expected u32 at line 1 column 18"},
      {R"({"baudRate":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
      {R"({"dataBits":300})", "invalid value: integer `300`, expected u8 at line 1 column 15"},
      {R"({"lineCount":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 15"},
      {R"({"startedAt":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 32"},
      {R"(["a","b","c",null,9600,8,"none",1,0,null,0])",
       "invalid length 11, expected struct SessionMetadata with 12 elements at line 1 column 43"},
      {R"(["a","b","c",null,9600,8,"none",1,0,null,0,0,0])",
       "trailing characters at line 1 column 46"},
      {R"(["a","b","c"])",
       "invalid length 3, expected struct SessionMetadata with 12 elements at line 1 column 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = session_metadata_from_json(c.text);
    // Accepted input is mapped to a marker text, so one comparison serves the rows that pass and
    // those that fail.
    EXPECT_EQ(m ? std::string("(no error)") : m.error().text, c.error);
  }
}

TEST(SessionMetadataTest, ParsedValuesReportInKeyOrderWithoutPosition) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Thirteen elements are refused for their length only after the twelve fields were read: with
  // dataBits 300 in the same array, the value fault is the one reported. The float 1.0 is refused
  // for an integer field although it has no fraction.
  const std::vector<Case> cases = {
      // In the text dataBits comes first; a parsed object is met in key order.
      {R"({"dataBits":300,"baudRate":"x"})", "invalid type: string \"x\", expected u32"},
      {R"({"id":"a"})", "missing field `name`"},
      {R"("meta")", "invalid type: string \"meta\", expected struct SessionMetadata"},
      {R"(["a","b","c",null,9600,8,"none",1,0,null,0])",
       "invalid length 11, expected struct SessionMetadata with 12 elements"},
      {R"(["a","b","c",null,9600,8,"none",1,0,null,0,0,0])",
       "invalid length 13, expected fewer elements in array"},
      {R"(["a","b","c",null,9600,300,"none",1,0,null,0,0,0])",
       "invalid value: integer `300`, expected u8"},
      {R"({"dataBits":1.0})", "invalid type: floating point `1.0`, expected u8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto m = session_metadata_from_value(nlohmann::json::parse(c.text));
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().text, c.error);
  }
  // The first row's text again, now through the text reader: dataBits is met first, and its 300
  // ends at column 15.
  auto from_text = session_metadata_from_json(R"({"dataBits":300,"baudRate":"x"})");
  ASSERT_FALSE(from_text);
  EXPECT_EQ(from_text.error().text,
            "invalid value: integer `300`, expected u8 at line 1 column 15");
}

}  // namespace
}  // namespace vellox::records
