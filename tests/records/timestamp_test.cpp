/*
 * Checks the conversion of a system clock time to whole milliseconds since the epoch, with earlier
 * times giving zero.
 */
#include "records/timestamp.hpp"

#include <gtest/gtest.h>

namespace vellox::records {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(TimestampTest, MillisecondsSinceEpochAndZeroBefore) {
  const system_clock::time_point epoch{};
  EXPECT_EQ(unix_millis(epoch), 0u);
  EXPECT_EQ(unix_millis(epoch + milliseconds(1'700'000'000'123)), 1'700'000'000'123u);
  EXPECT_EQ(unix_millis(epoch + std::chrono::microseconds(1999)), 1u);  // truncated
  EXPECT_EQ(unix_millis(epoch - milliseconds(5)), 0u);
}

// The clock's answer changes with each run, so a lower bound is tested.
TEST(TimestampTest, NowIsAfterTheYear2020) { EXPECT_GT(now_unix_millis(), 1'577'836'800'000u); }

}  // namespace
}  // namespace vellox::records
