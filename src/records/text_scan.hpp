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

// What one byte becomes in a JSON string body on its own: an ASCII byte
// itself or its escape, a byte that can never start a character U+FFFD; size 0
// for the lead bytes C2..F4, whose sequence decides.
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

// The decoder state machine behind lossy_utf8_json_at: what is left of the
// character begun by the bytes before. Each state but Ground expects one more
// continuation byte, in 80..BF unless its name says otherwise.
enum class Utf8State : uint8_t {
  Ground,
  LastOne,      // one byte left
  TwoLeft,      // two bytes left
  TwoLeftE0,    // after E0: A0..BF next (no overlong forms)
  TwoLeftED,    // after ED: 80..9F next (no surrogates)
  ThreeLeft,    // three bytes left
  ThreeLeftF0,  // after F0: 90..BF next (no overlong forms)
  ThreeLeftF4,  // after F4: 80..8F next (nothing above U+10FFFF)
};
inline constexpr unsigned kUtf8States = 8;

// What a byte does to the pending character: none was pending (Starts: the
// byte stands alone or begins one), it goes on (Continues), or it cannot go on,
// so the pending bytes become one U+FFFD and the byte Starts afresh (Breaks).
enum class Utf8Step : uint8_t { Starts, Continues, Breaks };

constexpr Utf8State utf8_state_after_lead(unsigned b) {
  if (b >= 0xC2 && b <= 0xDF) return Utf8State::LastOne;
  if (b == 0xE0) return Utf8State::TwoLeftE0;
  if (b == 0xED) return Utf8State::TwoLeftED;
  if (b >= 0xE1 && b <= 0xEF) return Utf8State::TwoLeft;
  if (b == 0xF0) return Utf8State::ThreeLeftF0;
  if (b >= 0xF1 && b <= 0xF3) return Utf8State::ThreeLeft;
  if (b == 0xF4) return Utf8State::ThreeLeftF4;
  return Utf8State::Ground;
}

// One 64-bit row per byte value; its byte number `state` tells what that state
// does with the byte: the next state times eight, plus the Utf8Step. So the
// next state is found by a shift of the row, without a branch on the bytes
// (random bytes would make such branches guess wrong most of the time).
inline constexpr auto kUtf8Rows = [] {
  std::array<uint64_t, 256> rows{};
  for (unsigned state = 0; state < kUtf8States; ++state) {
    unsigned low = 0x80;
    unsigned high = 0xBF;
    auto next = Utf8State::Ground;
    switch (static_cast<Utf8State>(state)) {
      case Utf8State::Ground:
      case Utf8State::LastOne:
        break;
      case Utf8State::TwoLeft:
        next = Utf8State::LastOne;
        break;
      case Utf8State::TwoLeftE0:
        next = Utf8State::LastOne;
        low = 0xA0;
        break;
      case Utf8State::TwoLeftED:
        next = Utf8State::LastOne;
        high = 0x9F;
        break;
      case Utf8State::ThreeLeft:
        next = Utf8State::TwoLeft;
        break;
      case Utf8State::ThreeLeftF0:
        next = Utf8State::TwoLeft;
        low = 0x90;
        break;
      case Utf8State::ThreeLeftF4:
        next = Utf8State::TwoLeft;
        high = 0x8F;
        break;
    }
    for (unsigned b = 0; b < 256; ++b) {
      uint64_t field = 0;
      if (state == 0) {
        field = static_cast<unsigned>(utf8_state_after_lead(b)) * 8u +
                static_cast<unsigned>(Utf8Step::Starts);
      } else if (b >= low && b <= high) {
        field = static_cast<unsigned>(next) * 8u + static_cast<unsigned>(Utf8Step::Continues);
      } else {
        field = static_cast<unsigned>(utf8_state_after_lead(b)) * 8u +
                static_cast<unsigned>(Utf8Step::Breaks);
      }
      rows[b] |= field << (state * 8);
    }
  }
  return rows;
}();

// What lossy_utf8_json_at writes for one byte after one Utf8Step: for Starts,
// the byte's text in a JSON string body (a lead byte itself, to be taken back
// should its character break off); for Continues, the byte itself; for
// Breaks, U+FFFD and then the Starts text. `pending_at` is where the byte's
// own character begins within `text`.
struct alignas(16) StepOutput {
  std::array<char, 12> text{};
  uint8_t size = 0;
  uint8_t pending_at = 0;
  std::array<uint8_t, 2> unused{};
};

inline constexpr auto kStepOutputs = [] {
  std::array<StepOutput, 3 * 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    ByteOutput alone = kByteOutputs[b];
    if (alone.size == 0) {
      alone.text[0] = static_cast<char>(b);
      alone.size = 1;
    }
    auto& starts = table[static_cast<std::size_t>(Utf8Step::Starts) * 256 + b];
    for (std::size_t k = 0; k < alone.size; ++k) starts.text[k] = alone.text[k];
    starts.size = alone.size;
    auto& continues = table[static_cast<std::size_t>(Utf8Step::Continues) * 256 + b];
    continues.text[0] = static_cast<char>(b);
    continues.size = 1;
    auto& breaks = table[static_cast<std::size_t>(Utf8Step::Breaks) * 256 + b];
    for (std::size_t k = 0; k < 3; ++k) breaks.text[k] = kReplacement[k];
    for (std::size_t k = 0; k < alone.size; ++k) breaks.text[3 + k] = alone.text[k];
    breaks.size = static_cast<uint8_t>(3 + alone.size);
    breaks.pending_at = 3;
  }
  return table;
}();

// The room lossy_utf8_json_at may write over past n * kMaxEscapeBytes.
inline constexpr std::size_t kJsonAtSlack = 16;

// Writes at `out` what lossy_utf8<true> hands its sink for the same bytes,
// and answers the end. `out` needs room for n * kMaxEscapeBytes + kJsonAtSlack
// bytes (those past the end may be written over but are not part of the
// text). ASCII words that need no change are copied eight bytes at a time,
// other ASCII words through one table look-up per byte. Words with other
// bytes go through the state machine above, byte by byte and without
// branches: a byte that may begin or go on with a character is written as it
// is, and when its character breaks off, the bytes written since its start
// are written over by U+FFFD.
inline char* lossy_utf8_json_at(char* out, const unsigned char* p, std::size_t n) {
  std::size_t at = 0;       // the end of the text so far, from `out`
  std::size_t pending = 0;  // where the character under way began
  unsigned shift = 0;       // the state times eight: its byte's place in a row
  auto step = [&](unsigned b) {
    const auto field = static_cast<unsigned>(kUtf8Rows[b] >> shift) & 0xFF;
    const unsigned kind = field & 3;
    shift = field & 0x38;
    const StepOutput& piece = kStepOutputs[kind * 256 + b];
    const bool breaks = kind == static_cast<unsigned>(Utf8Step::Breaks);
    at = breaks ? pending : at;
    std::memcpy(out + at, &piece, sizeof piece);
    const std::size_t keep = std::size_t{0} - (kind == static_cast<unsigned>(Utf8Step::Continues));
    pending = (pending & keep) | ((at + piece.pending_at) & ~keep);
    at += piece.size;
  };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint64_t word = load_word(p + i);
    if (shift == 0 && (word & kHighBits) == 0) {
      if (!word_needs_json_escape(word)) {
        std::memcpy(out + at, &word, 8);
        at += 8;
        continue;
      }
      for (std::size_t k = 0; k < 8; ++k) {
        const ByteOutput& byte = kByteOutputs[p[i + k]];
        std::memcpy(out + at, byte.text.data(), 8);
        at += byte.size;
      }
      continue;
    }
    for (std::size_t k = 0; k < 8; ++k) step(p[i + k]);
  }
  for (; i < n; ++i) step(p[i]);
  if (shift != 0) {
    // A character cut off at the end: one maximal subpart.
    std::memcpy(out + pending, kReplacement, 3);
    at = pending + 3;
  }
  return out + at;
}

// The sink that appends to a text.
struct TextSink {
  std::string& out;
  void append(const char* p, std::size_t n) { out.append(p, n); }
};

}  // namespace vellox::records::scan
