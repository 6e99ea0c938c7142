#include "records/utf8_lossy.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vellox::records {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence starting at `i`, or 0 when the bytes
// there are ill-formed; then `subpart` holds the length of the maximal subpart
// (at least 1) that one U+FFFD replaces.
std::size_t sequence_length(const unsigned char* p, std::size_t n, std::size_t& subpart) {
  const unsigned char lead = p[0];
  std::size_t need = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    subpart = 1;  // a continuation byte, C0, C1 or F5..FF
    return 0;
  }
  for (std::size_t k = 1; k < need; ++k) {
    const bool in_range = k < n && p[k] >= low && p[k] <= high;
    if (!in_range) {
      subpart = k;
      return 0;
    }
    low = 0x80;
    high = 0xBF;
  }
  return need;
}

// Steps over the ASCII bytes from `i`, eight at a time while a whole word is ASCII.
std::size_t skip_ascii(const unsigned char* p, std::size_t n, std::size_t i) {
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  while (i + 8 <= n) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & kHighBits) break;
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  std::size_t run_start = 0;  // start of the pending well-formed run
  while (i < n) {
    if (p[i] < 0x80) {
      i = skip_ascii(p, n, i);
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t len = sequence_length(p + i, n - i, subpart);
    if (len != 0) {
      i += len;
      continue;
    }
    out.append(bytes.data() + run_start, i - run_start);
    out += kReplacement;
    i += subpart;
    run_start = i;
  }
  out.append(bytes.data() + run_start, n - run_start);
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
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
    if (p[i] < 0x80) {
      i = skip_ascii(p, n, i);
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t len = sequence_length(p + i, n - i, subpart);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace vellox::records
