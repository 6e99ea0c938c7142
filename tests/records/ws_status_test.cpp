/*
 * Checks that a WsStatus is written as compact JSON whose bind_error comes first when set and,
 * when absent, is left out altogether instead of being written as null.
 */
#include "records/ws_status.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellox::records {
namespace {

TEST(WsStatusTest, WritesTheBindErrorFirstAndOnlyWhileThereIsOne) {
  struct Case {
    WsStatus status;
    const char* json;
  };
  const std::vector<Case> cases = {
      {{std::nullopt, 0, 7825}, R"({"client_count":0,"port":7825})"},
      {{"Port 7825 is in use", 2, 7825},
       R"({"bind_error":"Port 7825 is in use","client_count":2,"port":7825})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ws_status_to_json(c.status), c.json);
  }
}

}  // namespace
}  // namespace vellox::records
