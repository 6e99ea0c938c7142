#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <boost/asio/post.hpp>

#include <atomic>
#include <functional>
#include <future>
#include <string>

#include "server_fixture.hpp"
#include "support/loopback_peer.hpp"
#include "ws_server/fan_out.hpp"
#include "ws_server/handshake_limits.hpp"

namespace vellox::ws_server::testing {
namespace {

using vellox::testing::figures_of;
using vellox::testing::IdleCrowd;
using vellox::testing::unfinished_request;
using WsServerTest = ServerFixture;

TEST_F(WsServerTest, ListPortsAnswersWithTheOpenPorts) {
  auto& client = connect();
  for (const char* request :
       {R"({"type":"list_ports"})", R"({"extra":1,"type":"list_ports"})", R"(["list_ports"])"}) {
    SCOPED_TRACE(request);
    ASSERT_TRUE(client.send_text(request));
    EXPECT_EQ(client.next_text(), R"({"type":"ports","ports":[]})");
  }
}

TEST_F(WsServerTest, AnswersEveryBadRequestWithItsErrorAndStaysOpen) {
  auto& client = connect();
  const std::pair<const char*, const char*> cases[] = {
      {"{not json",
       R"({"type":"error","code":"INVALID_MESSAGE","message":"key must be a string at line 1 column 2"})"},
      {R"({"type":"List_Ports"})",
       R"({"type":"error","code":"INVALID_MESSAGE","message":"unknown variant `List_Ports`, expected one of `list_ports`, `subscribe`, `unsubscribe`, `send`, `send_bytes` at line 1 column 20"})"},
      {R"({"type":"hello"})",
       R"({"type":"error","code":"INVALID_MESSAGE","message":"unknown variant `hello`, expected one of `list_ports`, `subscribe`, `unsubscribe`, `send`, `send_bytes` at line 1 column 15"})"},
      {R"({"port":"p"})",
       R"({"type":"error","code":"INVALID_MESSAGE","message":"missing field `type` at line 1 column 12"})"},
      {R"(["send","p"])",
       R"({"type":"error","code":"INVALID_MESSAGE","message":"invalid length 1, expected 2 fields after the tag `send`"})"},
      {R"(["send","p","x","y"])",
       R"({"type":"error","code":"INVALID_MESSAGE","message":"invalid length 3, expected 2 fields after the tag `send`"})"},
      {R"({"type":"send_bytes","port":"p","bytes":[256]})",
       R"({"type":"error","code":"INVALID_MESSAGE","message":"invalid value: integer `256`, expected u8"})"},
      {R"({"type":"send_bytes","port":"p","bytes":"AA"})",
       R"({"type":"error","code":"INVALID_MESSAGE","message":"invalid type: string \"AA\", expected a sequence"})"},
      {R"({"type":"send","port":"/dev/none","data":"x"})",
       R"({"type":"error","code":"PORT_NOT_OPEN","message":"Port /dev/none is not open"})"},
      {R"({"type":"send","port":"/dev/none","data":""})",
       R"({"type":"error","code":"PORT_NOT_OPEN","message":"Port /dev/none is not open"})"},
      {R"(["send_bytes","COM9",[1,2]])",
       R"({"type":"error","code":"PORT_NOT_OPEN","message":"Port COM9 is not open"})"},
  };
  for (const auto& [request, reply] : cases) {
    SCOPED_TRACE(request);
    ASSERT_TRUE(client.send_text(request));
    EXPECT_EQ(client.next_text(), reply);
  }
  sync(client);
}

TEST_F(WsServerTest, RequestsWithoutAReplyAndBinaryFramesGetNothing) {
  auto& client = connect();
  for (const char* request :
       {R"({"type":"subscribe","port":"p"})", R"({"port":"q","type":"unsubscribe"})"}) {
    ASSERT_TRUE(client.send_text(request));
  }
  ASSERT_TRUE(client.send_binary(R"({"type":"list_ports"})"));
  sync(client);  // the next text frame is the answer to sync's own request
  EXPECT_EQ(client.next_text(200ms), std::nullopt);
  EXPECT_EQ(client.next_binary(0ms), std::nullopt);
}

TEST_F(WsServerTest, PingGetsAPongWithTheSamePayload) {
  auto& client = connect();
  ASSERT_TRUE(client.ping("are you there"));
  EXPECT_EQ(client.next_pong(), "are you there");
  sync(client);
}

TEST_F(WsServerTest, SubscribedPortGetsOneBatchPerTickInArrivalOrder) {
  auto& client = connect();
  ASSERT_TRUE(client.send_text(R"({"type":"subscribe","port":"p1"})"));
  ASSERT_TRUE(client.send_text(R"(["subscribe","p1"])"));  // twice: still one batch
  sync(client);
  // The ticks are held while the chunks arrive, so all of them fall in one tick.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> blocked{0};
  for (int i = 0; i < 4; ++i) {  // every thread of the fixture's runtime
    boost::asio::post(app_.runtime(), [&blocked, released] {
      ++blocked;
      released.wait();
    });
  }
  ASSERT_TRUE(eventually([&] { return blocked.load() == 4; }));
  feed("p1", "A", "41", 1000);
  feed("p2", "Z", "5A", 1001);  // not subscribed
  feed("p1", "B", "42", 1002);
  feed("p1", "C", "43", 1003);
  release.set_value();
  EXPECT_EQ(client.next_text(),
            R"({"type":"data","port":"p1","data":"ABC","hex":"41 42 43","ts":1000})");
  // Nothing more: no second batch for the second subscription, none for p2,
  // and none for the ticks in which nothing arrived.
  EXPECT_EQ(client.next_text(150ms), std::nullopt);
}

// While the ticks cannot run, a port gathers at most its bound of texts; the
// oldest chunks go first, and the next tick sends the newest ones.
TEST_F(WsServerTest, StalledTicksKeepOnlyTheNewestPendingChunks) {
  auto& client = connect();
  ASSERT_TRUE(client.send_text(R"(["subscribe","p"])"));
  sync(client);

  constexpr std::size_t kChunk = 1024 * 1024;
  constexpr std::size_t kKept = kPendingBytesPerPort / kChunk;
  constexpr std::size_t kSent = kKept + 4;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> blocked{0};
  for (int i = 0; i < 4; ++i) {  // every thread of the fixture's runtime
    boost::asio::post(app_.runtime(), [&blocked, released] {
      ++blocked;
      released.wait();
    });
  }
  ASSERT_TRUE(eventually([&] { return blocked.load() == 4; }));
  std::string expected;
  for (std::size_t i = 0; i < kSent; ++i) {
    const std::string data(kChunk, static_cast<char>('A' + i));
    feed("p", data, "", i);
    if (i >= kSent - kKept) expected += data;
  }
  release.set_value();

  auto text = client.next_text(20s);  // 8 MiB through a loaded machine
  ASSERT_TRUE(text);
  const std::string want = R"({"type":"data","port":"p","data":")" + expected +
                           R"(","hex":"","ts":)" + std::to_string(kSent - kKept) + "}";
  EXPECT_TRUE(*text == want) << "got " << text->size() << " bytes beginning " << text->substr(0, 60)
                             << ", want " << want.size();
}

TEST_F(WsServerTest, EachClientGetsOnlyItsOwnSubscriptions) {
  auto& one = connect();
  auto& two = connect();
  auto& idle = connect();
  ASSERT_TRUE(one.send_text(R"(["subscribe","a"])"));
  ASSERT_TRUE(two.send_text(R"(["subscribe","b"])"));
  sync(one);
  sync(two);
  feed("a", "x", "78", 1);
  feed("b", "y", "79", 2);
  EXPECT_EQ(one.next_text(), R"({"type":"data","port":"a","data":"x","hex":"78","ts":1})");
  EXPECT_EQ(two.next_text(), R"({"type":"data","port":"b","data":"y","hex":"79","ts":2})");
  EXPECT_EQ(idle.next_text(150ms), std::nullopt);  // connected, never subscribed: welcome only
}

// A chunk that arrived before an unsubscribe is never sent, and after
// subscribing again only newer chunks come. The tick may flush the chunk
// before the unsubscribe is read; then the attempt tells nothing and is repeated.
TEST_F(WsServerTest, UnsubscribeDropsDataGatheredSinceTheLastTick) {
  auto& client = connect();
  bool decided = false;
  for (int attempt = 0; attempt < 20 && !decided; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(client.send_text(R"(["subscribe","p"])"));
    sync(client);
    feed("p", "old", "6F 6C 64", 1);
    ASSERT_TRUE(client.send_text(R"(["unsubscribe","p"])"));
    ASSERT_TRUE(client.send_text(R"(["subscribe","p"])"));
    ASSERT_TRUE(client.send_text(R"(["list_ports"])"));
    auto first = client.next_text();
    ASSERT_TRUE(first);
    if (first->find(R"("type":"data")") != std::string::npos) {
      // Flushed by a tick before the unsubscribe: skip the sync reply, try again.
      EXPECT_EQ(client.next_text(), R"({"type":"ports","ports":[]})");
      ASSERT_TRUE(client.send_text(R"(["unsubscribe","p"])"));
      continue;
    }
    EXPECT_EQ(*first, R"({"type":"ports","ports":[]})");
    feed("p", "new", "6E 65 77", 2);
    EXPECT_EQ(client.next_text(),
              R"({"type":"data","port":"p","data":"new","hex":"6E 65 77","ts":2})");
    decided = true;
  }
  EXPECT_TRUE(decided);
}

// Clients on one port share its batches; one that subscribes during a period
// gets only the chunks that came after its subscription, stamped with the
// first of them, while the other gets both, in one batch or, when a tick fell
// between them, in two.
TEST_F(WsServerTest, LateSubscriberGetsOnlyTheChunksAfterItsSubscription) {
  auto& early = connect();
  auto& late = connect();
  ASSERT_TRUE(early.send_text(R"(["subscribe","p"])"));
  sync(early);
  const std::string a = R"({"type":"data","port":"p","data":"a","hex":"61","ts":1})";
  const std::string b = R"({"type":"data","port":"p","data":"b","hex":"62","ts":2})";
  const std::string ab = R"({"type":"data","port":"p","data":"ab","hex":"61 62","ts":1})";
  for (int attempt = 0; attempt < 5; ++attempt) {
    SCOPED_TRACE(attempt);
    feed("p", "a", "61", 1);
    ASSERT_TRUE(late.send_text(R"(["subscribe","p"])"));
    sync(late);
    feed("p", "b", "62", 2);
    EXPECT_EQ(late.next_text(), b);
    auto first = early.next_text();
    ASSERT_TRUE(first);
    if (*first != ab) {
      EXPECT_EQ(*first, a);
      EXPECT_EQ(early.next_text(), b);
    }
    ASSERT_TRUE(late.send_text(R"(["unsubscribe","p"])"));
    sync(late);
  }
  EXPECT_EQ(early.next_text(150ms), std::nullopt);
  EXPECT_EQ(late.next_text(150ms), std::nullopt);
}

TEST_F(WsServerTest, ClientCountFollowsConnectionsAndIsAnnounced) {
  auto& first = connect();
  ASSERT_TRUE(app_.wait_for_events("ws-client-count-changed", 1));
  auto& second = connect();
  ASSERT_TRUE(app_.wait_for_events("ws-client-count-changed", 2));
  EXPECT_EQ(get_ws_status(state_), fmt::format(R"({{"client_count":2,"port":{}}})", port_));
  first.close();
  ASSERT_TRUE(app_.wait_for_events("ws-client-count-changed", 3));
  EXPECT_EQ(app_.payloads("ws-client-count-changed"), (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(state_.ws_client_count->load(), 1u);
  sync(second);
}

TEST_F(WsServerTest, DroppedConnectionIsUncountedToo) {
  connect();
  ASSERT_TRUE(app_.wait_for_events("ws-client-count-changed", 1));
  clients_.clear();  // the socket goes away without a close frame
  ASSERT_TRUE(app_.wait_for_events("ws-client-count-changed", 2));
  EXPECT_EQ(app_.payloads("ws-client-count-changed"), (std::vector<std::string>{"1", "0"}));
}

TEST_F(WsServerTest, RequestsThatAreNoWebSocketHandshakeAreNotCounted) {
  connect();  // the listener is up
  ASSERT_TRUE(app_.wait_for_events("ws-client-count-changed", 1));
  const std::string answer =
      raw_exchange(port_, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.find("HTTP/1.1 101"), std::string::npos) << answer;
  raw_exchange(port_, "garbage\r\n\r\n", 300ms);
  EXPECT_FALSE(app_.wait_for_events("ws-client-count-changed", 2, 200ms));
  EXPECT_EQ(state_.ws_client_count->load(), 1u);
}

std::string upgrade_request(uint16_t port, const std::string& origin) {
  return fmt::format(
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
      "Origin: {}\r\n\r\n",
      port, origin);
}

TEST_F(WsServerTest, HandshakeFromAForeignPageIsRefused) {
  connect();  // the listener is up
  for (const char* origin : {"https://example.com", "null", "http://localhost.example.com",
                             "http://127.0.0.1.example.com:80"}) {
    SCOPED_TRACE(origin);
    const std::string answer = raw_exchange(port_, upgrade_request(port_, origin));
    EXPECT_EQ(answer.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << answer;
  }
  EXPECT_EQ(app_.payloads("ws-client-count-changed"), std::vector<std::string>{"1"});
}

TEST_F(WsServerTest, HandshakeFromALoopbackPageIsServed) {
  for (const char* origin : {"http://localhost:5173", "https://127.0.0.1", "http://[::1]:8080"}) {
    SCOPED_TRACE(origin);
    std::unique_ptr<WsTestClient> client;
    eventually([&] { return (client = WsTestClient::connect(port_, origin)) != nullptr; });
    ASSERT_TRUE(client);
    EXPECT_EQ(client->next_text(), R"({"type":"welcome","version":"0.1.0"})");
  }
  const std::string answer = raw_exchange(port_, upgrade_request(port_, "http://localhost"), 300ms);
  EXPECT_EQ(answer.rfind("HTTP/1.1 101", 0), 0u) << answer;
}

// Peers that connect and never finish their handshake hold a listener's
// handshake places until their 10 s deadline. A new script is welcomed beside
// them all the same, long before that deadline could have freed a place; an
// open client is never closed for them, and the server holds no more of them
// than its places.
TEST_F(WsServerTest, ACrowdOfUnfinishedHandshakesKeepsNoScriptOut) {
  auto& open = connect();
  for (const std::size_t size : {300u, 1000u}) {
    SCOPED_TRACE(size);
    const std::size_t before = figures_of(::getpid()).descriptors;
    IdleCrowd crowd(port_, size, unfinished_request(port_));
    ASSERT_EQ(crowd.size(), size);

    // Gives up after 5 s, half the crowd's deadline.
    auto script = WsTestClient::connect(port_);
    ASSERT_NE(script, nullptr) << "the new script waited behind the crowd";
    EXPECT_EQ(script->next_text(), R"({"type":"welcome","version":"0.1.0"})");
    sync(open);

    // This process holds the crowd's own ends and the new script's too.
    const auto held_by_server = [&] {
      return figures_of(::getpid()).descriptors - before - crowd.size();
    };
    EXPECT_TRUE(eventually([&] { return held_by_server() <= kMaxHandshakes + 16; }))
        << held_by_server() << " descriptors held for " << size << " unfinished handshakes";
  }
}

TEST_F(WsServerTest, ListensOnTheLoopbackAddressOnly) {
  connect();
  EXPECT_TRUE(tcp_connects("127.0.0.1", port_));
  EXPECT_FALSE(tcp_connects("127.0.0.2", port_));
}

TEST_F(WsServerTest, StopClosesTheListenerButConnectedClientsStay) {
  auto& one = connect();
  auto& two = connect();
  for (auto* c : {&one, &two}) {
    ASSERT_TRUE(c->send_text(R"(["subscribe","p"])"));
    sync(*c);
  }
  stop_ws_server(state_);
  EXPECT_TRUE(eventually([&] { return !tcp_connects("127.0.0.1", port_); }));
  EXPECT_EQ(get_ws_status(state_), fmt::format(R"({{"client_count":2,"port":{}}})", port_));
  feed("p", "still here", "73 74 69 6C 6C 20 68 65 72 65", 5);
  for (auto* c : {&one, &two}) {
    EXPECT_EQ(
        c->next_text(),
        R"({"type":"data","port":"p","data":"still here","hex":"73 74 69 6C 6C 20 68 65 72 65","ts":5})");
  }
  stop_ws_server(state_);  // a second stop does nothing
  EXPECT_EQ(state_.ws_port->load(), port_);
  EXPECT_EQ(app_.payloads("ws-bind-error"), std::vector<std::string>{});
}

TEST_F(WsServerTest, MoveListensOnTheNewPortAndKeepsClients) {
  auto& old_client = connect();
  ASSERT_TRUE(old_client.send_text(R"(["subscribe","p"])"));
  sync(old_client);
  const uint16_t moved = free_port();
  set_ws_port(app_, state_, moved);
  EXPECT_EQ(state_.ws_port->load(), moved);
  EXPECT_TRUE(eventually([&] { return !tcp_connects("127.0.0.1", port_); }));
  auto& new_client = connect(moved);
  ASSERT_TRUE(new_client.send_text(R"(["subscribe","p"])"));
  sync(new_client);
  feed("p", "x", "78", 9);
  for (auto* c : {&old_client, &new_client}) {
    EXPECT_EQ(c->next_text(), R"({"type":"data","port":"p","data":"x","hex":"78","ts":9})");
  }
  EXPECT_EQ(get_ws_status(state_), fmt::format(R"({{"client_count":2,"port":{}}})", moved));
}

TEST_F(WsServerTest, MoveToThePortInUseKeepsListeningThere) {
  auto& client = connect();  // an open connection on the port, too
  for (int i = 0; i < 5; ++i) set_ws_port(app_, state_, port_);
  auto& again = connect();
  sync(again);
  sync(client);
  EXPECT_FALSE(app_.wait_for_events("ws-bind-error", 1, 100ms));
  // A move after a stop comes back to the same port as well.
  stop_ws_server(state_);
  set_ws_port(app_, state_, port_);
  sync(connect());
  EXPECT_EQ(app_.payloads("ws-bind-error"), std::vector<std::string>{});
}

TEST_F(WsServerTest, PortHeldByAnotherProgramGivesABindError) {
  connect();
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor other(
      ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});  // listening
  const uint16_t taken = other.local_endpoint().port();

  ::testing::internal::CaptureStderr();
  set_ws_port(app_, state_, taken);
  const bool reported = app_.wait_for_events("ws-bind-error", 1);
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(reported);
  EXPECT_EQ(app_.payloads("ws-bind-error"),
            std::vector<std::string>{
                fmt::format(R"({{"error":"Address already in use","port":{}}})", taken)});
  EXPECT_NE(
      log.find(fmt::format("[ws] failed to bind on port {}: Address already in use\n", taken)),
      std::string::npos)
      << log;
  EXPECT_EQ(get_ws_status(state_),
            fmt::format(R"({{"bind_error":"Address already in use","client_count":1,"port":{}}})",
                        taken));
  // The listener moved away from is closed.
  EXPECT_TRUE(eventually([&] { return !tcp_connects("127.0.0.1", port_); }));
  // The next move starts afresh.
  set_ws_port(app_, state_, port_);
  sync(connect());
  EXPECT_EQ(get_ws_status(state_), fmt::format(R"({{"client_count":2,"port":{}}})", port_));
}

// A page that opens after "ws-bind-error" went out reads the failure from the
// status, for as long as no later start, move or stop has replaced it.
TEST_F(WsServerTest, StatusKeepsTheLatestBindFailureUntilTheServerIsMovedOrStopped) {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::acceptor other(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const uint16_t taken = other.local_endpoint().port();
  const std::string failed =
      fmt::format(R"({{"bind_error":"Address already in use","client_count":0,"port":{}}})", taken);
  auto status_of = [](uint16_t port) {
    return fmt::format(R"({{"client_count":0,"port":{}}})", port);
  };

  struct Case {
    const char* name;
    std::function<void()> then;
    std::string status;
    bool listens;
  };
  const Case cases[] = {
      {"moved to a free port", [&] { set_ws_port(app_, state_, port_); }, status_of(port_), true},
      {"stopped", [&] { stop_ws_server(state_); }, status_of(taken), false},
      {"moved to the taken port again", [&] { set_ws_port(app_, state_, taken); }, failed, false},
  };
  ::testing::internal::CaptureStderr();
  std::size_t failures = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // As at launch: the failure goes out before any page listens.
    state_.ws_port->store(taken);
    start_server(app_, state_, taken);
    ASSERT_TRUE(app_.wait_for_events("ws-bind-error", ++failures));
    EXPECT_EQ(get_ws_status(state_), failed);

    c.then();
    if (c.status == failed) {
      ASSERT_TRUE(app_.wait_for_events("ws-bind-error", ++failures));
    }
    if (c.listens) {
      EXPECT_TRUE(eventually([&] { return tcp_connects("127.0.0.1", port_); }));
    }
    EXPECT_EQ(get_ws_status(state_), c.status);
  }
  (void)::testing::internal::GetCapturedStderr();
}

// A client that stops reading loses frames once its 64 places are full; the
// other clients go on receiving every byte in order.
TEST_F(WsServerTest, StuckClientDoesNotHoldUpOthers) {
  auto& stuck = connect(0, WsTestClient::Reading::Paused);
  auto& reader = connect();
  ASSERT_TRUE(stuck.send_text(R"(["subscribe","p"])"));
  ASSERT_TRUE(reader.send_text(R"(["subscribe","p"])"));
  sync(reader);
  ASSERT_TRUE(eventually([&] { return state_.ws_client_count->load() == 2; }));

  const std::string block(4000, 'x');
  const std::string block_hex = [&] {
    std::string h;
    for (std::size_t i = 0; i < block.size(); ++i) h += i ? " 78" : "78";
    return h;
  }();
  constexpr int kBlocks = 400;  // 1.6 MB: far beyond the stuck peer's socket buffers
  std::string received;
  for (int i = 0; i < kBlocks; ++i) {
    feed("p", block, block_hex, static_cast<uint64_t>(i));
    if (i % 20 == 19) std::this_thread::sleep_for(10ms);
  }
  const std::size_t expected = block.size() * kBlocks;
  while (received.size() < expected) {
    auto msg = reader.next_text();
    ASSERT_TRUE(msg) << "received " << received.size() << " of " << expected;
    auto parsed = nlohmann::json::parse(*msg);
    received += parsed["data"].get<std::string>();
  }
  EXPECT_EQ(received, std::string(expected, 'x'));
}

}  // namespace
}  // namespace vellox::ws_server::testing
