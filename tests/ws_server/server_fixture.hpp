#pragma once
// A running WebSocket server on a free loopback port, with its own runtime
// and event record, and helpers to connect real clients and feed chunks.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.hpp"
#include "support/eventually.hpp"
#include "support/test_app.hpp"
#include "ws_server/lifecycle.hpp"
#include "ws_test_client.hpp"

namespace vellox::ws_server::testing {

using vellox::testing::TestApp;

using vellox::testing::eventually;

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = free_port();
    state_.ws_port->store(port_);  // as the setup hook reads it
    start_server(app_, state_, port_);
  }

  void TearDown() override {
    clients_.clear();
    stop_ws_server(state_);
    app_.stop_runtime();
  }

  // Connects a client (retrying while the listener comes up) and takes its welcome.
  WsTestClient& connect(uint16_t port = 0,
                        WsTestClient::Reading reading = WsTestClient::Reading::On) {
    if (port == 0) port = port_;
    std::unique_ptr<WsTestClient> client;
    eventually(
        [&] { return (client = WsTestClient::connect(port, std::nullopt, reading)) != nullptr; });
    EXPECT_NE(client, nullptr) << "no server on port " << port;
    if (!client) throw std::runtime_error("no server");
    if (reading == WsTestClient::Reading::On) {
      EXPECT_EQ(client->next_text(), R"({"type":"welcome","version":"0.1.0"})");
    }
    clients_.push_back(std::move(client));
    return *clients_.back();
  }

  // Round trip through the connection: every earlier frame of `client` has been handled.
  static void sync(WsTestClient& client) {
    ASSERT_TRUE(client.send_text(R"(["list_ports"])"));
    auto reply = client.next_text();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->rfind(R"({"type":"ports")", 0), 0u) << *reply;
  }

  // One received chunk as a port's reader thread would send it.
  void feed(const std::string& port, const std::string& data, const std::string& hex, uint64_t ts) {
    state_.serial_broadcast->send(records::SerialDataPayload{port, data, hex, ts});
  }

  TestApp app_;
  app::AppState state_ = app::AppState::create();
  uint16_t port_ = 0;
  std::vector<std::unique_ptr<WsTestClient>> clients_;
};

}  // namespace vellox::ws_server::testing
