/*
 * Checks both directions of the traffic between a page and the shell. page_call_of turns a page's
 * JSON message into a call, or into nothing when the message names no command, and reply_message
 * builds the text that goes back. The callback given to page_call_of is reached through the call's
 * responder, so answering the call shows the exact reply.
 */
#include "shell/desktop_calls.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellox::shell::desktop {
namespace {

TEST(DesktopCallsTest, IgnoresMessagesThatNameNoCommand) {
  // In turn: text that is no JSON, JSON that is no object, a missing cmd, a cmd that is no string,
  // and empty text.
  for (const char* message : {"not json", "[1]", R"({"args":{}})", R"({"cmd":5})", ""}) {
    SCOPED_TRACE(message);
    EXPECT_FALSE(page_call_of(message, "main", "vellox://app/index.html", [](std::string) {}));
  }
}

TEST(DesktopCallsTest, MakesTheCallOfTheWindowAndRepliesByItsId) {
  std::vector<std::string> replies;
  auto call = page_call_of(R"({"cmd":"close_port","args":{"portName":"COM3"},"id":7})", "pane-1",
                           "vellox://app/index.html#pane/COM3",
                           [&](std::string reply) { replies.push_back(std::move(reply)); });
  ASSERT_TRUE(call);
  EXPECT_EQ(call->identifier, "close_port");
  EXPECT_EQ(call->payload, nlohmann::json({{"portName", "COM3"}}));
  EXPECT_EQ(call->window_label, "pane-1");
  EXPECT_EQ(call->webview_label, "pane-1");
  EXPECT_EQ(call->origin.kind, PageOrigin::Kind::Own);
  // The answer is JSON text already, so it lands in the reply as the value null and not as the
  // string "null".
  call->responder.answer(std::string("null"));
  EXPECT_EQ(replies, std::vector<std::string>{R"({"kind":"reply","id":7,"ok":true,"value":null})"});
}

TEST(DesktopCallsTest, AForeignPageCallsWithItsAddressAndWithoutArgumentsGivesNone) {
  auto call = page_call_of(R"({"cmd":"get_open_ports"})", "main", "https://example.com/x",
                           [](std::string) {});
  ASSERT_TRUE(call);
  EXPECT_EQ(call->payload, nlohmann::json::object());
  EXPECT_EQ(call->origin.kind, PageOrigin::Kind::Foreign);
  EXPECT_EQ(call->origin.url, "https://example.com/x");
}

TEST(DesktopCallsTest, ARejectionIsItsTextAsAJsonString) {
  EXPECT_EQ(reply_message(3, Error{"Port \"COM3\" is busy"}),
            R"({"kind":"reply","id":3,"ok":false,"value":"Port \"COM3\" is busy"})");
  // Ill-formed UTF-8 in a device's name still gives a message the page can read.
  EXPECT_EQ(reply_message(4, Error{"bad \xff name"}),
            "{\"kind\":\"reply\",\"id\":4,\"ok\":false,\"value\":\"bad \xEF\xBF\xBD name\"}");
}

}  // namespace
}  // namespace vellox::shell::desktop
