/*
 * Tests a queue of encoded events between an emitter and a window that fetches them in batches.
 * Display data counts against a byte limit and gives way, oldest first, to a gap event that says
 * how much was lost, while other events stay. A push answers whether the caller must start a
 * flush, and take hands out the waiting events in order.
 */
#include "shell/event_outbox.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vellox::shell {
namespace {

// The payload carries the same bytes twice, as text and as spaced hex: three bytes give "AAA" and
// "41 41 41". An event is therefore much larger than the bytes it reports.
EventText data_event(const std::string& port, std::size_t bytes, uint64_t ts) {
  std::string hex;
  for (std::size_t i = 0; i < bytes; ++i) hex += i == 0 ? "41" : " 41";
  return encode_event(
      "serial-data",
      nlohmann::json{{"port", port}, {"data", std::string(bytes, 'A')}, {"hex", hex}, {"ts", ts}}
          .dump());
}

// Queues a chunk of `bytes` received bytes as display data.
bool push_data(EventOutbox& outbox, const std::string& port, std::size_t bytes, uint64_t ts) {
  return outbox.push_data(data_event(port, bytes, ts), DataSpan{port, bytes, ts});
}

std::vector<nlohmann::json> take_all(EventOutbox& outbox) {
  // A batch size of SIZE_MAX sets no bound, so one take empties the queue.
  std::vector<nlohmann::json> out;
  for (const auto& text : outbox.take(SIZE_MAX)) out.push_back(nlohmann::json::parse(*text));
  return out;
}

TEST(EventOutbox, KeepsEveryEventInOrderWithinTheLimit) {
  EventOutbox outbox(1 << 20);
  EXPECT_TRUE(push_data(outbox, "a", 3, 1));
  // False, because the first push already asked for the flush that will fetch this event too. The
  // empty payload text comes out as a JSON null below.
  EXPECT_FALSE(outbox.push(encode_event("vault-changed", "")));
  EXPECT_FALSE(push_data(outbox, "a", 2, 2));
  const auto events = take_all(outbox);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["payload"]["ts"], 1);
  EXPECT_EQ(events[1], (nlohmann::json{{"event", "vault-changed"}, {"payload", nullptr}}));
  EXPECT_EQ(events[2]["payload"]["ts"], 2);
  // Idle again: the next push asks for a flush.
  EXPECT_TRUE(outbox.take(SIZE_MAX).empty());
  EXPECT_TRUE(push_data(outbox, "a", 1, 3));
}

TEST(EventOutbox, DropsTheOldestDataAndCountsItWhereItWas) {
  // Measured with a one-digit ts, like those pushed below, so the limit holds exactly three data
  // events.
  const std::size_t one = data_event("a", 100, 0)->size();
  EventOutbox outbox(one * 3);
  push_data(outbox, "a", 100, 1);
  push_data(outbox, "b", 100, 2);
  outbox.push(encode_event("serial-error", R"({"port":"a"})"));
  // Odd ts go to port a and even ones to b. Of the eight data events the last three fit, so 1 to 5
  // are dropped: 1 and 2 lie before the error, and behind it 3 and 5 of port a merge into 200
  // bytes at ts 3, while 4 of port b stays alone.
  for (uint64_t ts = 3; ts <= 8; ++ts) push_data(outbox, ts % 2 ? "a" : "b", 100, ts);
  EXPECT_LE(outbox.waiting_data_bytes(), one * 3);

  std::vector<std::string> seen;
  for (const auto& e : take_all(outbox)) {
    const auto& p = e["payload"];
    if (e["event"] == "serial-data-dropped") {
      seen.push_back(fmt::format("gap {} {} {}", p["port"].get<std::string>(),
                                 p["bytes"].get<uint64_t>(), p["ts"].get<uint64_t>()));
    } else if (e["event"] == "serial-data") {
      seen.push_back(fmt::format("data {}", p["ts"].get<uint64_t>()));
    } else {
      seen.push_back(e["event"].get<std::string>());
    }
  }
  // Gaps merge per port only where no other event lies between; the error is kept in place.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"gap a 100 1", "gap b 100 2", "serial-error", "gap a 200 3",
                                      "gap b 100 4", "data 6", "data 7", "data 8"}));
}

TEST(EventOutbox, BatchesStayWithinTheirSizeAndDiscardAfterClose) {
  EventOutbox outbox(1 << 20);
  for (uint64_t ts = 0; ts < 10; ++ts) push_data(outbox, "a", 100, ts);
  const std::size_t one = data_event("a", 100, 0)->size();
  // The size is inclusive: four events of exactly this size fill the batch. With the single one
  // taken next, five are left for close to discard.
  EXPECT_EQ(outbox.take(one * 4).size(), 4u);
  EXPECT_EQ(outbox.take(0).size(), 1u);  // at least one event
  outbox.close();
  EXPECT_FALSE(push_data(outbox, "a", 1, 1));
  EXPECT_TRUE(outbox.take(SIZE_MAX).empty());
}

}  // namespace
}  // namespace vellox::shell
