/*
 * These tests fix what the rest of the program may rely on in the application state: its fresh
 * values, the sharing of its parts between copies, and the delivery rules of its serial broadcast.
 * Each test builds its own state, so nothing carries over from one to the next. In the broadcast
 * tests the timestamp serves as a sequence number, which shows which values were kept, dropped or
 * heard.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "app/app_state.hpp"

namespace vellox::app {
namespace {

// The port and text stay the same and only `ts` varies; "78" is the hex form of the byte "x".
records::SerialDataPayload chunk(uint64_t ts) { return {"COM1", "x", "78", ts}; }

TEST(AppStateTest, StartsEmptyOnPort7825) {
  AppState state = AppState::create();
  EXPECT_TRUE(state.port_sessions->sessions.empty());
  EXPECT_TRUE(state.disconnected_ports->ports.empty());
  EXPECT_EQ(state.ws_client_count->load(), 0u);
  EXPECT_EQ(state.ws_shutdown->sender, nullptr);
  EXPECT_EQ(state.ws_port->load(), 7825);
  EXPECT_EQ(state.serial_broadcast->receiver_count(), 0u);
  EXPECT_FALSE(state.serial_broadcast->send(chunk(1)));  // no receiver
}

TEST(AppStateTest, CopiesShareEveryPart) {
  AppState state = AppState::create();
  AppState copy = state;
  copy.ws_port->store(9000);
  copy.ws_client_count->fetch_add(2);
  EXPECT_EQ(state.ws_port->load(), 9000);
  EXPECT_EQ(state.ws_client_count->load(), 2u);
  // These compare the pointers, not the contents, so equal but separate parts would fail.
  EXPECT_EQ(state.port_sessions, copy.port_sessions);
  EXPECT_EQ(state.disconnected_ports, copy.disconnected_ports);
  EXPECT_EQ(state.serial_broadcast, copy.serial_broadcast);
  EXPECT_EQ(state.ws_shutdown, copy.ws_shutdown);
}

TEST(AppStateTest, BroadcastReachesOnlyLaterSubscribersAndReportsLag) {
  AppState state = AppState::create();
  auto early = state.serial_broadcast->subscribe();
  ASSERT_TRUE(state.serial_broadcast->send(chunk(1)));
  auto late = state.serial_broadcast->subscribe();
  // The late subscriber joined after chunk 1 was sent, so it finds nothing, while the early one
  // still gets that chunk.
  EXPECT_TRUE(std::holds_alternative<core::BroadcastChannel<records::SerialDataPayload>::Empty>(
      late.try_recv()));
  auto first = early.try_recv();
  ASSERT_TRUE(std::holds_alternative<records::SerialDataPayload>(first));
  EXPECT_EQ(std::get<records::SerialDataPayload>(first).ts, 1u);

  // Three more values than the channel keeps push out 0, 1 and 2. The late receiver is first told
  // that it missed 3, and its next read gives the oldest value kept, ts 3.
  for (uint64_t i = 0; i < kSerialBroadcastCapacity + 3; ++i)
    state.serial_broadcast->send(chunk(i));
  auto lag = late.try_recv();
  ASSERT_TRUE(
      std::holds_alternative<core::BroadcastChannel<records::SerialDataPayload>::Lagged>(lag));
  EXPECT_EQ(std::get<core::BroadcastChannel<records::SerialDataPayload>::Lagged>(lag).count, 3u);
  auto next = late.try_recv();
  ASSERT_TRUE(std::holds_alternative<records::SerialDataPayload>(next));
  EXPECT_EQ(std::get<records::SerialDataPayload>(next).ts, 3u);
}

// A listener is handed every value as it is sent, however many, while a
// receiver beside it lags; it counts as a receiver until its place goes.
TEST(AppStateTest, BroadcastListenerNeverFallsBehind) {
  AppState state = AppState::create();
  std::vector<uint64_t> heard;
  // The listener writes to `heard` by reference; `heard` is declared first and so outlives it.
  std::optional listening = state.serial_broadcast->listen(
      [&](const std::shared_ptr<const records::SerialDataPayload>& value) {
        heard.push_back(value->ts);
      });
  EXPECT_EQ(state.serial_broadcast->receiver_count(), 1u);
  auto receiver = state.serial_broadcast->subscribe();
  // Twice the capacity makes the receiver, which reads nothing during the loop, certain to lag.
  const uint64_t sent = kSerialBroadcastCapacity * 2;
  for (uint64_t i = 0; i < sent; ++i) ASSERT_TRUE(state.serial_broadcast->send(chunk(i)));

  ASSERT_EQ(heard.size(), sent);
  for (uint64_t i = 0; i < sent; ++i) EXPECT_EQ(heard[i], i);
  EXPECT_TRUE(std::holds_alternative<core::BroadcastChannel<records::SerialDataPayload>::Lagged>(
      receiver.try_recv()));

  // The receiver stays subscribed, so the next send still succeeds; the unchanged size of `heard`
  // shows that the listener alone is gone.
  listening.reset();
  EXPECT_EQ(state.serial_broadcast->receiver_count(), 1u);
  ASSERT_TRUE(state.serial_broadcast->send(chunk(sent)));
  EXPECT_EQ(heard.size(), sent);
}

}  // namespace
}  // namespace vellox::app
