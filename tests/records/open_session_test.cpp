#include "records/open_session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellox::records {
namespace {

TEST(OpenSessionTest, WritesEachSessionWithItsKeysInTheOrderOfTheirNames) {
  const OpenSession recording{"/dev/ttyUSB0",     115200,     8, "none", 1, "none",
                              "Auto Log/a \"b\"", "connected"};
  const OpenSession waiting{"COM3", 9600, 7, "even", 2, "hardware", std::nullopt, "waiting"};
  EXPECT_EQ(open_session_list_to_json({}), "[]");
  EXPECT_EQ(
      open_session_list_to_json({recording, waiting}),
      R"([{"baudRate":115200,"dataBits":8,"flowControl":"none","parity":"none","portName":"/dev/ttyUSB0","relFolderPath":"Auto Log/a \"b\"","status":"connected","stopBits":1},)"
      R"({"baudRate":9600,"dataBits":7,"flowControl":"hardware","parity":"even","portName":"COM3","relFolderPath":null,"status":"waiting","stopBits":2}])");
}

}  // namespace
}  // namespace vellox::records
