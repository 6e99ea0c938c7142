/*
 * Formats bytes as hex by growing the text once to its final size and filling it in place.
 */
#include "records/hex_text.hpp"

namespace vellox::records {

void append_hex_text(std::string& out, std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Without this return, the size below would wrap around for no bytes.
  if (bytes.empty()) return;
  const std::size_t start = out.size();
  // Four bytes take 4 * 3 - 1 = 11 characters, the last having no space.
  out.resize(start + bytes.size() * 3 - 1);
  char* p = out.data() + start;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) *p++ = ' ';
    *p++ = kDigits[bytes[i] >> 4];
    *p++ = kDigits[bytes[i] & 0x0F];
  }
}

std::string hex_text(std::span<const uint8_t> bytes) {
  std::string out;
  append_hex_text(out, bytes);
  return out;
}

std::string hex_text(std::string_view bytes) {
  return hex_text(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace vellox::records
