#pragma once
// The byte-level steps shared by the UTF-8 decoder, the JSON string writer and
// the received-chunk encoder, kept in one place so that they agree byte for byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vellox::records::scan {

inline constexpr uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kHighBits = 0x8080808080808080ULL;

inline uint64_t load_word(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// True when one of the eight bytes of `word` is `"`, `\` or below 0x20.
// (Bytes of 0x80 and above may give a false true; callers that care test them first.)
inline bool word_needs_json_escape(uint64_t word) {
  auto has_zero_byte = [](uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
  const bool below_space = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
  return below_space || has_zero_byte(word ^ (kOnes * '"')) || has_zero_byte(word ^ (kOnes * '\\'));
}

// The end of the run of ASCII bytes from `i`, eight at a time while a whole word is ASCII.
inline std::size_t ascii_run_end(const unsigned char* p, std::size_t n, std::size_t i) {
  while (i + 8 <= n && (load_word(p + i) & kHighBits) == 0) i += 8;
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// The length of the well-formed UTF-8 sequence at `p` (of `n` bytes left), or
// 0 when the bytes there are ill-formed; then `subpart` holds the length of
// the maximal subpart (at least 1) that one U+FFFD replaces.
inline std::size_t utf8_sequence_length(const unsigned char* p, std::size_t n,
                                        std::size_t& subpart) {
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

// What one byte becomes in a JSON string body, as up to eight bytes and how
// many of them count (the table kByteOutputs below).
struct ByteOutput {
  std::array<char, 8> text{};
  uint8_t size = 0;
};

// The escape of `c` (`"`, `\`, or a byte below 0x20): \" \\ \b \t \n \f \r, else \u00xx.
constexpr ByteOutput json_escape_of(unsigned char c) {
  constexpr char kHex[] = "0123456789abcdef";
  ByteOutput out;
  out.text[0] = '\\';
  char short_form = 0;
  switch (c) {
    case '"':
      short_form = '"';
      break;
    case '\\':
      short_form = '\\';
      break;
    case '\b':
      short_form = 'b';
      break;
    case '\t':
      short_form = 't';
      break;
    case '\n':
      short_form = 'n';
      break;
    case '\f':
      short_form = 'f';
      break;
    case '\r':
      short_form = 'r';
      break;
    default:
      break;
  }
  if (short_form != 0) {
    out.text[1] = short_form;
    out.size = 2;
    return out;
  }
  out.text[1] = 'u';
  out.text[2] = '0';
  out.text[3] = '0';
  out.text[4] = kHex[c >> 4];
  out.text[5] = kHex[c & 0x0F];
  out.size = 6;
  return out;
}

inline constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// What one byte becomes in lossy_utf8_json_at below: an ASCII byte itself or
// its escape, a byte that can never start a character U+FFFD; size 0 for the
// lead bytes C2..F4, whose sequence decides.
inline constexpr auto kByteOutputs = [] {
  std::array<ByteOutput, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    auto& out = table[b];
    const auto c = static_cast<unsigned char>(b);
    if (c < 0x20 || c == '"' || c == '\\') {
      out = json_escape_of(c);
    } else if (c < 0x80) {
      out.text[0] = static_cast<char>(c);
      out.size = 1;
    } else if (c < 0xC2 || c > 0xF4) {
      for (std::size_t k = 0; k < 3; ++k) out.text[k] = kReplacement[k];
      out.size = 3;
    }
  }
  return table;
}();

// Writes the escape of `c` (`"`, `\` or a byte below 0x20) at `out`; returns its end.
inline char* write_json_escape(char* out, unsigned char c) {
  const ByteOutput& escape = kByteOutputs[c];
  std::memcpy(out, escape.text.data(), escape.size);
  return out + escape.size;
}

// The longest escape: "\u00xx"; every input byte gives at most this many output bytes.
inline constexpr std::size_t kMaxEscapeBytes = 6;

// Hands `sink.append(const char*, std::size_t)` the text of `n` bytes decoded
// lossily: well-formed UTF-8 kept, each maximal ill-formed subpart as U+FFFD.
// With `JsonEscape`, that text as the body (without quotes) of a JSON string:
// `"`, `\` and bytes below 0x20 escaped as well. Runs that need no change go
// to the sink whole.
template <bool JsonEscape, class Sink>
void lossy_utf8(Sink& sink, const unsigned char* p, std::size_t n) {
  const char* text = reinterpret_cast<const char*>(p);
  std::size_t i = 0;
  std::size_t run = 0;  // start of the pending unchanged run
  while (i < n) {
    if constexpr (JsonEscape) {
      while (i + 8 <= n) {
        const uint64_t word = load_word(p + i);
        if ((word & kHighBits) != 0 || word_needs_json_escape(word)) break;
        i += 8;
      }
    } else {
      i = ascii_run_end(p, n, i);
    }
    if (i >= n) break;
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      sink.append(text + run, i - 1 - run);
      char escape[kMaxEscapeBytes];
      sink.append(escape, static_cast<std::size_t>(write_json_escape(escape, c) - escape));
      run = i;
      continue;
    }
    std::size_t subpart = 0;
    const std::size_t len = utf8_sequence_length(p + i, n - i, subpart);
    if (len != 0) {
      i += len;
      continue;
    }
    sink.append(text + run, i - run);
    sink.append(kReplacement, 3);
    i += subpart;
    run = i;
  }
  sink.append(text + run, n - run);
}

// Writes at `out` what lossy_utf8<true> hands its sink for the same bytes,
// and answers the end. `out` needs room for n * kMaxEscapeBytes + 2 bytes
// (the last two may be written over but are not part of the text). ASCII
// words that need no change are copied eight bytes at a time, other bytes
// through one table look-up, lead bytes through utf8_sequence_length.
inline char* lossy_utf8_json_at(char* out, const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    while (i + 8 <= n) {
      const uint64_t word = load_word(p + i);
      if ((word & kHighBits) != 0 || word_needs_json_escape(word)) break;
      std::memcpy(out, &word, 8);
      out += 8;
      i += 8;
    }
    const std::size_t stop = i + 8 <= n ? i + 8 : n;
    for (; i < stop; ++i) {
      const ByteOutput& byte = kByteOutputs[p[i]];
      if (byte.size == 0) break;
      std::memcpy(out, byte.text.data(), 8);
      out += byte.size;
    }
    if (i == stop) continue;
    std::size_t subpart = 0;
    const std::size_t len = utf8_sequence_length(p + i, n - i, subpart);
    if (len != 0) {
      std::memcpy(out, p + i, len);
      out += len;
      i += len;
    } else {
      std::memcpy(out, kReplacement, 3);
      out += 3;
      i += subpart;
    }
  }
  return out;
}

// The sink that appends to a text.
struct TextSink {
  std::string& out;
  void append(const char* p, std::size_t n) { out.append(p, n); }
};

}  // namespace vellox::records::scan
