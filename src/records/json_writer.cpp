#include "records/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "records/utf8_lossy.hpp"

namespace vellox::records {
namespace {

// True when one of the eight bytes of `word` is `"`, `\` or below 0x20.
bool word_needs_escape(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  auto has_zero_byte = [](uint64_t v) { return ((v - kOnes) & ~v & kHighBits) != 0; };
  const bool below_space = ((word - kOnes * 0x20) & ~word & kHighBits) != 0;
  return below_space || has_zero_byte(word ^ (kOnes * '"')) || has_zero_byte(word ^ (kOnes * '\\'));
}

// Escapes well-formed UTF-8 text: only `"`, `\` and bytes below 0x20 change.
void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i + 8 <= text.size()) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if (!word_needs_escape(word)) {
        i += 7;  // the loop's ++i completes the step of eight
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
  }
  out.append(text.data() + run, text.size() - run);
}

template <class Int>
void append_integer(std::string& out, Int value) {
  std::array<char, 24> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  (void)ec;  // 24 characters hold every 64-bit integer
  out.append(buf.data(), end);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  if (is_valid_utf8(text)) {
    append_escaped(out, text);
  } else {
    append_escaped(out, decode_utf8_lossy(text));
  }
  out += '"';
}

void append_json_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  std::array<char, 40> buf{};
  char* end = nullptr;
  if (value == std::floor(value) && std::fabs(value) < 1e16) {
    end = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed).ptr;
    out.append(buf.data(), end);
    out += ".0";
    return;
  }
  end = std::fabs(value) >= 1e16 ? std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                                 std::chars_format::scientific)
                                       .ptr
                                 : std::to_chars(buf.data(), buf.data() + buf.size(), value).ptr;
  std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
  const auto e = text.find('e');
  if (e == std::string_view::npos) {
    out += text;
    return;
  }
  // to_chars writes "1e+16" and "1e-07"; the exponent goes without '+' and leading zeros.
  out += text.substr(0, e + 1);
  std::size_t i = e + 1;
  if (text[i] == '-') out += text[i];
  if (text[i] == '+' || text[i] == '-') ++i;
  while (i + 1 < text.size() && text[i] == '0') ++i;
  out += text.substr(i);
}

JsonWriter::JsonWriter(std::string& out, JsonStyle style, int depth)
    : out_(out), style_(style), base_depth_(depth) {}

void JsonWriter::new_line(int level) {
  out_ += '\n';
  out_.append(static_cast<std::size_t>(level) * 2, ' ');
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (open_.empty()) return;
  if (open_.back()++ != 0) out_ += ',';
  if (style_ == JsonStyle::Indented) new_line(depth());
}

void JsonWriter::close(char bracket) {
  const bool had_members = open_.back() != 0;
  open_.pop_back();
  if (had_members && style_ == JsonStyle::Indented) new_line(depth());
  out_ += bracket;
}

JsonWriter& JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  open_.push_back(0);
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  close('}');
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  open_.push_back(0);
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += style_ == JsonStyle::Indented ? ": " : ":";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
  return *this;
}

JsonWriter& JsonWriter::unsigned_integer(uint64_t value) {
  before_value();
  append_integer(out_, value);
  return *this;
}

JsonWriter& JsonWriter::signed_integer(int64_t value) {
  before_value();
  append_integer(out_, value);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::floating(double value) {
  before_value();
  append_json_double(out_, value);
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::optional_string(const std::optional<std::string>& text) {
  return text ? string(*text) : null();
}

JsonWriter& JsonWriter::optional_unsigned(const std::optional<uint64_t>& value) {
  return value ? unsigned_integer(*value) : null();
}

JsonWriter& JsonWriter::optional_signed(const std::optional<int64_t>& value) {
  return value ? signed_integer(*value) : null();
}

}  // namespace vellox::records
