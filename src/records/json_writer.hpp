#pragma once
// Writes JSON text in the two forms of every record, value by value:
// compact (no white space) and indented (each member or element on its own
// line, two spaces per level, "{}" and "[]" when empty, no final line end).
// Strings are escaped as the records and log lines require: `\"`, `\\`,
// `\b \t \n \f \r`, other characters below U+0020 as `\u00xx` with lower-case
// digits, and nothing else (not "/", not U+007F, not non-ASCII). Text that is
// not well-formed UTF-8 is written lossily (see utf8_lossy.hpp), so writing
// never fails. Not thread-safe; one writer per output text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellox::records {

enum class JsonStyle { Compact, Indented };

// Appends `text` as a quoted, escaped JSON string.
void append_json_string(std::string& out, std::string_view text);

// Appends the body of that string, without its quotes.
void append_json_body(std::string& out, std::string_view text);

// Appends a double: the shortest text that reads back as the same value,
// whole values below 1e16 with ".0", others in exponent form without "+"
// (1.8446744073709552e19); NaN and infinities as null.
void append_json_double(std::string& out, double value);

class JsonWriter {
 public:
  // Appends to `out`, which must outlive the writer. `depth` is the nesting
  // level of the first value written: in the indented form, members of an
  // object begun now are indented by 2 * (depth + 1) spaces.
  explicit JsonWriter(std::string& out, JsonStyle style = JsonStyle::Compact, int depth = 0);

  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // Inside an object: the next member's key; its value follows.
  JsonWriter& key(std::string_view name);

  JsonWriter& string(std::string_view text);
  JsonWriter& unsigned_integer(uint64_t value);
  JsonWriter& signed_integer(int64_t value);
  JsonWriter& boolean(bool value);
  JsonWriter& floating(double value);
  JsonWriter& null();

  // The value, or null when absent.
  JsonWriter& optional_string(const std::optional<std::string>& text);
  JsonWriter& optional_unsigned(const std::optional<uint64_t>& value);
  JsonWriter& optional_signed(const std::optional<int64_t>& value);

  [[nodiscard]] JsonStyle style() const { return style_; }
  // The nesting level at which the next value would stand.
  [[nodiscard]] int depth() const { return base_depth_ + static_cast<int>(open_.size()); }

 private:
  void before_value();
  void new_line(int level);
  void close(char bracket);

  std::string& out_;
  const JsonStyle style_;
  const int base_depth_;
  std::vector<uint32_t> open_;  // members written so far in each open container
  bool after_key_ = false;
};

}  // namespace vellox::records
