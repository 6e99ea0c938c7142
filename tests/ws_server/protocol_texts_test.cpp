/*
 * Checks the texts the server sends and the rules for sending them, by calling the pieces directly
 * with no server running. Serial chunks take two paths here: merged into a batch that is then
 * written as a message, or written straight into a frame, and both must give the same bytes. The
 * queue tests cover which frames are kept or dropped on the way out, and the origin test which
 * pages are admitted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ws_server/data_frame.hpp"
#include "ws_server/loopback_origin.hpp"
#include "ws_server/outgoing_queue.hpp"
#include "ws_server/pending_batch.hpp"
#include "ws_server/server_msg.hpp"

namespace vellox::ws_server {
namespace {

TEST(ServerMsgTest, WritesCompactJsonWithTypeFirstAndFieldsInOrder) {
  const std::pair<ServerMsg, std::string> cases[] = {
      {Welcome{}, R"({"type":"welcome","version":"0.1.0"})"},
      {Ports{}, R"({"type":"ports","ports":[]})"},
      {Ports{{"/dev/ttyUSB0", "COM3"}}, R"({"type":"ports","ports":["/dev/ttyUSB0","COM3"]})"},
      {Data{"p", "AB", "41 42", 1700000000123},
       R"({"type":"data","port":"p","data":"AB","hex":"41 42","ts":1700000000123})"},
      {ServerError{"PORT_NOT_OPEN", "Port x is not open"},
       R"({"type":"error","code":"PORT_NOT_OPEN","message":"Port x is not open"})"},
      // Only the quotation mark, the reverse solidus and U+0000 to U+001F are escaped.
      {Data{"p", std::string("\"\\/\b\t\n\f\r\x01\x1f\x7f\xC3\xA9", 13), "", 0},
       "{\"type\":\"data\",\"port\":\"p\",\"data\":\"\\\"\\\\/\\b\\t\\n\\f\\r\\u0001\\u001f\x7f"
       "\xC3\xA9\",\"hex\":\"\",\"ts\":0}"},
  };
  for (const auto& [msg, json] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(server_msg_to_json(msg), json);
  }
}

TEST(PendingBatchTest, MergesSubscribedChunksInArrivalOrder) {
  Subscriptions subs{"a"};
  PendingBatches pending;
  merge_chunk(subs, pending, {"a", "A", "41", 10});
  merge_chunk(subs, pending, {"b", "Z", "5A", 11});
  merge_chunk(subs, pending, {"a", "BC", "42 43", 12});
  // Port b is not subscribed, so its chunk must leave no batch behind.
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending["a"].data, "ABC");
  EXPECT_EQ(pending["a"].hex, "41 42 43");
  // The batch keeps the time of its first chunk, 10, not 12.
  EXPECT_EQ(pending["a"].ts, 10u);
}

// The frame written straight from the chunks reads exactly as the message of
// their merged batch.
TEST(DataFrameTest, ReadsAsTheMessageOfTheMergedBatch) {
  using Chunks = std::vector<records::SerialDataPayload>;
  // The empty-hex case puts chunks without bytes before and between the others, where a plain join
  // would leave a stray space.
  const std::pair<const char*, Chunks> cases[] = {
      {"one chunk", {{"p", "AB", "41 42", 7}}},
      {"several, ts of the first", {{"p", "A", "41", 10}, {"p", "BC", "42 43", 12}}},
      {"empty hex is not joined",
       {{"p", "", "", 1}, {"p", "A", "41", 2}, {"p", "", "", 3}, {"p", "B", "42", 4}}},
      {"escapes and UTF-8",
       {{"p", "\"\\\n", "22 5C 0A", 5}, {"p", "\x01\xC3\xA9\x7f", "01 C3 A9 7F", 6}}},
      {"port needing escapes", {{"a\"b\\c", "x", "78", 9}}},
  };
  for (const auto& [name, chunks] : cases) {
    SCOPED_TRACE(name);
    const std::string port = chunks.front().port;
    Subscriptions subs{port};
    PendingBatches pending;
    std::vector<SharedChunk> shared;
    for (const auto& chunk : chunks) {
      merge_chunk(subs, pending, chunk);
      shared.push_back(std::make_shared<const records::SerialDataPayload>(chunk));
    }
    const PendingBatch& batch = pending[port];
    EXPECT_EQ(*data_frame(port, shared),
              server_msg_to_json(Data{port, batch.data, batch.hex, batch.ts}));
  }
}

// The oldest frame's text, if any.
std::optional<std::string> take_text(OutgoingQueue& queue) {
  auto frame = queue.take();
  if (!frame) return std::nullopt;
  return **frame;
}

TEST(OutgoingQueueTest, DropsFramesWhenFullOrClosed) {
  int wakeups = 0;
  OutgoingQueue queue([&] { ++wakeups; });
  for (std::size_t i = 0; i < kOutgoingQueueCapacity; ++i) {
    EXPECT_TRUE(queue.try_put(std::to_string(i)));
  }
  EXPECT_FALSE(queue.try_put("dropped"));
  // One wakeup for each of the 64 accepted frames; the refused one must not add another.
  EXPECT_EQ(wakeups, 64);
  EXPECT_EQ(take_text(queue), "0");
  // Taking frame 0 freed one place, so the queue holds 1 to 64 when it closes.
  EXPECT_TRUE(queue.try_put("64"));
  queue.close();
  EXPECT_FALSE(queue.try_put("after close"));
  // What was queued before the close is still taken, in order.
  for (int i = 1; i <= 64; ++i) EXPECT_EQ(take_text(queue), std::to_string(i));
  EXPECT_EQ(take_text(queue), std::nullopt);
}

// The byte bound drops a frame that would not fit beside those queued, yet an
// empty queue takes a frame of any size, so one large batch still goes out.
TEST(OutgoingQueueTest, HoldsAtMostItsByteBoundUnlessEmpty) {
  OutgoingQueue queue(nullptr);
  // Two halves fill the bound exactly, so a single byte more is refused.
  const std::string half(kOutgoingQueueByteCapacity / 2, 'x');
  EXPECT_TRUE(queue.try_put(half));
  EXPECT_TRUE(queue.try_put(half));
  EXPECT_FALSE(queue.try_put("y"));
  EXPECT_EQ(queue.bytes(), kOutgoingQueueByteCapacity);
  (void)queue.take();
  EXPECT_TRUE(queue.try_put("y"));
  // One half and one byte are still queued, so another half would pass the bound by one byte.
  EXPECT_FALSE(queue.try_put(half));
  (void)queue.take();
  (void)queue.take();
  EXPECT_EQ(queue.bytes(), 0u);
  // One byte over the bound, accepted only because the queue is empty; until it is taken nothing
  // fits beside it.
  EXPECT_TRUE(queue.try_put(std::string(kOutgoingQueueByteCapacity + 1, 'z')));
  EXPECT_FALSE(queue.try_put("y"));
}

TEST(LoopbackOriginTest, AdmitsOnlyPagesServedFromLoopbackNames) {
  const std::pair<const char*, bool> cases[] = {
      {"http://localhost", true},
      {"http://localhost:5173", true},
      {"https://127.0.0.1", true},
      {"HTTP://LOCALHOST:80", true},
      {"http://127.0.0.1:65535", true},
      {"http://[::1]:8080", true},
      {"https://[::1]", true},
      {"null", false},
      {"", false},
      {"file://", false},
      {"ws://localhost", false},
      {"http://example.com", false},
      {"http://localhost.example.com", false},
      {"http://127.0.0.1.example.com", false},
      {"http://localhost@example.com", false},
      {"http://localhost:80@example.com", false},
      {"http://localhost:", false},
      {"http://localhost:123456", false},
      {"http://localhost/", false},
      {"http://127.0.0.2", false},
      {"http://0.0.0.0", false},
  };
  for (const auto& [origin, admitted] : cases) {
    SCOPED_TRACE(origin);
    EXPECT_EQ(is_loopback_origin(origin), admitted);
  }
}

}  // namespace
}  // namespace vellox::ws_server
