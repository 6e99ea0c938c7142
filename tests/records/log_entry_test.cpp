/*
 * Checks how stored log lines are read into LogEntry records and how entries are written out.
 * Reading has two outcomes: nullopt when the line is not valid JSON, and otherwise an entry in
 * which missing or ill-typed values keep their defaults. Lines written by log_line_to_json must
 * read back unchanged, although their key order differs from the one that log_entry_to_json uses.
 */
#include "records/log_entry.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records/log_line.hpp"

namespace vellox::records {
namespace {

// Time 0, empty data, dir "rx" and no hex: the result expected of valid JSON that supplies nothing
// usable.
const LogEntry kDefaults{};

LogEntry entry(uint64_t ts, std::string data, std::string dir, std::optional<std::string> hex) {
  return {ts, std::move(data), std::move(dir), std::move(hex)};
}

TEST(LogEntryTest, ReadsEachLineWithDefaultsForMissingOrIllTypedValues) {
  struct Case {
    const char* line;
    std::optional<LogEntry> expected;
  };
  // An empty dir or hex is a value and is kept, unlike null. ts must be an integer that fits 64
  // unsigned bits, so -5, 1.0, 1e3 and 18446744073709551616 leave 0. Of repeated keys the last
  // decides even if ill-typed: data "a" followed by {} ends empty. Valid JSON that is not an
  // object gives the defaults, while a byte order mark, a lone surrogate or a trailing comma makes
  // the line invalid.
  const std::vector<Case> cases = {
      {R"({"data":"hi\r\n","dir":"rx","hex":"68 69 0D 0A","ts":42})",
       entry(42, "hi\r\n", "rx", "68 69 0D 0A")},
      {R"({"ts":42,"hex":"68 69 0D 0A","dir":"rx","data":"hi\r\n"})",
       entry(42, "hi\r\n", "rx", "68 69 0D 0A")},
      {R"(  {"data":"x","dir":"tx","ts":1}  )", entry(1, "x", "tx", std::nullopt)},
      {R"({"hex":""})", entry(0, "", "rx", "")},
      {R"({"hex":null,"data":5,"dir":null})", kDefaults},
      {R"({"dir":1})", kDefaults},
      {R"({"dir":""})", entry(0, "", "", std::nullopt)},
      {R"({"dir":"TX"})", entry(0, "", "TX", std::nullopt)},
      {R"({"ts":-5})", kDefaults},
      {R"({"ts":1.0})", kDefaults},
      {R"({"ts":1e3})", kDefaults},
      {R"({"ts":"123"})", kDefaults},
      {R"({"ts":[1]})", kDefaults},
      {R"({"ts":18446744073709551615})", entry(18446744073709551615u, "", "rx", std::nullopt)},
      {R"({"ts":18446744073709551616})", kDefaults},
      {R"({"ts":1,"ts":2,"data":"a","data":{}})", entry(2, "", "rx", std::nullopt)},
      {R"({"extra":{"deep":[1,2,{"x":null}]},"data":"kept"})",
       entry(0, "kept", "rx", std::nullopt)},
      {"{}", kDefaults},
      {"17", kDefaults},
      {"[1,2]", kDefaults},
      {"null", kDefaults},
      {R"("just text")", kDefaults},
      {R"({"data":"cut off)", std::nullopt},
      {R"({"data":"a"} x)", std::nullopt},
      {R"({"data":"a"}{"data":"b"})", std::nullopt},
      {"not json", std::nullopt},
      {"\xEF\xBB\xBF{\"data\":\"a\"}", std::nullopt},
      {R"({"data":"\uDC00"})", std::nullopt},
      {R"({"data":"a",})", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(log_entry_from_line(c.line), c.expected);
  }
}

TEST(LogEntryTest, NestingOf128LevelsIsNotJson) {
  const auto nested = [](int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  EXPECT_EQ(log_entry_from_line(nested(127)), kDefaults);
  EXPECT_EQ(log_entry_from_line(nested(128)), std::nullopt);
  // The object counts as a level too, so 126 arrays inside it reach the permitted 127, and one
  // more makes 128.
  EXPECT_EQ(log_entry_from_line(R"({"x":)" + nested(126) + "}"), kDefaults);
  EXPECT_EQ(log_entry_from_line(R"({"x":)" + nested(127) + "}"), std::nullopt);
}

TEST(LogEntryTest, StoredLinesReadBackAsWritten) {
  const std::vector<LogLine> lines = {
      {"hi\r\n\x1b[0m \"q\" \\", LogDirection::Received, "68 69", 1700000000000},
      {"", LogDirection::Sent, "", 0},
  };
  for (const auto& line : lines) {
    auto read = log_entry_from_line(log_line_to_json(line));
    ASSERT_TRUE(read);
    // dir is an enum in LogLine but text in LogEntry, so the expected value is mapped by hand.
    EXPECT_EQ(*read, entry(line.ts, std::string(line.data),
                           line.dir == LogDirection::Sent ? "tx" : "rx", std::string(line.hex)));
  }
}

TEST(LogEntryTest, WritesTsDataDirHexWithNullForAbsentHex) {
  // An absent hex is written as null and an empty one as "", so the two stay distinct.
  EXPECT_EQ(log_entry_to_json(entry(42, "a\tb", "rx", std::nullopt)),
            R"({"ts":42,"data":"a\tb","dir":"rx","hex":null})");
  EXPECT_EQ(log_entry_to_json(entry(0, "", "tx", "")), R"({"ts":0,"data":"","dir":"tx","hex":""})");
  EXPECT_EQ(log_entries_to_json({}), "[]");
  EXPECT_EQ(
      log_entries_to_json({kDefaults, entry(1, "x", "tx", "78")}),
      R"([{"ts":0,"data":"","dir":"rx","hex":null},{"ts":1,"data":"x","dir":"tx","hex":"78"}])");
}

}  // namespace
}  // namespace vellox::records
