/*
 * Compares the JSON text of serial chunks, log lines and port list items with exact strings, so
 * key order and escaping both count. A chunk's bytes are carried twice: as text decoded lossily
 * and as hex, which still shows the bytes that the text could not keep. The records are built
 * directly and go through their writers, with no reading back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "records/hex_text.hpp"
#include "records/log_line.hpp"
#include "records/port_list_item.hpp"
#include "records/serial_data_payload.hpp"
#include "records/utf8_lossy.hpp"

namespace vellox::records {
namespace {

SerialDataPayload chunk_payload(const std::vector<uint8_t>& bytes, uint64_t ts) {
  return {"/dev/ttyUSB0", decode_utf8_lossy(bytes), hex_text(bytes), ts};
}

TEST(SerialDataPayloadTest, WritesKeysInDeclarationOrderWithEscapes) {
  const auto payload = chunk_payload({0x68, 0x69, 0x0D, 0x0A, 0x1B}, 1700000000123);
  EXPECT_EQ(
      serial_data_payload_to_json(payload),
      R"({"port":"/dev/ttyUSB0","data":"hi\r\n\u001b","hex":"68 69 0D 0A 1B","ts":1700000000123})");
}

TEST(SerialDataPayloadTest, InvalidUtf8StillGivesValidJsonAndEveryByteInHex) {
  // 0xFF cannot occur in UTF-8 and 0xC3 begins a character that is cut off, so each becomes one
  // U+FFFD, the bytes EF BF BD, while the hex keeps FF C3.
  const auto payload = chunk_payload({0xFF, 0xC3}, 0);
  const std::string text = serial_data_payload_to_json(payload);
  EXPECT_EQ(text,
            "{\"port\":\"/dev/ttyUSB0\",\"data\":\"\xEF\xBF\xBD\xEF\xBF\xBD\",\"hex\":\"FF "
            "C3\",\"ts\":0}");
  EXPECT_TRUE(nlohmann::json::accept(text));
}

TEST(LogLineTest, KeysDataDirHexTsInThatOrder) {
  struct Case {
    LogLine line;
    const char* text;
  };
  // The direction is written as rx for Received and tx for Sent. The last two cases cover the
  // largest unsigned 64-bit time and empty strings, whose keys are still written.
  const std::vector<Case> cases = {
      {{"hi\r\n", LogDirection::Received, "68 69 0D 0A", 42},
       R"({"data":"hi\r\n","dir":"rx","hex":"68 69 0D 0A","ts":42})"},
      {{"01 AB", LogDirection::Sent, "01 AB", 18446744073709551615u},
       R"({"data":"01 AB","dir":"tx","hex":"01 AB","ts":18446744073709551615})"},
      {{"", LogDirection::Sent, "", 0}, R"({"data":"","dir":"tx","hex":"","ts":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(log_line_to_json(c.line), c.text);
  }
}

TEST(PortListItemTest, WritesNameThenPortType) {
  const std::vector<PortListItem> items = {{"/dev/ttyUSB0", "USB"}, {"/dev/pts/3", "Unknown"}};
  EXPECT_EQ(port_list_item_to_json(items[0]), R"({"name":"/dev/ttyUSB0","port_type":"USB"})");
  EXPECT_EQ(
      port_list_to_json(items),
      R"([{"name":"/dev/ttyUSB0","port_type":"USB"},{"name":"/dev/pts/3","port_type":"Unknown"}])");
  EXPECT_EQ(port_list_to_json({}), "[]");
}

}  // namespace
}  // namespace vellox::records
