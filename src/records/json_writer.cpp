/*
 * Turns values into JSON text at the end of a caller's string, with JsonWriter supplying the
 * punctuation between them. Values, opening brackets and keys first go through before_value(),
 * which uses the member count on top of open_ and the after_key_ flag to choose the separator.
 * Opening a container pushes a zero count and closing pops it, so begin and end calls must pair
 * up, and each key() needs exactly one value after it.
 */
#include "records/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "records/text_scan.hpp"

namespace vellox::records {
namespace {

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
  append_json_body(out, text);
  out += '"';
}

void append_json_body(std::string& out, std::string_view text) {
  scan::TextSink sink{out};
  scan::lossy_utf8<true>(sink, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void append_json_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  std::array<char, 40> buf{};
  char* end = nullptr;
  // Such values have at most 16 digits before the point, so they are written out in full: 3
  // becomes 3.0, and negative zero keeps its sign as -0.0.
  if (value == std::floor(value) && std::fabs(value) < 1e16) {
    end = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed).ptr;
    out.append(buf.data(), end);
    out += ".0";
    return;
  }
  // Without a format, to_chars picks the shorter form, which for 2^64 is the 20 fixed digits, not
  // the 22 characters of 1.8446744073709552e+19. Asking for scientific keeps large values in
  // exponent form.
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
  // For 1e-07 the '-' is copied and stepped over, then the loop drops the 0 but stops at the last
  // digit, giving 1e-7.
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

// A value after a key adds nothing, because key() has already counted the member and written its
// separator. Otherwise the count before the increment decides: 0 gives no comma. The outermost
// value has no container to count in.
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
  // Popping before new_line() makes depth() the container's own level, so the bracket is indented
  // one level less than the members.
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
