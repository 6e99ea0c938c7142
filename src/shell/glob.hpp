#pragma once
// Glob patterns as the access list and the opener's scope use them: matched
// against the whole text, case-sensitively. "*" matches any run of characters
// (none included, "/" included), "?" one character, "[abc]", "[a-z]" and
// "[!a-z]" one character of (or not of) a set; "\" makes the next character literal.

#include <string_view>

namespace vellox::shell {

[[nodiscard]] bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace vellox::shell
