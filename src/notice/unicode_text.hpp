#pragma once
// UTF-8 text helpers for texts that arrive from the network: trimming of
// Unicode white space and truncation by code points. Pure; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace vellox::notice {

// True for the code points with the Unicode White_Space property.
[[nodiscard]] bool is_unicode_space(char32_t cp);

// `text` without White_Space code points at either end. `text` must be valid
// UTF-8; the result views into it.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

// `text` unchanged when it has at most `n` code points, else its first `n`
// code points followed by "…" (U+2026). `text` must be valid UTF-8.
[[nodiscard]] std::string truncate_chars(std::string_view text, std::size_t n);

// Calls `visit(code_point, byte_offset, byte_length)` for each code point of
// valid UTF-8 `text` until `visit` returns false.
template <class Visit>
void for_each_code_point(std::string_view text, Visit&& visit);

// Decodes the code point starting at `text[at]`; `length` receives its byte count.
[[nodiscard]] char32_t decode_code_point(std::string_view text, std::size_t at,
                                         std::size_t& length);

template <class Visit>
void for_each_code_point(std::string_view text, Visit&& visit) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = 1;
    char32_t cp = decode_code_point(text, at, length);
    if (!visit(cp, at, length)) return;
    at += length;
  }
}

}  // namespace vellox::notice
