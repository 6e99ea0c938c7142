#pragma once
// The base64 text of bytes (standard alphabet, "=" padding, no line breaks):
// four characters per three bytes, the last group padded. A cheaper carrier
// of raw bytes than hex text where both ends are ours. Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vellox::records {

// Characters the base64 text of `n` bytes takes.
[[nodiscard]] constexpr std::size_t base64_size(std::size_t n) { return (n + 2) / 3 * 4; }

// Writes the base64 text of `n` bytes at `at` (room for base64_size(n)); returns its end.
char* put_base64(char* at, const uint8_t* bytes, std::size_t n);

[[nodiscard]] std::string base64_text(std::span<const uint8_t> bytes);

}  // namespace vellox::records
