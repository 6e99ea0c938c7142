#pragma once
// A streaming reader over one JSON text: the tokens of RFC 8259 read one at a
// time, in document order, so that the first fault met is the one reported.
// The record readers build on it. Every failure is an Error whose text ends in
// " at line {} column {}": the line counted from 1, the column counting bytes
// from the line's start up to and including the byte at which reading stopped.
// Arrays and objects nest at most kMaxDepth levels ("recursion limit
// exceeded"), which bounds the reader's own recursion. Bytes of 0x80 and above
// inside strings are passed through unchecked (callers read UTF-8 text).
// Borrows the text, which must outlive the reader. Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace vellox::records {

// A place in the text: the line counted from 1 and the column counting the
// bytes of that line up to and including the byte meant.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
};

// " at line {} column {}".
[[nodiscard]] std::string position_suffix(TextPosition at);

// A JSON number as read: an integer literal within 64 bits keeps its exact
// value; any other number (a fraction, an exponent, an integer literal beyond
// the 64-bit range) is a floating-point number.
struct JsonNumber {
  enum class Kind { Unsigned, Negative, Float };
  Kind kind = Kind::Unsigned;
  uint64_t unsigned_value = 0;  // Kind::Unsigned
  int64_t negative_value = 0;   // Kind::Negative (below zero)
  double float_value = 0;       // Kind::Float
};

// One value as the field readers see it. Strings, numbers and literals are
// read whole; an array or an object is only looked at, not consumed.
struct JsonScalar {
  enum class Kind { String, Number, Boolean, Null, Array, Object };
  Kind kind = Kind::Null;
  std::string text;   // Kind::String, escapes resolved
  JsonNumber number;  // Kind::Number
  bool boolean = false;
};

// The name of a found value in "invalid type" and "invalid value" texts.
[[nodiscard]] std::string describe(const JsonScalar& value);
[[nodiscard]] std::string describe(const JsonNumber& number);

class JsonTextReader {
 public:
  static constexpr int kMaxDepth = 127;

  explicit JsonTextReader(std::string_view text) : text_(text) {}

  // Skips white space (space, tab, line feed, carriage return) and gives the
  // next byte without consuming it, or nothing at the end of the text.
  [[nodiscard]] std::optional<char> peek();
  // Consumes the byte that peek() gave.
  void bump() { ++pos_; }

  // An error whose position includes the last byte consumed.
  [[nodiscard]] Error error_here(std::string_view message) const;
  // An error whose position includes the next byte (the end of the text when none is left).
  [[nodiscard]] Error error_at_next(std::string_view message) const;
  // "invalid type: {found}, expected {expected}" at the found value.
  [[nodiscard]] Error invalid_type(const JsonScalar& found, std::string_view expected) const;

  // Reads the string that starts at the next byte ('"').
  [[nodiscard]] Result<std::string> read_string();
  // Reads the value that starts after white space, unless it is an array or
  // an object, which are left unconsumed; fails on a malformed value, a byte
  // that starts no value ("expected value") and the end ("EOF while parsing a value").
  [[nodiscard]] Result<JsonScalar> read_scalar();
  // Reads and drops one well-formed value of any kind.
  [[nodiscard]] Result<> skip_value();
  // Reads one well-formed value of any kind as a generic value (an object
  // keeps the later value of a repeated key).
  [[nodiscard]] Result<nlohmann::json> read_value();

  // The position of the last byte consumed.
  [[nodiscard]] TextPosition position() const { return position_of(pos_); }

  // Consumes the '[' or '{' at the next byte and counts one more nesting level.
  [[nodiscard]] Result<> enter();
  void leave() { --depth_; }

  // Succeeds when only white space is left ("trailing characters" otherwise).
  [[nodiscard]] Result<> finish();

  // Reads the object that starts at the next byte, member by member:
  // `on_key(key)` right after each key (a failure ends the reading), then
  // `on_value(key)` with the reader at the member's value, which it must read
  // whole.
  template <class OnKey, class OnValue>
  [[nodiscard]] Result<> read_object(OnKey&& on_key, OnValue&& on_value);
  // Reads the array that starts at the next byte: `on_element()` with the
  // reader at each element, which it must read whole.
  template <class OnElement>
  [[nodiscard]] Result<> read_array(OnElement&& on_element);

 private:
  [[nodiscard]] Error error_at(std::size_t consumed, std::string_view message) const;
  [[nodiscard]] TextPosition position_of(std::size_t consumed) const;
  [[nodiscard]] Result<JsonNumber> read_number();
  [[nodiscard]] Result<> read_literal(std::string_view word);
  [[nodiscard]] Result<uint32_t> read_hex4();
  [[nodiscard]] Result<> read_unicode_escape(std::string& out);
  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

template <class OnKey, class OnValue>
Result<> JsonTextReader::read_object(OnKey&& on_key, OnValue&& on_value) {
  if (auto ok = enter(); !ok) return ok;
  auto c = peek();
  if (!c) return error_at_next("EOF while parsing an object");
  while (*c != '}') {
    if (*c != '"') return error_at_next("key must be a string");
    auto key = read_string();
    if (!key) return key.error();
    if (Result<> ok = on_key(*key); !ok) return ok;
    c = peek();
    if (!c) return error_at_next("EOF while parsing an object");
    if (*c != ':') return error_at_next("expected `:`");
    bump();
    if (Result<> ok = on_value(*key); !ok) return ok;
    c = peek();
    if (!c) return error_at_next("EOF while parsing an object");
    if (*c == '}') break;
    if (*c != ',') return error_at_next("expected `,` or `}`");
    bump();
    c = peek();
    if (!c) return error_at_next("EOF while parsing a value");
    if (*c == '}') return error_at_next("trailing comma");
  }
  bump();
  leave();
  return {};
}

template <class OnElement>
Result<> JsonTextReader::read_array(OnElement&& on_element) {
  if (auto ok = enter(); !ok) return ok;
  auto c = peek();
  if (!c) return error_at_next("EOF while parsing a list");
  while (*c != ']') {
    if (Result<> ok = on_element(); !ok) return ok;
    c = peek();
    if (!c) return error_at_next("EOF while parsing a list");
    if (*c == ']') break;
    if (*c != ',') return error_at_next("expected `,` or `]`");
    bump();
    c = peek();
    if (!c) return error_at_next("EOF while parsing a value");
    if (*c == ']') return error_at_next("trailing comma");
  }
  bump();
  leave();
  return {};
}

}  // namespace vellox::records
