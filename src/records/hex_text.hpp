#pragma once
// The hex text of bytes: each byte as two upper-case hexadecimal digits,
// separated by single spaces, nothing before the first or after the last
// ("68 69 0D 0A"; empty for no bytes). Pure functions; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vellox::records {

// Appends the hex text of `bytes` to `out` (which a caller may keep reserved
// at three characters per byte and reuse).
void append_hex_text(std::string& out, std::span<const uint8_t> bytes);

[[nodiscard]] std::string hex_text(std::span<const uint8_t> bytes);
[[nodiscard]] std::string hex_text(std::string_view bytes);

}  // namespace vellox::records
