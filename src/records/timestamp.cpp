/*
 * Converts system clock times to unsigned Unix milliseconds.
 */
#include "records/timestamp.hpp"

namespace vellox::records {

uint64_t unix_millis(std::chrono::system_clock::time_point at) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
  // Without the clamp, -1 would wrap round to 18446744073709551615.
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

uint64_t now_unix_millis() { return unix_millis(std::chrono::system_clock::now()); }

}  // namespace vellox::records
