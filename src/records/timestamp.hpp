#pragma once
// The time-stamp rule of chunks, log lines and sessions: milliseconds since
// the Unix epoch as an unsigned 64-bit number, 0 when the clock reads a time
// before the epoch. Pure functions; any thread.

#include <chrono>
#include <cstdint>

namespace vellox::records {

[[nodiscard]] uint64_t unix_millis(std::chrono::system_clock::time_point at);

// unix_millis of the system clock's current time.
[[nodiscard]] uint64_t now_unix_millis();

}  // namespace vellox::records
