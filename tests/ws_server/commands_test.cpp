/*
 * Runs the WebSocket server's commands as the application would, by name through the command
 * table, and compares their JSON answers or error texts. The fixture keeps one state for a whole
 * test, so a port set by one command shows in the next status. Real sockets then confirm that the
 * server listens or has stopped.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/command_table.hpp"
#include "app/ws_server_commands.hpp"
#include "server_fixture.hpp"
#include "vault/vault_state.hpp"

namespace vellox::ws_server::testing {
namespace {

class WsCommandsTest : public ::testing::Test {
 protected:
  WsCommandsTest() { app::register_ws_server_commands(table_); }
  // Stops the server while the runtime is still up, then the runtime. Tests that started no server
  // pass through here too.
  void TearDown() override {
    stop_ws_server(state_);
    app_.stop_runtime();
  }

  core::Answer call(std::string_view name, const nlohmann::json& args) {
    const auto* command = table_.find(name);
    if (!command) return Error{"no such command"};
    // The call keeps a pointer to `args`, which stays valid because a temporary argument lives
    // until the caller's full expression ends.
    app::Call c(name, &args, app_, state_, vault_);
    return command->entry(c);
  }

  TestApp app_;
  app::AppState state_ = app::AppState::create();
  vault::VaultState vault_;
  app::CommandTable table_;
};

TEST_F(WsCommandsTest, StatusOfAFreshStateIsNobodyOnTheDefaultPort) {
  EXPECT_EQ(call("get_ws_status", nlohmann::json::object()).value(),
            R"({"client_count":0,"port":7825})");
}

TEST_F(WsCommandsTest, SetPortMovesTheServerAndAnswersNull) {
  const uint16_t port = free_port();
  EXPECT_EQ(call("set_ws_port", {{"port", port}}).value(), "null");
  EXPECT_EQ(call("get_ws_status", nlohmann::json::object()).value(),
            fmt::format(R"({{"client_count":0,"port":{}}})", port));
  std::unique_ptr<WsTestClient> client;
  // The command may answer before the server accepts connections, so connecting is retried. The
  // lambda keeps the client that succeeded.
  EXPECT_TRUE(eventually([&] { return (client = WsTestClient::connect(port)) != nullptr; }));
  client.reset();

  EXPECT_EQ(call("stop_ws_server", nlohmann::json::object()).value(), "null");
  // Stopping again with nothing running gives the same answer.
  EXPECT_EQ(call("stop_ws_server", nlohmann::json::object()).value(), "null");
  EXPECT_TRUE(eventually([&] { return !tcp_connects("127.0.0.1", port); }));
  // Stopping leaves the configured port in place.
  EXPECT_EQ(state_.ws_port->load(), port);
}

TEST_F(WsCommandsTest, SetPortZeroListensOnAPortTheSystemChooses) {
  EXPECT_EQ(call("set_ws_port", {{"port", 0u}}).value(), "null");
  // The status repeats the requested 0, not the port the system picked.
  EXPECT_EQ(call("get_ws_status", nlohmann::json::object()).value(),
            R"({"client_count":0,"port":0})");
  EXPECT_FALSE(app_.wait_for_events("ws-bind-error", 1, 200ms));
}

TEST_F(WsCommandsTest, SetPortRefusesWhatIsNoSixteenBitPort) {
  const std::pair<nlohmann::json, const char*> cases[] = {
      {nlohmann::json{{"port", 65536}},
       "invalid args `port` for command `set_ws_port`: invalid value: integer `65536`, expected "
       "u16"},
      {nlohmann::json{{"port", -1}},
       "invalid args `port` for command `set_ws_port`: invalid value: integer `-1`, expected u16"},
      {nlohmann::json{{"port", "7825"}},
       "invalid args `port` for command `set_ws_port`: invalid type: string \"7825\", expected "
       "u16"},
      {nlohmann::json::object(),
       "invalid args `port` for command `set_ws_port`: command set_ws_port missing required key "
       "port"},
  };
  for (const auto& [args, text] : cases) {
    SCOPED_TRACE(args.dump());
    auto answer = call("set_ws_port", args);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, text);
  }
  // The four refusals, from one above the 16-bit limit to a missing key, must leave the stored
  // port as it was.
  EXPECT_EQ(state_.ws_port->load(), 7825);
  EXPECT_EQ(state_.ws_shutdown->sender, nullptr);  // nothing was started
}

}  // namespace
}  // namespace vellox::ws_server::testing
