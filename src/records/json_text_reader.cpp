/*
 * Reads JSON text directly, moving one cursor, pos_, forward through text_. peek skips white space
 * and shows the next character; on it the reader picks a string, literal or number routine, which
 * starts at that character and ends just past the value. Arrays and objects are only announced by
 * read_scalar, while skip_value and read_value descend into them by recursion. Failures are
 * returned with a line and column worked out from the cursor at that moment, so the order of
 * moving the cursor and reporting decides the position a user sees.
 */
#include "records/json_text_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "records/json_describe.hpp"
#include "records/text_scan.hpp"

namespace vellox::records {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns -1 for anything but a hex digit, which read_hex4 turns into an error.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes as UTF-8 in one to four bytes: 0x20AC becomes E2 82 AC. It does not test for surrogates;
// read_unicode_escape has rejected or combined them before calling.
void append_code_point(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// True when the number `literal` (already known to be well-formed and out of
// the double range) is too large rather than too small.
bool overflows(std::string_view literal) {
  // Adds the decimal place of the first non-zero digit to the exponent; the sign of the sum tells
  // the two cases apart. "1e400" gives 0 + 400, too large; "0.001e-400" gives -3 - 400, too small.
  std::size_t i = literal.front() == '-' ? 1 : 0;
  const auto mantissa_end = literal.find_first_of("eE");
  const auto dot = literal.find('.');
  // A missing dot or exponent is npos, the largest size, so the minimum falls back to the
  // literal's end.
  const std::size_t int_end = std::min(dot, std::min(mantissa_end, literal.size()));
  // The decimal exponent of the first non-zero digit, without the exponent part.
  int64_t magnitude = 0;
  bool found = false;
  for (; i < std::min(mantissa_end, literal.size()); ++i) {
    if (literal[i] == '.' || literal[i] == '0') continue;
    magnitude =
        i < int_end ? static_cast<int64_t>(int_end - i - 1) : -static_cast<int64_t>(i - int_end);
    found = true;
    break;
  }
  if (!found) return false;
  int64_t exponent = 0;
  if (mantissa_end != std::string_view::npos) {
    std::size_t j = mantissa_end + 1;
    bool negative = false;
    if (literal[j] == '+' || literal[j] == '-') negative = literal[j++] == '-';
    for (; j < literal.size(); ++j) {
      // The cap keeps an exponent of arbitrarily many digits from overflowing the integer.
      exponent = std::min<int64_t>(exponent * 10 + (literal[j] - '0'), 1'000'000);
    }
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

}  // namespace

std::string describe(const JsonNumber& number) {
  switch (number.kind) {
    case JsonNumber::Kind::Unsigned:
      return describe_integer(number.unsigned_value);
    case JsonNumber::Kind::Negative:
      return describe_integer(number.negative_value);
    case JsonNumber::Kind::Float:
      break;
  }
  return describe_float(number.float_value);
}

std::string describe(const JsonScalar& value) {
  switch (value.kind) {
    case JsonScalar::Kind::String:
      return describe_string(value.text);
    case JsonScalar::Kind::Number:
      return describe(value.number);
    case JsonScalar::Kind::Boolean:
      return describe_boolean(value.boolean);
    case JsonScalar::Kind::Null:
      return "null";
    case JsonScalar::Kind::Array:
      return "sequence";
    case JsonScalar::Kind::Object:
      return "map";
  }
  return "null";
}

// Moves the cursor over the white space, so afterwards pos_ is on the returned character. At the
// end it gives nullopt, which equals no character in the callers' comparisons.
std::optional<char> JsonTextReader::peek() {
  while (pos_ < text_.size() && is_white_space(text_[pos_])) ++pos_;
  if (pos_ == text_.size()) return std::nullopt;
  return text_[pos_];
}

std::string position_suffix(TextPosition at) {
  return fmt::format(" at line {} column {}", at.line, at.column);
}

TextPosition JsonTextReader::position_of(std::size_t consumed) const {
  const std::string_view before = text_.substr(0, consumed);
  const auto line = static_cast<std::size_t>(1 + std::count(before.begin(), before.end(), '\n'));
  const auto last_line_end = before.rfind('\n');
  const std::size_t column =
      last_line_end == std::string_view::npos ? consumed : consumed - last_line_end - 1;
  return TextPosition{line, column};
}

Error JsonTextReader::error_at(std::size_t consumed, std::string_view message) const {
  return Error{std::string(message) + position_suffix(position_of(consumed))};
}

Error JsonTextReader::error_here(std::string_view message) const { return error_at(pos_, message); }

// Names the byte at the cursor, not yet consumed, as the culprit; at the end of the text it stays
// on the last byte.
Error JsonTextReader::error_at_next(std::string_view message) const {
  return error_at(std::min(pos_ + 1, text_.size()), message);
}

Error JsonTextReader::invalid_type(const JsonScalar& found, std::string_view expected) const {
  const std::string message =
      fmt::format("invalid type: {}, expected {}", describe(found), expected);
  // read_scalar leaves the cursor on an opening bracket but past any other value, so the bracket
  // has to be counted as the next byte.
  const bool unconsumed =
      found.kind == JsonScalar::Kind::Array || found.kind == JsonScalar::Kind::Object;
  return unconsumed ? error_at_next(message) : error_here(message);
}

// Tests the depth before changing anything, so a refused level leaves depth_ and pos_ as they were
// and the error points at the opening character.
Result<> JsonTextReader::enter() {
  if (depth_ >= kMaxDepth) return error_at_next("recursion limit exceeded");
  ++depth_;
  ++pos_;
  return {};
}

// Trailing white space is accepted, since peek skips it before looking for more.
Result<> JsonTextReader::finish() {
  if (peek()) return error_at_next("trailing characters");
  return {};
}

// Stops at the first wrong letter, so "nulx" is reported at the x. What follows the word is not
// looked at: "nullx" reads as null and leaves the x to the next read.
Result<> JsonTextReader::read_literal(std::string_view word) {
  for (char expected : word) {
    if (pos_ == text_.size()) return error_at_next("EOF while parsing a value");
    if (text_[pos_] != expected) return error_at_next("expected ident");
    ++pos_;
  }
  return {};
}

// Expects the cursor on '-' or a digit, as read_scalar ensures. The first half checks the grammar
// and finds the end; the second converts, keeping integers exact where 64 bits can hold them.
Result<JsonNumber> JsonTextReader::read_number() {
  const std::size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  const auto digit_here = [this] { return pos_ < text_.size() && is_digit(text_[pos_]); };
  if (!digit_here()) return error_at_next("invalid number");
  if (text_[pos_] == '0') {
    ++pos_;
    // A zero may not be followed by another digit, so "01" fails while "0", "0.5" and "0e1" pass.
    if (digit_here()) return error_at_next("invalid number");
  } else {
    while (digit_here()) ++pos_;
  }
  const std::size_t int_end = pos_;
  bool is_float = false;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    if (!digit_here()) return error_at_next("invalid number");
    while (digit_here()) ++pos_;
    is_float = true;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (!digit_here()) return error_at_next("invalid number");
    while (digit_here()) ++pos_;
    is_float = true;
  }

  JsonNumber number;
  if (!is_float) {
    uint64_t magnitude = 0;
    bool fits = true;
    for (std::size_t i = start + (negative ? 1 : 0); i < int_end && fits; ++i) {
      const auto digit = static_cast<uint64_t>(text_[i] - '0');
      // Tests before multiplying, so the sum cannot wrap. With 1844674407370955161 read so far, a
      // final 5 just fits as the uint64_t maximum, and a final 6 does not.
      if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
        fits = false;
      } else {
        magnitude = magnitude * 10 + digit;
      }
    }
    constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;  // of INT64_MIN
    // "-0" ends up here as the unsigned 0, so unsigned fields accept it.
    if (fits && (!negative || magnitude == 0)) {
      number.kind = JsonNumber::Kind::Unsigned;
      number.unsigned_value = magnitude;
      return number;
    }
    if (fits && magnitude <= kMinMagnitude) {
      number.kind = JsonNumber::Kind::Negative;
      // 2^63 cannot be held as a positive int64_t, so the minimum is given directly instead of by
      // negation.
      number.negative_value = magnitude == kMinMagnitude ? std::numeric_limits<int64_t>::min()
                                                         : -static_cast<int64_t>(magnitude);
      return number;
    }
  }
  // Integers too large for 64 bits arrive here too and become floats, so an integer field reports
  // 18446744073709551616 as an invalid type, not an invalid value.
  const std::string_view literal = text_.substr(start, pos_ - start);
  number.kind = JsonNumber::Kind::Float;
  auto [end, ec] =
      std::from_chars(literal.data(), literal.data() + literal.size(), number.float_value);
  (void)end;
  // from_chars leaves its output unchanged when out of range and does not say in which direction.
  // Too large is an error; too small becomes zero with its sign kept, so "-1e-400" reads as -0.0.
  if (ec == std::errc::result_out_of_range) {
    if (overflows(literal)) return error_here("number out of range");
    number.float_value = negative ? -0.0 : 0.0;
  }
  return number;
}

Result<uint32_t> JsonTextReader::read_hex4() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos_ == text_.size() || text_[pos_] == '"') {
      return error_at_next("unexpected end of hex escape");
    }
    const int digit = hex_value(text_[pos_]);
    if (digit < 0) return error_at_next("invalid escape");
    value = value * 16 + static_cast<uint32_t>(digit);
    ++pos_;
  }
  return value;
}

Result<> JsonTextReader::read_unicode_escape(std::string& out) {
  auto first = read_hex4();
  if (!first) return first.error();
  uint32_t cp = *first;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return error_here("invalid unicode code point");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (pos_ == text_.size()) return error_at_next("EOF while parsing a string");
    if (text_[pos_] != '\\' || pos_ + 1 == text_.size() || text_[pos_ + 1] != 'u') {
      return error_at_next("lone leading surrogate in hex escape");
    }
    pos_ += 2;
    auto second = read_hex4();
    if (!second) return second.error();
    if (*second < 0xDC00 || *second > 0xDFFF) {
      return error_here("lone leading surrogate in hex escape");
    }
    // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    cp = 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
  }
  append_code_point(out, cp);
  return {};
}

// Plain bytes are not copied one by one: `run` marks where the uncopied stretch begins, and it is
// appended whole at the next escape or the closing quote.
Result<std::string> JsonTextReader::read_string() {
  std::string out;
  ++pos_;  // the opening quote
  std::size_t run = pos_;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
  while (pos_ < text_.size()) {
    // Whole words without a quote, a backslash or a control character at once.
    while (pos_ + 8 <= text_.size() && !scan::word_needs_json_escape(scan::load_word(bytes + pos_)))
      pos_ += 8;
    // The eight-byte steps can land exactly on the end, so this must be tested before reading a
    // byte.
    if (pos_ == text_.size()) break;
    const auto c = static_cast<unsigned char>(text_[pos_]);
    if (c == '"') {
      out.append(text_.data() + run, pos_ - run);
      ++pos_;
      return out;
    }
    if (c < 0x20) {
      return error_at_next("control character (\\u0000-\\u001F) found while parsing a string");
    }
    // An ordinary byte in a word that also holds a special one, or in the last few bytes; step
    // over it and try whole words again.
    if (c != '\\') {
      ++pos_;
      continue;
    }
    out.append(text_.data() + run, pos_ - run);
    ++pos_;
    if (pos_ == text_.size()) break;
    const char escape = text_[pos_++];
    switch (escape) {
      case '"':
      case '\\':
      case '/':
        out += escape;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u':
        if (auto ok = read_unicode_escape(out); !ok) return ok.error();
        break;
      default:
        return error_here("invalid escape");
    }
    // The escape's decoded form is already in `out`, so the next stretch starts behind it.
    run = pos_;
  }
  return error_at_next("EOF while parsing a string");
}

// Consumes a string, number, boolean or null completely. For an array or object it reports only
// the kind and leaves the cursor on the bracket, so a caller can read it or name it in an error.
Result<JsonScalar> JsonTextReader::read_scalar() {
  const auto c = peek();
  if (!c) return error_at_next("EOF while parsing a value");
  JsonScalar value;
  switch (*c) {
    case '"': {
      auto text = read_string();
      if (!text) return text.error();
      value.kind = JsonScalar::Kind::String;
      value.text = std::move(*text);
      return value;
    }
    case 't':
    case 'f': {
      value.kind = JsonScalar::Kind::Boolean;
      value.boolean = *c == 't';
      if (auto ok = read_literal(value.boolean ? "true" : "false"); !ok) return ok.error();
      return value;
    }
    case 'n':
      if (auto ok = read_literal("null"); !ok) return ok.error();
      value.kind = JsonScalar::Kind::Null;
      return value;
    case '[':
      value.kind = JsonScalar::Kind::Array;
      return value;
    case '{':
      value.kind = JsonScalar::Kind::Object;
      return value;
    default:
      break;
  }
  if (*c == '-' || is_digit(*c)) {
    auto number = read_number();
    if (!number) return number.error();
    value.kind = JsonScalar::Kind::Number;
    value.number = *number;
    return value;
  }
  return error_at_next("expected value");
}

// Walks the value with the same routines as a real read, so malformed content in a skipped member
// still fails.
Result<> JsonTextReader::skip_value() {
  const auto c = peek();
  if (c == '[') return read_array([this] { return skip_value(); });
  if (c == '{') {
    return read_object([](const std::string&) { return Result<>(); },
                       [this](const std::string&) { return skip_value(); });
  }
  auto scalar = read_scalar();
  if (!scalar) return scalar.error();
  return {};
}

Result<nlohmann::json> JsonTextReader::read_value() {
  auto c = peek();
  if (c == '[') {
    nlohmann::json array = nlohmann::json::array();
    auto ok = read_array([&]() -> Result<> {
      auto element = read_value();
      if (!element) return element.error();
      array.push_back(std::move(*element));
      return {};
    });
    if (!ok) return ok.error();
    return array;
  }
  if (c == '{') {
    nlohmann::json object = nlohmann::json::object();
    auto ok = read_object([](const std::string&) -> Result<> { return {}; },
                          [&](const std::string& key) -> Result<> {
                            auto member = read_value();
                            if (!member) return member.error();
                            // Assigning by key means that the last of several equal keys wins.
                            object[key] = std::move(*member);
                            return {};
                          });
    if (!ok) return ok.error();
    return object;
  }
  auto scalar = read_scalar();
  if (!scalar) return scalar.error();
  switch (scalar->kind) {
    case JsonScalar::Kind::String:
      return nlohmann::json(std::move(scalar->text));
    case JsonScalar::Kind::Boolean:
      return nlohmann::json(scalar->boolean);
    case JsonScalar::Kind::Number:
      switch (scalar->number.kind) {
        case JsonNumber::Kind::Unsigned:
          return nlohmann::json(scalar->number.unsigned_value);
        case JsonNumber::Kind::Negative:
          return nlohmann::json(scalar->number.negative_value);
        case JsonNumber::Kind::Float:
          return nlohmann::json(scalar->number.float_value);
      }
      break;
    // Only null gets here in practice, as arrays and objects were handled above.
    case JsonScalar::Kind::Null:
    case JsonScalar::Kind::Array:
    case JsonScalar::Kind::Object:
      break;
  }
  return nlohmann::json(nullptr);
}

}  // namespace vellox::records
