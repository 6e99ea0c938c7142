#pragma once
// Turns a name typed by the user into a folder name: "/", ":" and "\" become
// "-", then Unicode white space is trimmed from both ends. Nothing else
// changes. Pure, thread-safe.

#include <string>
#include <string_view>

namespace vellox::vault {

[[nodiscard]] std::string sanitize_name(std::string_view name);

}  // namespace vellox::vault
