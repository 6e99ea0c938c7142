/*
 * Decodes or checks UTF-8 with the shared scanning steps, so that the check and the decoder agree
 * on what is ill-formed.
 */
#include "records/utf8_lossy.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "records/text_scan.hpp"

namespace vellox::records {
namespace {

using scan::ascii_run_end;
using scan::utf8_sequence_length;

}  // namespace

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  scan::TextSink sink{out};
  scan::lossy_utf8<false>(sink, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  // Enough for well-formed input; replacements may still make the string grow, as one bad byte
  // becomes three.
  out.reserve(bytes.size());
  append_utf8_lossy(out, bytes);
  return out;
}

std::string decode_utf8_lossy(std::span<const uint8_t> bytes) {
  return decode_utf8_lossy(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // ASCII must be taken here: utf8_sequence_length answers 0 for it, which would make plain text
    // count as invalid.
    if (p[i] < 0x80) {
      i = ascii_run_end(p, n, i);
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t len = utf8_sequence_length(p + i, n - i, subpart);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace vellox::records
