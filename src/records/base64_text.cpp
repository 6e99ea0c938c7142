/*
 * Encodes bytes as padded base64, either into a caller's buffer or into a new string sized
 * beforehand.
 */
#include "records/base64_text.hpp"

namespace vellox::records {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Each three bytes form a 24-bit group cut into four 6-bit indexes: 4D 61 6E gives "TWFu". No
// terminator is written.
char* put_base64(char* at, const uint8_t* bytes, std::size_t n) {
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const uint32_t group =
        (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    at[0] = kAlphabet[group >> 18];
    at[1] = kAlphabet[(group >> 12) & 0x3F];
    at[2] = kAlphabet[(group >> 6) & 0x3F];
    at[3] = kAlphabet[group & 0x3F];
    at += 4;
  }
  if (i == n) return at;
  // One or two bytes remain, and the missing ones count as zero bits: 4D alone gives "TQ==".
  const bool two = n - i == 2;
  const uint32_t group = (uint32_t{bytes[i]} << 16) | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
  at[0] = kAlphabet[group >> 18];
  at[1] = kAlphabet[(group >> 12) & 0x3F];
  at[2] = two ? kAlphabet[(group >> 6) & 0x3F] : '=';
  at[3] = '=';
  return at + 4;
}

std::string base64_text(std::span<const uint8_t> bytes) {
  std::string out(base64_size(bytes.size()), '\0');
  put_base64(out.data(), bytes.data(), bytes.size());
  return out;
}

}  // namespace vellox::records
