// Many clients subscribed to several busy ports: every client that reads as
// fast as the data comes gets every byte of every port, and the server's
// memory stays bounded while it fans the data out.

#include <gtest/gtest.h>

#include "fan_out_load.hpp"
#include "server_fixture.hpp"

namespace vellox::ws_server::testing {
namespace {

constexpr int64_t kMiB = 1024 * 1024;

// Under the address sanitizer every byte and every frame costs several times
// as much: there the load is two ports at a tenth of the rate with eight
// clients, so that a client thread held back by a busy machine stays within
// the 64 frames its connection queues for it. Freed blocks wait in the
// sanitizer's quarantine, so the resident set measures the sanitizer rather
// than the server and is checked only without it.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

using WsFanOutTest = ServerFixture;

TEST_F(WsFanOutTest, SixteenClientsOnFourBusyPortsGetEveryByteInBoundedMemory) {
  FanOutLoad load;
  load.ports = kSanitized ? 2 : 4;
  load.clients = kSanitized ? 8 : 16;
  load.bytes_per_second = kSanitized ? 50'000 : 500'000;
  load.feed_time = 3s;
  // A loaded machine may hold a client's thread back for a while; it still
  // reads everything, so it is waited for rather than counted as lost.
  auto result = run_fan_out_load(app_, state_, port_, load, 20s);
  ASSERT_TRUE(result) << "the load could not be set up";

  EXPECT_FALSE(result->any_corrupt);
  const std::size_t expected = result->bytes_per_port * load.ports;
  for (std::size_t c = 0; c < result->delivered.size(); ++c) {
    EXPECT_EQ(result->delivered[c], expected) << "client " << c << " missed data";
  }
  if (!kSanitized) {
    // The clients run in this process too, and are counted.
    EXPECT_LT(result->rss_above_idle(), 200 * kMiB)
        << "resident memory rose by " << result->rss_above_idle() / kMiB << " MiB";
  }
}

}  // namespace
}  // namespace vellox::ws_server::testing
