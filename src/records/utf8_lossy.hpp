#pragma once
// Lossy UTF-8 decoding: well-formed sequences are kept byte for byte, and each
// maximal subpart of an ill-formed sequence becomes one U+FFFD (the practice
// recommended by the Unicode Standard, as WHATWG decoders do). A multi-byte
// character cut off at the end of the input is one maximal subpart. Pure
// functions; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vellox::records {

// Appends `bytes`, decoded as above, to `out`.
void append_utf8_lossy(std::string& out, std::string_view bytes);

[[nodiscard]] std::string decode_utf8_lossy(std::string_view bytes);
[[nodiscard]] std::string decode_utf8_lossy(std::span<const uint8_t> bytes);

// True when `bytes` is well-formed UTF-8 throughout.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

}  // namespace vellox::records
