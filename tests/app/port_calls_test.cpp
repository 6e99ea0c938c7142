// The port commands through the real dispatcher, with an event-loop thread of
// its own as the window has, real ports (pseudo-terminals) and a real
// WebSocket client: a port whose device takes no bytes holds up its own calls
// and nothing else.

#include <gtest/gtest.h>
#include <poll.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatcher.hpp"
#include "serial/lifecycle.hpp"
#include "support/pty_pair.hpp"
#include "support/test_app.hpp"
#include "vault/vault_state.hpp"
#include "ws_server/lifecycle.hpp"
#include "ws_server/ws_test_client.hpp"

namespace vellox::app {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using vellox::testing::eventually;
using vellox::testing::PtyPair;

// More than a pseudo-terminal holds while nobody reads its other side.
constexpr std::size_t kStuckBytes = 1024 * 1024;

// One call's answer as the page would get it: the JSON text, or "rejected: <text>".
using Reply = std::shared_future<std::string>;

class PortCallsTest : public ::testing::Test {
 protected:
  PortCallsTest() : loop_thread_([this] { loop_.run(); }) {
    ws_port_ = ws_server::testing::free_port();
    state_.ws_port->store(ws_port_);
    ws_server::start_server(app_, state_, ws_port_);
  }

  ~PortCallsTest() override {
    serial::stop_all_sessions(*state_.port_sessions);
    work_.reset();
    loop_thread_.join();
    ws_server::stop_ws_server(state_);
    app_.stop_runtime();
    for (auto& pty : ptys_) {
      pty.release_slave();
      EXPECT_TRUE(pty.device_released()) << pty.path();
    }
  }

  // Hands the call to the event-loop thread, as a window does, and returns at
  // once. `label` names it in the order of answers.
  Reply call(std::string name, json args = json::object(), std::string label = "") {
    auto answered = std::make_shared<std::promise<std::string>>();
    Reply reply = answered->get_future().share();
    core::Responder responder([this, answered, label](core::Answer answer) {
      if (!label.empty()) {
        std::lock_guard lock(mutex_);
        answer_order_.push_back(label);
      }
      answered->set_value(answer ? *answer : "rejected: " + answer.error().text);
    });
    boost::asio::post(loop_, [this, name = std::move(name), args = std::move(args),
                              responder = std::move(responder)]() mutable {
      invoke_handler(table_, CommandRequest{std::move(name), std::move(args), app_, state_, vault_,
                                            std::move(responder)});
    });
    return reply;
  }

  PtyPair& open_pty() {
    PtyPair& pty = ptys_.emplace_back();
    EXPECT_EQ(answer_of(call("open_port", {{"portName", pty.path()},
                                           {"baudRate", 115200u},
                                           {"dataBits", 8u},
                                           {"parity", "none"},
                                           {"stopBits", 1u},
                                           {"flowControl", "none"}})),
              "null");
    return pty;
  }

  static std::string answer_of(const Reply& reply, std::chrono::milliseconds limit = 10s) {
    if (reply.wait_for(limit) != std::future_status::ready) return "no answer";
    return reply.get();
  }

  static bool answered(const Reply& reply) {
    return reply.wait_for(0s) == std::future_status::ready;
  }

  // The labels of the labelled calls answered so far, in the order of their answers.
  std::vector<std::string> answer_order() {
    std::lock_guard lock(mutex_);
    return answer_order_;
  }

  static bool readable(const PtyPair& pty) {
    pollfd pfd{pty.master(), POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0;
  }

  testing::TestApp app_;
  AppState state_ = AppState::create();
  vault::VaultState vault_;
  const CommandTable table_ = build_command_table();
  uint16_t ws_port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> answer_order_;  // guarded by mutex_
  std::list<PtyPair> ptys_;
  boost::asio::io_context loop_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_ =
      boost::asio::make_work_guard(loop_);
  std::thread loop_thread_;  // last: runs the loop over the members above
};

TEST_F(PortCallsTest, APortThatTakesNoBytesHoldsUpOnlyItsOwnCalls) {
  PtyPair& stuck = open_pty();
  PtyPair& other = open_pty();
  std::unique_ptr<ws_server::testing::WsTestClient> client;
  ASSERT_TRUE(eventually(
      [&] { return (client = ws_server::testing::WsTestClient::connect(ws_port_)) != nullptr; }));
  ASSERT_TRUE(client->next_text());  // the welcome

  const std::vector<uint8_t> blob(kStuckBytes, 0x55);
  const Reply big = call("send_bytes", {{"portName", stuck.path()}, {"bytes", blob}}, "big");
  ASSERT_TRUE(eventually([&] { return readable(stuck); }));  // the write has begun
  const Reply tail = call("send_data", {{"portName", stuck.path()}, {"data", "tail"}}, "tail");
  const Reply closed = call("close_port", {{"portName", stuck.path()}}, "close");

  // While the stuck write waits on its device, the window's other calls and the
  // WebSocket server answer.
  const Reply open_ports = call("get_open_ports");
  const Reply to_other = call("send_data", {{"portName", other.path()}, {"data", "hi"}});
  ASSERT_TRUE(client->send_text(R"({"type":"list_ports"})"));
  const auto listed = client->next_text();
  EXPECT_EQ(answer_of(to_other), "null");
  EXPECT_EQ(other.read_text(2), "hi");
  ASSERT_TRUE(listed);
  EXPECT_EQ(json::parse(*listed)["ports"].size(), 2u) << *listed;
  EXPECT_EQ(json::parse(answer_of(open_ports)).size(), 2u);
  EXPECT_FALSE(answered(big)) << "the write ended before the other calls were answered";

  // Once the device takes the bytes, the stuck port's calls end in the order they came.
  const std::vector<uint8_t> received = stuck.read(kStuckBytes + 4, 20s);
  ASSERT_EQ(received.size(), kStuckBytes + 4);
  EXPECT_EQ(std::string(received.end() - 4, received.end()), "tail");
  EXPECT_EQ(answer_of(big), "null");
  EXPECT_EQ(answer_of(tail), "null");
  EXPECT_EQ(answer_of(closed), "null");
  EXPECT_EQ(answer_order(), (std::vector<std::string>{"big", "tail", "close"}));
  EXPECT_EQ(answer_of(call("get_open_ports")), json::array({other.path()}).dump());
}

TEST_F(PortCallsTest, ALaterCallOnTheSamePortWaitsForTheCallsBeforeIt) {
  PtyPair& pty = open_pty();
  const std::vector<uint8_t> blob(kStuckBytes, 0x55);
  const Reply big = call("send_bytes", {{"portName", pty.path()}, {"bytes", blob}}, "write");
  ASSERT_TRUE(eventually([&] { return readable(pty); }));
  const Reply reset = call("reset_port", {{"portName", pty.path()}}, "reset");
  const Reply after = call("send_data", {{"portName", pty.path()}, {"data", "after"}}, "send");
  const Reply baud = call("set_baud_rate", {{"portName", pty.path()}, {"baudRate", 9600u}}, "baud");

  const std::vector<uint8_t> received = pty.read(kStuckBytes + 5, 20s);
  ASSERT_EQ(received.size(), kStuckBytes + 5);
  EXPECT_EQ(std::string(received.end() - 5, received.end()), "after");
  for (const Reply& reply : {big, reset, after, baud}) EXPECT_EQ(answer_of(reply), "null");
  EXPECT_EQ(answer_order(), (std::vector<std::string>{"write", "reset", "send", "baud"}));
}

}  // namespace
}  // namespace vellox::app
