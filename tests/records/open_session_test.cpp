/*
 * Checks the exact JSON of open sessions, alone and in a list: keys sorted by name whatever the
 * member order, absent folder paths written as null, and no spaces between tokens.
 */
#include "records/open_session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellox::records {
namespace {

TEST(OpenSessionTest, WritesEachSessionWithItsKeysInTheOrderOfTheirNames) {
  const OpenSession recording{
      "/dev/ttyUSB0",     115200,      8, "none",       1, "none", "Auto Log/a \"b\"",
      "Auto Log/a \"b\"", "connected", 3, 1700000000123};
  // Parity and flow control differ here, as do the two folder paths, so a writer that swapped
  // either pair would fail; in the first session those pairs hold equal values and would hide it.
  const OpenSession waiting{"COM3",       9600,      7,         "even", 2, "hardware",
                            std::nullopt, "Saved/x", "waiting", 7,      42};
  const OpenSession never_recorded{"/dev/pts/4", 9600,         8,           "none", 1, "none",
                                   std::nullopt, std::nullopt, "connected", 8,      43};
  // An empty list must still give an array, not null or empty text.
  EXPECT_EQ(open_session_list_to_json({}), "[]");
  EXPECT_EQ(
      open_session_list_to_json({recording, waiting}),
      R"([{"baudRate":115200,"dataBits":8,"flowControl":"none","lastRelFolderPath":"Auto Log/a \"b\"","openedAt":1700000000123,"openingId":3,"parity":"none","portName":"/dev/ttyUSB0","relFolderPath":"Auto Log/a \"b\"","status":"connected","stopBits":1},)"
      R"({"baudRate":9600,"dataBits":7,"flowControl":"hardware","lastRelFolderPath":"Saved/x","openedAt":42,"openingId":7,"parity":"even","portName":"COM3","relFolderPath":null,"status":"waiting","stopBits":2}])");
  EXPECT_EQ(
      open_session_to_json(never_recorded),
      R"({"baudRate":9600,"dataBits":8,"flowControl":"none","lastRelFolderPath":null,"openedAt":43,"openingId":8,"parity":"none","portName":"/dev/pts/4","relFolderPath":null,"status":"connected","stopBits":1})");
}

}  // namespace
}  // namespace vellox::records
