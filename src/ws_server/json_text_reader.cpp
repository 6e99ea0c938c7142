#include "ws_server/json_text_reader.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vellox::ws_server {
namespace {

constexpr int kMaxDepth = 127;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, uint32_t cp) {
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

// A recursive-descent reader over the bytes of one text. `at_` is the offset
// of the next unread byte.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Result<JsonTopLevel> top_level() {
    skip_space();
    if (at_end()) return fail("EOF while parsing a value");
    JsonTopLevel top;
    Result<> body;
    if (peek() == '{') {
      top.kind = JsonTopLevel::Kind::Object;
      body = object_members(top);
    } else if (peek() == '[') {
      top.kind = JsonTopLevel::Kind::Array;
      body = array_elements(top);
    } else {
      auto value = read_value(1);
      if (!value) return value.error();
      top.value = std::move(*value);
      top.end = position(at_ - 1);
    }
    if (!body) return body.error();
    skip_space();
    if (!at_end()) return fail("trailing characters");
    return top;
  }

 private:
  [[nodiscard]] bool at_end() const { return at_ >= text_.size(); }
  [[nodiscard]] char peek() const { return text_[at_]; }

  void skip_space() {
    while (!at_end() && is_space(peek())) ++at_;
  }

  // Line from 1; column counts bytes of that line from 1 up to and including `offset`.
  [[nodiscard]] TextPosition position(std::size_t offset) const {
    if (offset >= text_.size()) {
      if (text_.empty()) return TextPosition{1, 0};
      offset = text_.size() - 1;
    }
    TextPosition p;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
      if (text_[i] == '\n') {
        ++p.line;
        line_start = i + 1;
      }
    }
    p.column = offset - line_start + 1;
    return p;
  }

  [[nodiscard]] Error fail(std::string_view what) const {
    return Error{fmt::format("{}{}", what, position_suffix(position(at_)))};
  }

  Result<> object_members(JsonTopLevel& top) {
    ++at_;  // '{'
    skip_space();
    if (!at_end() && peek() == '}') {
      top.end = position(at_++);
      return {};
    }
    for (;;) {
      skip_space();
      if (at_end()) return fail("EOF while parsing an object");
      if (peek() != '"') return fail("key must be a string");
      JsonMember member;
      auto key = read_string();
      if (!key) return key.error();
      member.key = std::move(*key);
      member.key_end = position(at_ - 1);
      auto colon = expect_colon();
      if (!colon) return colon.error();
      auto value = read_value(2);
      if (!value) return value.error();
      member.value = std::move(*value);
      member.value_end = position(at_ - 1);
      top.members.push_back(std::move(member));
      auto more = after_member('}', "EOF while parsing an object", "expected `,` or `}`");
      if (!more) return more.error();
      if (!*more) {
        top.end = position(at_ - 1);
        return {};
      }
    }
  }

  Result<> array_elements(JsonTopLevel& top) {
    ++at_;  // '['
    skip_space();
    if (!at_end() && peek() == ']') {
      top.end = position(at_++);
      return {};
    }
    for (;;) {
      auto value = read_value(2);
      if (!value) return value.error();
      top.elements.push_back(std::move(*value));
      top.element_ends.push_back(position(at_ - 1));
      auto more = after_member(']', "EOF while parsing a list", "expected `,` or `]`");
      if (!more) return more.error();
      if (!*more) {
        top.end = position(at_ - 1);
        return {};
      }
    }
  }

  Result<> expect_colon() {
    skip_space();
    if (at_end()) return fail("EOF while parsing an object");
    if (peek() != ':') return fail("expected `:`");
    ++at_;
    return {};
  }

  // After one member or element: true when another follows (the comma is
  // consumed), false when `close` ended the container (consumed too).
  Result<bool> after_member(char close, std::string_view eof_text, std::string_view expected) {
    skip_space();
    if (at_end()) return fail(eof_text);
    if (peek() == close) {
      ++at_;
      return false;
    }
    if (peek() != ',') return fail(expected);
    ++at_;
    skip_space();
    if (at_end()) return fail(eof_text);
    if (peek() == close) return fail("trailing comma");
    return true;
  }

  Result<nlohmann::json> read_value(int depth) {
    skip_space();
    if (at_end()) return fail("EOF while parsing a value");
    const char c = peek();
    if (c == '{' || c == '[') {
      if (depth > kMaxDepth) return fail("recursion limit exceeded");
      return c == '{' ? read_object(depth) : read_array(depth);
    }
    if (c == '"') {
      auto s = read_string();
      if (!s) return s.error();
      return nlohmann::json(std::move(*s));
    }
    if (c == '-' || is_digit(c)) return read_number();
    if (c == 't') return read_literal("true", nlohmann::json(true));
    if (c == 'f') return read_literal("false", nlohmann::json(false));
    if (c == 'n') return read_literal("null", nlohmann::json(nullptr));
    return fail("expected value");
  }

  Result<nlohmann::json> read_object(int depth) {
    ++at_;
    nlohmann::json object = nlohmann::json::object();
    skip_space();
    if (!at_end() && peek() == '}') {
      ++at_;
      return object;
    }
    for (;;) {
      skip_space();
      if (at_end()) return fail("EOF while parsing an object");
      if (peek() != '"') return fail("key must be a string");
      auto key = read_string();
      if (!key) return key.error();
      auto colon = expect_colon();
      if (!colon) return colon.error();
      auto value = read_value(depth + 1);
      if (!value) return value.error();
      object[*key] = std::move(*value);
      auto more = after_member('}', "EOF while parsing an object", "expected `,` or `}`");
      if (!more) return more.error();
      if (!*more) return object;
    }
  }

  Result<nlohmann::json> read_array(int depth) {
    ++at_;
    nlohmann::json array = nlohmann::json::array();
    skip_space();
    if (!at_end() && peek() == ']') {
      ++at_;
      return array;
    }
    for (;;) {
      auto value = read_value(depth + 1);
      if (!value) return value.error();
      array.push_back(std::move(*value));
      auto more = after_member(']', "EOF while parsing a list", "expected `,` or `]`");
      if (!more) return more.error();
      if (!*more) return array;
    }
  }

  Result<nlohmann::json> read_literal(std::string_view word, nlohmann::json value) {
    for (char expected : word) {
      if (at_end()) return fail("EOF while parsing a value");
      if (peek() != expected) return fail("expected ident");
      ++at_;
    }
    return value;
  }

  Result<nlohmann::json> read_number() {
    const std::size_t start = at_;
    if (peek() == '-') ++at_;
    if (at_end()) return fail("EOF while parsing a value");
    if (peek() == '0') {
      ++at_;
      if (!at_end() && is_digit(peek())) return fail("invalid number");
    } else if (is_digit(peek())) {
      while (!at_end() && is_digit(peek())) ++at_;
    } else {
      return fail("invalid number");
    }
    bool integer = true;
    if (!at_end() && peek() == '.') {
      integer = false;
      ++at_;
      if (at_end()) return fail("EOF while parsing a value");
      if (!is_digit(peek())) return fail("invalid number");
      while (!at_end() && is_digit(peek())) ++at_;
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      integer = false;
      ++at_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++at_;
      if (at_end()) return fail("EOF while parsing a value");
      if (!is_digit(peek())) return fail("invalid number");
      while (!at_end() && is_digit(peek())) ++at_;
    }
    const std::string literal(text_.substr(start, at_ - start));
    if (integer) {
      errno = 0;
      char* end = nullptr;
      if (literal[0] == '-') {
        const long long v = std::strtoll(literal.c_str(), &end, 10);
        if (errno == 0) return nlohmann::json(static_cast<int64_t>(v));
      } else {
        const unsigned long long v = std::strtoull(literal.c_str(), &end, 10);
        if (errno == 0) return nlohmann::json(static_cast<uint64_t>(v));
      }
    }
    errno = 0;
    const double d = std::strtod(literal.c_str(), nullptr);
    if (errno == ERANGE && (d == HUGE_VAL || d == -HUGE_VAL)) {
      return fail("number out of range");
    }
    return nlohmann::json(d);
  }

  Result<std::string> read_string() {
    ++at_;  // opening quotation mark
    std::string out;
    for (;;) {
      if (at_end()) return fail("EOF while parsing a string");
      const char c = peek();
      if (c == '"') {
        ++at_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
      }
      if (c != '\\') {
        out += c;
        ++at_;
        continue;
      }
      ++at_;
      if (at_end()) return fail("EOF while parsing a string");
      const char e = peek();
      ++at_;
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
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
        case 'u': {
          auto cp = read_code_point();
          if (!cp) return cp.error();
          append_utf8(out, *cp);
          break;
        }
        default:
          --at_;
          return fail("invalid escape");
      }
    }
  }

  // The four hexadecimal digits after "\u", and a trailing surrogate's escape when needed.
  Result<uint32_t> read_code_point() {
    auto first = read_hex4();
    if (!first) return first.error();
    uint32_t cp = *first;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("invalid unicode code point");
    if (cp < 0xD800 || cp > 0xDBFF) return cp;
    if (text_.substr(at_, 2) != "\\u") return fail("lone leading surrogate in hex escape");
    at_ += 2;
    auto second = read_hex4();
    if (!second) return second.error();
    if (*second < 0xDC00 || *second > 0xDFFF) return fail("lone leading surrogate in hex escape");
    return 0x10000 + ((cp - 0xD800) << 10) + (*second - 0xDC00);
  }

  Result<uint32_t> read_hex4() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) return fail("unexpected end of hex escape");
      const int h = hex_value(peek());
      if (h < 0) return fail("invalid escape");
      v = v * 16 + static_cast<uint32_t>(h);
      ++at_;
    }
    return v;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string position_suffix(TextPosition at) {
  return fmt::format(" at line {} column {}", at.line, at.column);
}

Result<JsonTopLevel> read_json_top_level(std::string_view text) { return Reader(text).top_level(); }

}  // namespace vellox::ws_server
